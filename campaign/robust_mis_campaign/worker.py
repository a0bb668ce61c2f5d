#!/usr/bin/python3
"""Runs one campaign run and prints its record, one line of JSON, on standard output.

Standalone on purpose (the standard library only): the ssh executor copies this
one file to hosts that have nothing else of the campaign tool.

Usage: `worker.py --task-file FILE INDEX` runs the task on line INDEX (from 0) of FILE, a file of
one JSON object a line; `worker.py --task TASK` runs TASK, the URL-safe base64 of such an object.
Neither form carries a path or a name a shell or ssh could split. A task has the keys program,
instance, args, seed, time_limit, grace and the record's own fields (campaign, config, key,
instance_file, project_version, project_commit). The record is the program's `--json` record with
those fields, the configuration's `args`, the machine (`host`, `cpu_model`, `cpu_count`), the run's
`wall_seconds` and `cpu_seconds` (user and system time of all its processes), `outcome` (`ok` or
`failed`), `error`, `exit_status` and `trace_csv` (the trace's text) added; the program's own
`wall_seconds` and `cpu_seconds` are kept as `program_wall_seconds` and `program_cpu_seconds`.

The program runs in a process group (a session) of its own, and the worker is the subreaper of
everything it starts: when the program ends, or at its time limit plus the grace, the group and any
process that left it are killed, so a program that forks (and keeps the output pipes open) cannot
hold the campaign. A run that exits with another status, prints no record, is killed or outlives
its time limit by more than the grace is a failed record with its error. When the worker itself is
stopped (SIGTERM, SIGINT, SIGHUP), it ends the run's processes and prints nothing: the run was in
flight and runs again when the campaign is resumed.
"""

from __future__ import annotations

import base64
import ctypes
import decimal
import json
import math
import os
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from typing import Any

PR_SET_CHILD_SUBREAPER = 36
# the program's standard output (its record) and error are read up to this many bytes
OUTPUT_LIMIT = 64 << 20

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


def cpu_model() -> str | None:
    """The processor's model name as /proc/cpuinfo gives it (x86: `model name`; others: their own key)."""
    try:
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as stream:
            fields = [line.split(":", 1) for line in stream if ":" in line]
    except OSError:
        return None
    for wanted in ("model name", "cpu model", "hardware", "processor", "cpu"):
        for name, value in fields:
            if (
                name.strip().lower() == wanted
                and value.strip()
                and not value.strip().isdigit()
            ):
                return value.strip()
    return None


def become_subreaper() -> None:
    """Orphans of the run become the worker's children, so it can end and reap them (Linux)."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    except (OSError, AttributeError):
        pass


def children() -> list[int]:
    """The worker's living child processes."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stream:
                fields = stream.read().rsplit(b")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == me and fields[0] != b"Z":
            found.append(int(entry))
    return found


def end_run(group: int | None) -> None:
    """Kills the run's process group and every other process it left behind, and reaps them."""
    for _ in range(500):
        if group is not None:
            try:
                os.killpg(group, signal.SIGKILL)
            except OSError:
                pass
        left = children()
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                break
        if not left and not children():
            return
        time.sleep(0.01)


def read_bounded(path: str) -> str:
    with open(path, "rb") as stream:
        return stream.read(OUTPUT_LIMIT).decode("utf-8", errors="replace")


def cpu_of_children() -> float:
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_once(task: dict[str, Any]) -> dict[str, Any]:
    record: dict[str, Any] = {
        "campaign": task["campaign"],
        "config": task["config"],
        "args": task["args"],
        "key": task["key"],
        "instance_file": task["instance_file"],
        "seed": task["seed"],
        "host": socket.gethostname(),
        "cpu_model": cpu_model(),
        "cpu_count": os.cpu_count(),
        "project_version": task["project_version"],
        "project_commit": task["project_commit"],
        "outcome": "failed",
        "error": None,
        "exit_status": None,
        "wall_seconds": None,
        "cpu_seconds": None,
    }
    scratch = tempfile.mkdtemp(prefix="robust-mis-run-")
    group: list[int] = []

    def stop(signum: int, _frame: object) -> None:
        end_run(group[0] if group else None)
        shutil.rmtree(scratch, ignore_errors=True)
        os._exit(128 + signum)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop)
    try:
        trace = os.path.join(scratch, "trace.csv")
        out_path = os.path.join(scratch, "out")
        err_path = os.path.join(scratch, "err")
        become_subreaper()
        cpu_before = cpu_of_children()
        start = time.monotonic()
        try:
            with open(out_path, "wb") as out_file, open(err_path, "wb") as err_file:
                process = subprocess.Popen(
                    program_command(task, trace),
                    stdin=subprocess.DEVNULL,
                    stdout=out_file,
                    stderr=err_file,
                    start_new_session=True,
                )
        except OSError as error:
            record["error"] = f"{task['program']}: {error.strerror}"
            return record
        group.append(process.pid)
        timeout = kill_after(task)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            end_run(process.pid)
            process.wait()
            record["error"] = f"timed out: no result {timeout:g} s after the start"
        record["wall_seconds"] = round(time.monotonic() - start, 6)
        end_run(process.pid)
        record["cpu_seconds"] = round(cpu_of_children() - cpu_before, 6)
        out = read_bounded(out_path)
        err = read_bounded(err_path)
        record["exit_status"] = process.returncode
        if os.path.exists(trace):
            with open(trace, encoding="utf-8", errors="replace") as stream:
                record["trace_csv"] = stream.read()
        if process.returncode != 0 or record["error"] is not None:
            record["stderr"] = bounded(err)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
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
    for field in ("wall_seconds", "cpu_seconds"):
        if field in result:
            record[f"program_{field}"] = result.pop(field)
    for field, value in result.items():
        record.setdefault(field, value)
    record["outcome"] = "ok"
    return record


def read_task(argv: list[str]) -> dict[str, Any]:
    """The task the command line names; ValueError when it names none."""
    if len(argv) == 3 and argv[1] == "--task":
        task = json.loads(base64.urlsafe_b64decode(argv[2]))
    elif len(argv) == 4 and argv[1] == "--task-file":
        index = int(argv[3])
        task = None
        with open(argv[2], "rb") as stream:
            for number, line in enumerate(stream):
                if number == index:
                    task = json.loads(line)
                    break
        if task is None:
            raise ValueError(f"{argv[2]}: no task {index}")
    else:
        raise ValueError("usage: worker.py --task-file FILE INDEX | --task TASK")
    if not isinstance(task, dict):
        raise ValueError("the task is not a JSON object")
    return task


def main() -> int:
    try:
        task = read_task(sys.argv)
    except (OSError, ValueError) as error:
        print(f"worker.py: {error}", file=sys.stderr)
        return 2
    record = run_once(task)
    sys.stdout.write(json.dumps(record, separators=(",", ":")) + "\n")
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
