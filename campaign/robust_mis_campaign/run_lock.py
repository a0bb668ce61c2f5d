"""Who holds a campaign folder, and the processes a stopped `run` left behind.

Every `run` draws a random token and puts it in its environment as ROBUST_MIS_CAMPAIGN_RUN, so
GNU parallel, the workers, the programs and a Slurm job's tasks all carry it. The folder's lock
file (DIR/.lock) records the holder: host, process id, process group, start time and command line
of the tool, the token and the Slurm job it submitted. A `run` that takes the lock after one that
died (SIGKILL, a crash) finds that record still marked running and ends what is left of it: the
Slurm job is cancelled, and on the same host every process carrying the token, and the process
groups of those (the program runs), are stopped. A process is only ever taken for a leftover by
that token, which no other `run` has.
"""

from __future__ import annotations

import json
import os
import signal
import socket
import subprocess
import time
from dataclasses import asdict, dataclass
from pathlib import Path
from typing import Callable

RUN_TOKEN = "ROBUST_MIS_CAMPAIGN_RUN"


@dataclass
class Holder:
    """The `run` that holds (or last held) a folder."""

    host: str
    pid: int
    pgid: int
    start_ticks: int  # /proc/PID/stat's start time: with the pid, names one process
    command: str
    token: str
    running: bool = True
    slurm_job: str | None = None

    def text(self) -> str:
        return json.dumps(asdict(self)) + "\n"

    @staticmethod
    def parse(text: str) -> Holder | None:
        try:
            return Holder(**json.loads(text))
        except (ValueError, TypeError):
            return None


@dataclass(frozen=True)
class Process:
    pid: int
    pgid: int
    start_ticks: int
    command: str


def _stat(pid: int) -> tuple[str, int, int] | None:
    """State, process group and start time of a process; None when gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stream:
            fields = stream.read().rsplit(b")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return fields[0].decode(), int(fields[2]), int(fields[19])


def _command(pid: int) -> str:
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as stream:
            return stream.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


def this_holder(token: str) -> Holder:
    stat = _stat(os.getpid())
    return Holder(
        host=socket.gethostname(),
        pid=os.getpid(),
        pgid=os.getpgrp(),
        start_ticks=stat[2] if stat else 0,
        command=_command(os.getpid()),
        token=token,
    )


def _alive(pid: int) -> Process | None:
    stat = _stat(pid)
    if stat is None or stat[0] in ("Z", "X"):
        return None
    return Process(pid, stat[1], stat[2], _command(pid))


def token_processes(token: str, exclude: set[int]) -> list[Process]:
    """The living processes carrying the run token, and the other members of the process groups they lead.

    Only groups a carrier leads (GNU parallel's job groups, the program runs' sessions) count: the
    group the tool was started in may hold the user's shell.
    """
    marker = f"{RUN_TOKEN}={token}".encode()
    carriers: list[Process] = []
    everyone: list[Process] = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in exclude:
            continue
        process = _alive(int(entry))
        if process is None:
            continue
        everyone.append(process)
        try:
            with open(f"/proc/{entry}/environ", "rb") as stream:
                if marker in stream.read().split(b"\0"):
                    carriers.append(process)
        except OSError:
            continue
    return carriers + [
        p for p in everyone if p not in carriers and p.pgid in {c.pid for c in carriers}
    ]


def end_processes(processes: list[Process], patience: float = 5.0) -> list[Process]:
    """SIGTERM, then SIGKILL after `patience` seconds; returns those still alive after that."""

    def living() -> list[Process]:
        return [
            p
            for p in processes
            if (q := _alive(p.pid)) is not None and q.start_ticks == p.start_ticks
        ]

    for sig in (signal.SIGTERM, signal.SIGKILL):
        for process in living():
            try:
                os.kill(process.pid, sig)
            except OSError:
                pass
        deadline = time.monotonic() + patience
        while living() and time.monotonic() < deadline:
            time.sleep(0.05)
    return living()


def end_token_processes(token: str) -> list[Process]:
    """Stops what this run started (GNU parallel, workers, program runs); returns any that would not end."""
    return end_processes(token_processes(token, {os.getpid()}))


def slurm_job_alive(job: str) -> bool:
    try:
        out = subprocess.run(
            ["squeue", "--noheader", "--array", "--jobs", job, "--format", "%T"],
            capture_output=True,
            text=True,
            timeout=60,
        )
    except OSError:
        return False
    return out.returncode == 0 and bool(out.stdout.strip())


def cancel_slurm_job(job: str) -> None:
    """Cancels a job and waits until none of its tasks is left (so none writes a record later)."""
    subprocess.run(["scancel", job], capture_output=True)
    deadline = time.monotonic() + 60
    while slurm_job_alive(job) and time.monotonic() < deadline:
        time.sleep(0.2)


def describe(processes: list[Process]) -> str:
    return "; ".join(f"pid {p.pid} ({p.command or '?'})" for p in processes)


def end_leftovers(
    directory: Path, previous: Holder, say: Callable[[str], None]
) -> None:
    """Ends what the run that last held DIR left behind; RuntimeError naming them when it cannot."""
    if not previous.running:
        return
    what = f"the earlier run into {directory} (pid {previous.pid} on {previous.host})"
    if previous.slurm_job and slurm_job_alive(previous.slurm_job):
        cancel_slurm_job(previous.slurm_job)
        if slurm_job_alive(previous.slurm_job):
            raise RuntimeError(
                f"{what} left slurm job {previous.slurm_job}, which would not cancel; cancel it and run again"
            )
        say(f"cancelled slurm job {previous.slurm_job} of {what}")
    if previous.host != socket.gethostname():
        say(
            f"warning: {what} ended without cleaning up; its processes on {previous.host}, if any, were not looked for"
        )
        return
    tool = _alive(previous.pid)
    if tool is not None and tool.start_ticks == previous.start_ticks:
        raise RuntimeError(
            f"{what} is still alive but not holding the lock: pid {tool.pid} ({tool.command})"
        )
    found = token_processes(previous.token, {os.getpid()})
    if not found:
        return
    left = end_processes(found)
    if left:
        raise RuntimeError(
            f"{what} left processes that would not end: {describe(left)}; end them and run again"
        )
    say(f"ended {len(found)} leftover process(es) of {what}: {describe(found)}")
