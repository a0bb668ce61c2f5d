"""The run records of a campaign: DIR/runs.jsonl (the truth), DIR/runs.csv (the same rows) and traces.

Each record is one JSON object on one line, appended and flushed as soon as its run
ends, so an interrupted campaign keeps every finished run. A line cut short by a
kill is dropped when the file is next opened. Records are keyed by
`<instance SHA-256>/<configuration>/<seed>/<settings>` (run_key); when a key appears
twice the later line wins.
"""

from __future__ import annotations

import csv
import fcntl
import json
import os
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Callable, Iterable

RUNS_FILE = "runs.jsonl"
CSV_FILE = "runs.csv"
TRACE_DIR = "traces"
INCOMING_DIR = "incoming"
LOCK_FILE = ".lock"
# the absolute path of the campaign file the last `run` read, for the report's best known values
CAMPAIGN_FILE_NOTE = "campaign-file.txt"
# The CSV's leading columns; the program's fields follow in their record order.
LEADING_COLUMNS = (
    "campaign",
    "config",
    "instance_file",
    "seed",
    "outcome",
    "error",
    "value",
    "status",
    "best_seconds",
    "wall_seconds",
    "host",
    "project_version",
    "project_commit",
    "exit_status",
    "key",
    "trace",
)


def run_key(instance_sha256: str, config: str, seed: int, settings: str) -> str:
    """`<instance SHA-256>/<configuration>/<seed>/<settings>`, settings being a digest of everything
    else that shapes the result (runs.run_settings)."""
    return f"{instance_sha256}/{config}/{seed}/{settings}"


def settings_id(key: str) -> str:
    """The settings part of a key; empty for a key of the tool's first versions, which had none."""
    parts = key.split("/")
    return parts[3] if len(parts) > 3 else ""


def trace_name(key: str) -> str:
    return key.replace("/", "-") + ".csv"


def read_records(directory: Path) -> dict[str, dict[str, Any]]:
    """The records of DIR/runs.jsonl by key, in file order; a cut or malformed line is skipped."""
    records: dict[str, dict[str, Any]] = {}
    path = directory / RUNS_FILE
    if not path.exists():
        return records
    with open(path, encoding="utf-8") as stream:
        for line in stream:
            try:
                record = json.loads(line)
            except ValueError:
                continue
            if isinstance(record, dict) and isinstance(record.get("key"), str):
                records.pop(record["key"], None)
                records[record["key"]] = record
    return records


class FolderInUse(Exception):
    """Another `run` holds the folder's records."""


class RecordWriter:
    """Appends records to DIR/runs.jsonl, writing each one's trace to DIR/traces/.

    It holds a lock on DIR/.lock while open, so two campaigns never append to the
    same records at once: a second writer raises FolderInUse. The lock file's text
    names its holder (run_lock.Holder): `previous_holder` is what the last holder
    left there, `record_holder` replaces it. Every record goes through `verify`
    (verify.Verifier), when set, before it is stored.
    """

    verify: Callable[[dict[str, Any]], dict[str, Any]] | None = None

    def __init__(self, directory: Path) -> None:
        self.directory = directory
        (directory / TRACE_DIR).mkdir(parents=True, exist_ok=True)
        self.lock = open(directory / LOCK_FILE, "a+", encoding="utf-8")
        try:
            fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            self.lock.close()
            raise FolderInUse(
                f"{directory}: in use by another run of a campaign"
            ) from None
        self.lock.seek(0)
        self.previous_holder = self.lock.read()
        path = directory / RUNS_FILE
        self._cut_partial_line(path)
        self.stream = open(path, "a", encoding="utf-8")

    @staticmethod
    def _cut_partial_line(path: Path) -> None:
        # A kill during a write leaves a line without its end; the next record must not join it.
        if not path.exists() or path.stat().st_size == 0:
            return
        with open(path, "rb+") as stream:
            data = stream.read()
            if not data.endswith(b"\n"):
                stream.truncate(data.rfind(b"\n") + 1)

    def add(self, record: dict[str, Any]) -> dict[str, Any]:
        if self.verify is not None:
            record = self.verify(record)
        trace = record.pop("trace_csv", None)
        record["trace"] = None
        if trace:
            name = trace_name(record["key"])
            (self.directory / TRACE_DIR / name).write_text(trace, encoding="utf-8")
            record["trace"] = f"{TRACE_DIR}/{name}"
        self.stream.write(json.dumps(record, separators=(",", ":")) + "\n")
        self.stream.flush()
        os.fsync(self.stream.fileno())
        return record

    def add_line(self, line: str) -> dict[str, Any] | None:
        """Adds a worker's output line; returns the record, or None for a line that is none."""
        try:
            record = json.loads(line)
        except ValueError:
            return None
        if not isinstance(record, dict) or not isinstance(record.get("key"), str):
            return None
        return self.add(record)

    def merge_incoming(self) -> int:
        """Moves the records that batch tasks left in DIR/incoming/ into runs.jsonl; returns how many."""
        incoming = self.directory / INCOMING_DIR
        count = 0
        if not incoming.is_dir():
            return 0
        for path in sorted(incoming.glob("*.jsonl")):
            with open(path, encoding="utf-8") as stream:
                for line in stream:
                    if self.add_line(line) is not None:
                        count += 1
            path.unlink()
        return count

    def record_holder(self, text: str) -> None:
        self.lock.seek(0)
        self.lock.truncate()
        self.lock.write(text)
        self.lock.flush()
        os.fsync(self.lock.fileno())

    def close(self) -> None:
        self.stream.close()
        self.lock.close()


