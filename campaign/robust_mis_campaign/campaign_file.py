"""The campaign file: a TOML table of instances, seeds and named configurations.

Everything is checked before a run starts: an unknown key, a missing instance, a
configuration that names an unknown method or sets an option the campaign sets
itself is refused with a CampaignError naming the file and the key.
"""

from __future__ import annotations

import csv
import glob
import hashlib
import math
import os
import re
import unicodedata
from dataclasses import dataclass, field
from pathlib import Path

import tomli

METHODS = ("ea", "tabu", "memetic", "exact")
# Options the campaign gives every run itself, so a configuration may not.
RESERVED_OPTIONS = (
    "--seed",
    "--time-limit",
    "--json",
    "--trace",
    "--instance",
    "--output",
    "--print-solution",
    "--export-lp",
    "--log",
    "--help",
    "-h",
    "--version",
)
TOP_KEYS = ("name", "seeds", "time_limit", "instances", "configs", "best_known")
CONFIG_KEYS = ("args", "time_limit")
DEFAULT_SEEDS = (1, 2, 3, 4, 5)
DEFAULT_TIME_LIMIT = 60.0


class CampaignError(Exception):
    """A campaign file or record set that cannot be used; the message names the file and the key."""


@dataclass(frozen=True)
class InputFile:
    """A file a configuration names (its weights file, its companion file), resolved, with its SHA-256."""

    path: Path
    sha256: str


@dataclass(frozen=True)
class Config:
    """A named configuration: the program's options as the campaign file gives them, and its time
    limit per run in seconds (0: none).

    The files its options name are resolved against the campaign file's folder: `weights` for
    `--weights FILE`, `solutions` for `--solutions FILE`; `without_companion` for `--solutions none`.
    """

    name: str
    args: tuple[str, ...]
    time_limit: float
    weights: InputFile | None = None
    solutions: InputFile | None = None
    without_companion: bool = False
    graph_format: str | None = None
    method: str = "ea"

    @property
    def program_args(self) -> tuple[str, ...]:
        """The options as the program gets them: the named files as absolute paths."""
        resolved = {"--weights": self.weights, "--solutions": self.solutions}
        result: list[str] = []
        follows: InputFile | None = None
        for arg in self.args:
            option, joined, _ = arg.partition("=")
            if follows is not None:
                result.append(str(follows.path))
                follows = None
            elif option in resolved and resolved[option] is not None:
                if joined:
                    result.append(f"{option}={resolved[option].path}")  # type: ignore[union-attr]
                else:
                    result.append(arg)
                    follows = resolved[option]
            else:
                result.append(arg)
        return tuple(result)

    @property
    def needs_companion(self) -> bool:
        """Whether its runs read the companion file beside the instance, and fail without it."""
        return (
            self.method != "exact"
            and self.solutions is None
            and not self.without_companion
        )


@dataclass(frozen=True)
class Instance:
    """An instance file: its path, its SHA-256 and its companion file when one exists beside it."""

    path: Path
    sha256: str
    companion: Path | None
    companion_sha256: str | None = None


@dataclass(frozen=True)
class BestKnown:
    """The best value known for an instance, and whether it is proven optimal."""

    value: int
    proven: bool


@dataclass
class Campaign:
    """A campaign as read from its file; paths are absolute."""

    file: Path
    name: str
    seeds: tuple[int, ...]
    time_limit: float
    instances: tuple[Instance, ...]
    configs: tuple[Config, ...]
    best_known: dict[str, BestKnown] = field(
        default_factory=dict
    )  # by instance SHA-256


