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
more than the grace is a failed record with its error. When the worker itself is
stopped (SIGTERM, SIGINT, SIGHUP), it stops the program and prints nothing: the
run was in flight and runs again when the campaign is resumed.
"""

from __future__ import annotations

import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
from typing import Any


def program_command(task: dict[str, Any], trace: str) -> list[str]:
    return [
        task["program"],
        *task["args"],
        "--instance",
        task["instance"],
        "--seed",
        str(task["seed"]),
        "--time-limit",
        repr(float(task["time_limit"])),
        "--json",
        "--trace",
        trace,
    ]


def last_line(text: str) -> str:
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else ""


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
        timeout = float(task["time_limit"]) + float(task["grace"])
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
    if record["error"] is not None:
        return record
    if process.returncode < 0:
        name = signal.Signals(-process.returncode).name
        record["error"] = f"killed by {name}" + (
            f": {last_line(err)}" if last_line(err) else ""
        )
        return record
    if process.returncode != 0:
        record["error"] = last_line(err) or f"exit status {process.returncode}"
        return record
    try:
        result = json.loads(out)
        if not isinstance(result, dict):
            raise ValueError
    except ValueError:
        record["error"] = "the program printed no run record"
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
