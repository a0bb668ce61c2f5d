#!/usr/bin/python3
"""Runs one campaign run and prints its record, one line of JSON, on standard output.

Standalone on purpose (the standard library only): the ssh executor copies this
one file to hosts that have nothing else of the campaign tool.

Usage: worker.py TASK, TASK being the URL-safe base64 of a JSON object with the keys program, instance,
args, seed, time_limit, grace and the record's own fields (campaign, config, key,
instance_file, project_version, project_commit). The record is the program's
`--json` record with those fields, the configuration's `args`, the host, `outcome` (`ok` or `failed`),
`error`, `exit_status` and `trace_csv` (the trace's text) added. A run that exits
with another status, prints no record, is killed or outlives its time limit by
more than the grace (never, without a time limit) is a failed record with its
error: the first line of its standard error, kept whole (up to 64 KiB) in `stderr`.
The time limit goes to the program in its number grammar (seconds_text). When the worker itself is
stopped (SIGTERM, SIGINT, SIGHUP), it stops the program and prints nothing: the
run was in flight and runs again when the campaign is resumed.
"""

from __future__ import annotations

import base64
import decimal
import json
import math
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
from typing import Any

# A failed run's standard error is kept up to this many bytes (its start).
STDERR_KEPT = 64 * 1024


def seconds_text(seconds: float) -> str:
    """Seconds in the program's number grammar: plain decimal, no exponent (1e-09 is 0.000000001)."""
    return format(decimal.Decimal(repr(float(seconds))), "f")


def kill_after(task: dict[str, Any]) -> float | None:
    """Seconds after which the run is killed: its time limit plus the grace; None (never) without a
    time limit, or when the sum is beyond what a timer can wait."""
    limit = float(task["time_limit"])
    total = limit + float(task["grace"])
    if limit == 0 or not math.isfinite(total) or total > threading.TIMEOUT_MAX:
        return None
    return total


def bounded(text: str) -> str:
    data = text.encode("utf-8", errors="replace")
    if len(data) <= STDERR_KEPT:
        return text
    return (
        data[:STDERR_KEPT].decode("utf-8", errors="ignore")
        + f"\n[{len(data) - STDERR_KEPT} more bytes cut]\n"
    )


def program_command(task: dict[str, Any], trace: str) -> list[str]:
    return [
        task["program"],
        *task["args"],
        "--instance",
        task["instance"],
        "--seed",
        str(task["seed"]),
        "--time-limit",
        seconds_text(task["time_limit"]),
        "--json",
        "--trace",
        trace,
    ]


def first_line(text: str) -> str:
    """The first line that is not blank: the program's message says what went wrong there, and
    what follows (how to fix it, or the --help hint) is kept with the whole standard error.
    """
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[0].strip() if lines else ""


def run_once(task: dict[str, Any]) -> dict[str, Any]:
    record: dict[str, Any] = {
        "campaign": task["campaign"],
        "config": task["config"],
        "args": task["args"],
        "key": task["key"],
        "instance_file": task["instance_file"],
        "seed": task["seed"],
        "host": socket.gethostname(),
        "project_version": task["project_version"],
        "project_commit": task["project_commit"],
        "outcome": "failed",
        "error": None,
        "exit_status": None,
    }
    with tempfile.TemporaryDirectory(prefix="robust-mis-run-") as scratch:
        trace = os.path.join(scratch, "trace.csv")
        running: list[subprocess.Popen[str]] = []

        def stop(signum: int, _frame: object) -> None:
            for process in running:
                process.kill()
                process.wait()
            shutil.rmtree(scratch, ignore_errors=True)
            os._exit(128 + signum)

        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, stop)
        try:
            process = subprocess.Popen(
                program_command(task, trace),
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                text=True,
            )
        except OSError as error:
            record["error"] = f"{task['program']}: {error.strerror}"
            return record
        running.append(process)
        timeout = kill_after(task)
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            out, err = process.communicate()
            record["error"] = f"timed out: no result {timeout:g} s after the start"
        record["exit_status"] = process.returncode
        if os.path.exists(trace):
            with open(trace, encoding="utf-8", errors="replace") as stream:
                record["trace_csv"] = stream.read()
    if process.returncode != 0 or record["error"] is not None:
        record["stderr"] = bounded(err)
    if record["error"] is not None:
        return record
    if process.returncode < 0:
        name = signal.Signals(-process.returncode).name
        record["error"] = f"killed by {name}" + (
            f": {first_line(err)}" if first_line(err) else ""
        )
        return record
    if process.returncode != 0:
        record["error"] = first_line(err) or f"exit status {process.returncode}"
        return record
    try:
        result = json.loads(out)
        if not isinstance(result, dict):
            raise ValueError
    except ValueError:
        record["error"] = "the program printed no run record"
        record["stderr"] = bounded(err)
        return record
    for field, value in result.items():
        record.setdefault(field, value)
    record["outcome"] = "ok"
    return record


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: worker.py TASK", file=sys.stderr)
        return 2
    record = run_once(json.loads(base64.urlsafe_b64decode(sys.argv[1])))
    sys.stdout.write(json.dumps(record, separators=(",", ":")) + "\n")
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