def file_sha256(path: Path) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as stream:
        for block in iter(lambda: stream.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def companion_name(instance: Path) -> Path:
    """The program's default companion file of an instance: G_standard_solutions_<name> beside it."""
    return instance.parent / f"G_standard_solutions_{instance.name}"


def companion_of(instance: Path) -> Path | None:
    """The program's default companion file of an instance, when it exists (a name too long for the
    file system names none)."""
    companion = companion_name(instance)
    try:
        return companion if companion.is_file() else None
    except OSError:
        return None


def _fail(file: Path, key: str, what: str) -> CampaignError:
    return CampaignError(f"{file}: {key}: {what}")


def _time_limit(file: Path, key: str, value: object) -> float:
    """Seconds per run; 0 and inf both mean no limit and read as 0."""
    if (
        isinstance(value, bool)
        or not isinstance(value, (int, float))
        or value != value
        or value < 0
    ):
        raise _fail(
            file, key, f"{value!r} is not a number of seconds (0 or inf: no limit)"
        )
    try:
        seconds = float(value)
    except OverflowError:  # an integer beyond every double: no limit in practice
        return 0.0
    return 0.0 if math.isinf(seconds) else seconds


def not_utf8(path: Path) -> CampaignError:
    """The error for a file that is not UTF-8 text, naming the line of the first fault."""
    data = path.read_bytes()
    try:
        data.decode("utf-8")
        return CampaignError(f"{path}: not UTF-8 text")
    except UnicodeDecodeError as error:
        line = data.count(b"\n", 0, error.start) + 1
        return CampaignError(
            f"{path}:{line}: not UTF-8 text (byte {error.start + 1} of the file)"
        )


def _option_value(args: tuple[str, ...], option: str) -> str | None:
    """The value of the option's last `--option VALUE` or `--option=VALUE`, or None."""
    value = None
    for i, arg in enumerate(args):
        if arg == option:
            value = args[i + 1] if i + 1 < len(args) else ""
        elif arg.startswith(option + "="):
            value = arg[len(option) + 1 :]
    return value


def _input_file(file: Path, key: str, option: str, name: str) -> InputFile:
    path = (file.parent / name).resolve() if name else file.parent
    try:
        if not path.is_file():
            raise _fail(file, key, f"{option} {name!r}: no such file ({path})")
        return InputFile(path, file_sha256(path))
    except OSError as error:
        raise _fail(file, key, f"{option} {name!r}: {error.strerror}") from None


def _config(file: Path, name: str, args: tuple[str, ...], time_limit: float) -> Config:
    key = f"configs.{name}.args"
    weights = _option_value(args, "--weights")
    solutions = _option_value(args, "--solutions")
    method = _option_value(args, "--method") or "ea"
    if "--exact" in args:
        method = "exact"
    return Config(
        name,
        args,
        time_limit,
        weights=_input_file(file, key, "--weights", weights)
        if weights is not None
        else None,
        solutions=(
            _input_file(file, key, "--solutions", solutions)
            if solutions is not None and solutions != "none"
            else None
        ),
        without_companion=solutions == "none",
        graph_format=_option_value(args, "--format"),
        method=method,
    )


def _check_args(file: Path, key: str, args: object) -> tuple[str, ...]:
    if not isinstance(args, list) or not all(isinstance(a, str) for a in args):
        raise _fail(file, key, "must be a list of strings (the program's options)")
    for i, arg in enumerate(args):
        option = arg.split("=", 1)[0]
        if option in RESERVED_OPTIONS:
            raise _fail(file, key, f"{option} is set by the campaign itself")
        if option == "--method":
            method = (
                arg.split("=", 1)[1]
                if "=" in arg
                else (args[i + 1] if i + 1 < len(args) else "")
            )
            if method not in METHODS:
                raise _fail(
                    file,
                    key,
                    f"unknown method {method!r} (known: {', '.join(METHODS)})",
                )
    return tuple(args)


def _expand_instances(file: Path, patterns: object) -> tuple[Path, ...]:
    if (
        not isinstance(patterns, list)
        or not patterns
        or not all(isinstance(p, str) for p in patterns)
    ):
        raise _fail(file, "instances", "must be a non-empty list of paths or globs")
    found: list[Path] = []
    for pattern in patterns:
        full = os.path.join(file.parent, pattern)
        if glob.has_magic(pattern):
            matches = sorted(Path(p) for p in glob.glob(full) if os.path.isfile(p))
            if not matches:
                raise _fail(file, "instances", f"{pattern!r} matches no file")
            found.extend(matches)
        elif os.path.isfile(full):
            found.append(Path(full))
        else:
            raise _fail(file, "instances", f"{pattern!r}: no such file ({full})")
    unique = list(dict.fromkeys(p.resolve() for p in found))
    for path in unique:
        if any(unicodedata.category(c) == "Cc" for c in str(path)):
            raise _fail(
                file,
                "instances",
                f"{str(path)!r}: a path with a control character (a newline, a tab, ...) is refused; rename it",
            )
    return tuple(unique)


SHA256_TEXT = re.compile(r"[0-9a-f]{64}")


def read_best_known(table: Path) -> dict[str, BestKnown]:
    """Reads a table of best known values: CSV with a header line.

    The instance is named by `instance` (a path relative to the table) or by `sha256` (the file's
    SHA-256, as bench/suite/known.csv gives it); its value is `value` (or `best_known`); `proven` is
    yes/no, true/false or 1/0. Other columns are ignored. Returns the values by the instances' SHA-256.
    """
    result: dict[str, BestKnown] = {}
    try:
        with open(table, newline="", encoding="utf-8") as stream:
            reader = csv.DictReader(stream)
            columns = list(reader.fieldnames or [])
            name_column = (
                "instance"
                if "instance" in columns
                else "sha256"
                if "sha256" in columns
                else None
            )
            value_column = (
                "value"
                if "value" in columns
                else "best_known"
                if "best_known" in columns
                else None
            )
            missing = [
                what
                for what, given in (
                    ("instance (or sha256)", name_column),
                    ("value (or best_known)", value_column),
                    ("proven", "proven" if "proven" in columns else None),
                )
                if given is None
            ]
            if missing:
                raise CampaignError(
                    f"{table}:1: missing column(s) {', '.join(missing)}"
                )
            assert name_column is not None and value_column is not None
            for row in reader:
                where = f"{table}:{reader.line_num}"
                if None in row.values() or None in row:
                    extra = row.get(None) or []  # type: ignore[call-overload]
                    given = sum(
                        v is not None for k, v in row.items() if k is not None
                    ) + len(extra)
                    raise CampaignError(
                        f"{where}: {given} field(s), the header has {len(columns)}"
                    )
                name = row[name_column]
                if name_column == "instance":
                    path = table.parent / name
                    if not path.is_file():
                        raise CampaignError(f"{where}: instance {name!r}: no such file")
                    sha256 = file_sha256(path)
                elif SHA256_TEXT.fullmatch(name.strip().lower()):
                    sha256 = name.strip().lower()
                else:
                    raise CampaignError(
                        f"{where}: sha256 {name!r} is not 64 hexadecimal digits"
                    )
                try:
                    value = int(row[value_column])
                except ValueError:
                    raise CampaignError(
                        f"{where}: {value_column} {row[value_column]!r} is not an integer"
                    ) from None
                proven = row["proven"].strip().lower()
                if proven not in ("yes", "no", "true", "false", "1", "0"):
                    raise CampaignError(
                        f"{where}: proven {row['proven']!r} is not yes or no"
                    )
                result[sha256] = BestKnown(value, proven in ("yes", "true", "1"))
    except OSError as error:
        raise CampaignError(f"{table}: {error.strerror}") from None
    except UnicodeDecodeError:
        raise not_utf8(table) from None
    except csv.Error as error:
        raise CampaignError(f"{table}: {error}") from None
    return result


def read_campaign(path: str | os.PathLike[str]) -> Campaign:
    """Reads and checks a campaign file; raises CampaignError on the first fault."""
    file = Path(path).resolve()
    try:
        with open(file, "rb") as stream:
            data = tomli.load(stream)
    except OSError as error:
        raise CampaignError(f"{file}: {error.strerror}") from None
    except tomli.TOMLDecodeError as error:
        raise CampaignError(f"{file}: {error}") from None
    except UnicodeDecodeError:
        raise not_utf8(file) from None

    for key in data:
        if key not in TOP_KEYS:
            raise _fail(file, key, f"unknown key (known: {', '.join(TOP_KEYS)})")
    name = data.get("name")
    if not isinstance(name, str) or not name:
        raise _fail(file, "name", "required, a non-empty string")
    seeds = data.get("seeds", list(DEFAULT_SEEDS))
    if (
        not isinstance(seeds, list)
        or not seeds
        or not all(
            isinstance(s, int) and not isinstance(s, bool) and 0 <= s <= 0xFFFFFFFF
            for s in seeds
        )
    ):
        raise _fail(file, "seeds", "must be a non-empty list of integers 0..4294967295")
    if len(set(seeds)) != len(seeds):
        raise _fail(file, "seeds", "a seed is listed twice")
    time_limit = _time_limit(
        file, "time_limit", data.get("time_limit", DEFAULT_TIME_LIMIT)
    )
    if "instances" not in data:
        raise _fail(file, "instances", "required")
    instance_paths = _expand_instances(file, data["instances"])

    tables = data.get("configs")
    if not isinstance(tables, dict) or not tables:
        raise _fail(file, "configs", "required: at least one [configs.NAME] table")
    configs: list[Config] = []
    for config_name, table in tables.items():
        prefix = f"configs.{config_name}"
        if not isinstance(table, dict):
            raise _fail(file, prefix, "must be a table")
        for key in table:
            if key not in CONFIG_KEYS:
                raise _fail(
                    file,
                    f"{prefix}.{key}",
                    f"unknown key (known: {', '.join(CONFIG_KEYS)})",
                )
        args = _check_args(file, f"{prefix}.args", table.get("args", []))
        limit = _time_limit(
            file, f"{prefix}.time_limit", table.get("time_limit", time_limit)
        )
        configs.append(_config(file, config_name, args, limit))

    best_known: dict[str, BestKnown] = {}
    if "best_known" in data:
        if not isinstance(data["best_known"], str):
            raise _fail(file, "best_known", "must be the path of a CSV table")
        table = file.parent / data["best_known"]
        if not table.is_file():
            raise _fail(file, "best_known", f"{data['best_known']!r}: no such file")
        best_known = read_best_known(table)

    instances = []
    for p in instance_paths:
        companion = companion_of(p)
        instances.append(
            Instance(
                p,
                file_sha256(p),
                companion,
                file_sha256(companion) if companion else None,
            )
        )
    return Campaign(
        file,
        name,
        tuple(seeds),
        time_limit,
        tuple(instances),
        tuple(configs),
        best_known,
    )


def duplicate_instances(campaign: Campaign) -> list[tuple[Path, Path]]:
    """The pairs of instance files with the same content (each with the first of its content)."""
    first: dict[str, Path] = {}
    pairs = []
    for instance in campaign.instances:
        if instance.sha256 in first:
            pairs.append((first[instance.sha256], instance.path))
        else:
            first[instance.sha256] = instance.path
    return pairs