def csv_cell(value: Any) -> Any:
    if isinstance(value, list):
        return " ".join(str(v) for v in value)
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    return value


def write_csv(directory: Path, records: Iterable[dict[str, Any]]) -> None:
    """Writes DIR/runs.csv: one row per record, lists as blank-separated items, null as empty."""
    rows = list(records)
    columns = list(LEADING_COLUMNS)
    for record in rows:
        for field in record:
            if field not in columns:
                columns.append(field)
    temporary = directory / (CSV_FILE + ".tmp")
    with open(temporary, "w", newline="", encoding="utf-8") as stream:
        writer = csv.DictWriter(stream, fieldnames=columns)
        writer.writeheader()
        for record in rows:
            writer.writerow({c: csv_cell(record.get(c)) for c in columns})
    os.replace(temporary, directory / CSV_FILE)


@dataclass(frozen=True)
class Selection:
    """The records a report shows, and how many it leaves out."""

    records: list[dict[str, Any]]
    left_out: int
    versions: int  # program versions (version and commit) among the records shown


def select_records(
    records: Iterable[dict[str, Any]],
    current_keys: set[str] | None,
    all_records: bool = False,
) -> Selection:
    """The records a report shows.

    By default only those of the current settings: whose key is one of `current_keys` (the runs of the
    campaign file as it is now), or, without a campaign file (None), whose settings are those of the
    last record written for the same instance entry and configuration. With `all_records` the others
    are shown too, their configuration named `NAME [settings XXXXXXXX]` so that runs under other
    settings are never pooled. When the records shown come from more than one program version, every
    configuration is named with its version too (`NAME [robust-mis 1.2.0]`, or the commit's first 12
    digits when only the commits differ), so that no row pools two versions.
    """
    rows = list(records)
    if current_keys is None:
        latest: dict[tuple[Any, Any], str] = {}
        for record in rows:
            latest[(record.get("instance_file"), record.get("config"))] = settings_id(
                record["key"]
            )
        current = [
            latest[(r.get("instance_file"), r.get("config"))] == settings_id(r["key"])
            for r in rows
        ]
    else:
        current = [r["key"] in current_keys for r in rows]
    chosen = []
    for record, is_current in zip(rows, current):
        if is_current:
            chosen.append(dict(record))
        elif all_records:
            other = dict(record)
            other[
                "config"
            ] = f"{record.get('config')} [settings {settings_id(record['key'])[:8] or 'unknown'}]"
            chosen.append(other)
    versions = sorted(
        {(str(r.get("project_version")), str(r.get("project_commit"))) for r in chosen}
    )
    if len(versions) > 1:
        by_text = len({v for v, _ in versions}) == len(versions)
        for record in chosen:
            version = str(record.get("project_version"))
            label = (
                version
                if by_text
                else f"{version} {str(record.get('project_commit'))[:12]}"
            )
            record["config"] = f"{record.get('config')} [{label}]"
    return Selection(chosen, len(rows) - len(chosen), len(versions))
