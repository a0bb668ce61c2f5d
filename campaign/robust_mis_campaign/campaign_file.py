"""The campaign file: a TOML table of instances, seeds and named configurations.

Everything is checked before a run starts: an unknown key, a missing instance, a
configuration that names an unknown method or sets an option the campaign sets
itself is refused with a CampaignError naming the file and the key.
"""

from __future__ import annotations

import csv
import glob
import hashlib
import os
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
class Config:
    """A named configuration: the program's options, and its time limit per run in seconds."""

    name: str
    args: tuple[str, ...]
    time_limit: float


@dataclass(frozen=True)
class Instance:
    """An instance file: its path, its SHA-256 and its companion file when one exists beside it."""

    path: Path
    sha256: str
    companion: Path | None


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


def companion_of(instance: Path) -> Path | None:
    """The program's default companion file of an instance, when it exists."""
    companion = instance.parent / f"G_standard_solutions_{instance.name}"
    return companion if companion.is_file() else None


def _fail(file: Path, key: str, what: str) -> CampaignError:
    return CampaignError(f"{file}: {key}: {what}")


def _time_limit(file: Path, key: str, value: object) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not value > 0:
        raise _fail(file, key, f"{value!r} is not a positive number of seconds")
    return float(value)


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


def read_best_known(table: Path) -> dict[str, BestKnown]:
    """Reads a table of best known values: CSV with the columns instance, value and proven.

    `instance` is a path relative to the table; `proven` is yes/no, true/false or 1/0.
    Returns the values by the instances' SHA-256.
    """
    result: dict[str, BestKnown] = {}
    try:
        with open(table, newline="", encoding="utf-8") as stream:
            reader = csv.DictReader(stream)
            missing = {"instance", "value", "proven"} - set(reader.fieldnames or [])
            if missing:
                raise CampaignError(
                    f"{table}:1: missing column(s) {', '.join(sorted(missing))}"
                )
            for row in reader:
                where = f"{table}:{reader.line_num}"
                path = table.parent / row["instance"]
                if not path.is_file():
                    raise CampaignError(
                        f"{where}: instance {row['instance']!r}: no such file"
                    )
                try:
                    value = int(row["value"])
                except ValueError:
                    raise CampaignError(
                        f"{where}: value {row['value']!r} is not an integer"
                    ) from None
                proven = row["proven"].strip().lower()
                if proven not in ("yes", "no", "true", "false", "1", "0"):
                    raise CampaignError(
                        f"{where}: proven {row['proven']!r} is not yes or no"
                    )
                result[file_sha256(path)] = BestKnown(
                    value, proven in ("yes", "true", "1")
                )
    except OSError as error:
        raise CampaignError(f"{table}: {error.strerror}") from None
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
        configs.append(Config(config_name, args, limit))

    best_known: dict[str, BestKnown] = {}
    if "best_known" in data:
        if not isinstance(data["best_known"], str):
            raise _fail(file, "best_known", "must be the path of a CSV table")
        table = file.parent / data["best_known"]
        if not table.is_file():
            raise _fail(file, "best_known", f"{data['best_known']!r}: no such file")
        best_known = read_best_known(table)

    instances = tuple(
        Instance(p, file_sha256(p), companion_of(p)) for p in instance_paths
    )
    return Campaign(
        file, name, tuple(seeds), time_limit, instances, tuple(configs), best_known
    )
