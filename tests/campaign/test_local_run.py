"""`run --local` on the real program: the 20 runs, a second run with nothing to do, a kill and a restart,
and runs that crash, hang or fail becoming failed records."""

from __future__ import annotations

import csv
import json
import os
import re
import signal
import socket
import subprocess
import time
import uuid
from pathlib import Path

import pytest

from conftest import TOOL, executable, marked_env, marked_processes, run_tool
from robust_mis_campaign.run_lock import Holder, end_leftovers


def records(out: Path) -> list[dict]:
    return [json.loads(line) for line in (out / "runs.jsonl").read_text().splitlines()]


def values(out: Path) -> dict[tuple[str, str, int], int]:
    return {
        (r["instance_file"], r["config"], r["seed"]): r["value"] for r in records(out)
    }


def test_runs_every_run_once_then_nothing(
    demo: Path, program: Path, tmp_path: Path
) -> None:
    out = tmp_path / "out"
    first = run_tool("run", demo, "--out", out, "--program", program, "--jobs", "2")
    assert first.returncode == 0, first.stderr
    assert "20 runs, 0 already recorded, 20 to run" in first.stderr
    rows = records(out)
    assert len(rows) == 20
    assert {r["outcome"] for r in rows} == {"ok"}
    assert {(r["instance_file"], r["config"]) for r in rows} == {
        (i, c) for i in ("inst/g1.txt", "inst/g2.txt") for c in ("ea", "tabu")
    }
    version = subprocess.run(
        [program, "--version"], capture_output=True, text=True
    ).stdout.strip()
    for r in rows:
        assert r["campaign"] == "demo" and r["project_version"] == version
        # the machine and the run's own times, beside the program's
        assert r["host"] == socket.gethostname() and r["cpu_count"] == os.cpu_count()
        assert isinstance(r["cpu_model"], str) and r["cpu_model"]
        assert r["wall_seconds"] >= r["program_wall_seconds"] > 0
        assert r["cpu_seconds"] >= r["program_cpu_seconds"] >= 0
        assert r["args"] == (
            ["--budget", "2000"]
            if r["config"] == "ea"
            else ["--method", "tabu", "--tabu-iterations", "2000"]
        )
        assert r["key"].startswith(f"{r['instance_sha256']}/{r['config']}/{r['seed']}/")
        assert (
            r["verified"] is True
            and r["settings"]["instance_file"] == r["instance_file"]
        )
        assert r["time_limit"] == 10.0 and r["seed_from_clock"] is False
        trace = (out / r["trace"]).read_text().splitlines()
        assert trace[0] == "seconds,generation,evaluations,best"
        assert int(trace[-1].split(",")[-1]) == r["value"]
    csv = (out / "runs.csv").read_text().splitlines()
    assert len(csv) == 21 and csv[0].startswith(
        "campaign,config,instance_file,seed,outcome,error,value,"
    )
    assert (out / "parallel.log").read_text().count(
        "\n"
    ) == 20  # one job log line per run
    assert (out / "campaign-file.txt").read_text() == f"{demo.resolve()}\n"
    # a progress line per finished run names its instance, configuration and seed
    progress = re.findall(
        r"^robust-mis-campaign: \[(\d+)/20\] (inst/g[12]\.txt) (ea|tabu) seed (\d): ok, value (\d+)$",
        first.stderr,
        re.MULTILINE,
    )
    assert sorted(int(p[0]) for p in progress) == list(range(1, 21))
    assert {(p[1], p[2], int(p[3]), int(p[4])) for p in progress} == {
        (r["instance_file"], r["config"], r["seed"], r["value"]) for r in rows
    }

    # the same seed gives the same value as the program alone
    one = next(r for r in rows if r["config"] == "tabu" and r["seed"] == 3)
    alone = subprocess.run(
        [
            program,
            "--method",
            "tabu",
            "--tabu-iterations",
            "2000",
            "--seed",
            "3",
            one["instance"],
        ],
        capture_output=True,
        text=True,
        check=True,
    )
    assert int(alone.stdout) == one["value"]

    before = (out / "runs.jsonl").read_bytes()
    again = run_tool("run", demo, "--out", out, "--program", program)
    assert again.returncode == 0
    assert "20 runs, 20 already recorded, 0 to run" in again.stderr
    assert "warning" not in again.stderr
    assert (out / "runs.jsonl").read_bytes() == before

    # other options under the same name: new runs, the old records kept
    demo.write_text(
        demo.read_text().replace('"--budget", "2000"', '"--budget", "3000"')
    )
    changed = run_tool("run", demo, "--out", out, "--program", program)
    assert "20 runs, 10 already recorded, 10 to run" in changed.stderr
    assert (
        "demo: 10 recorded under other settings (args), kept, not reused"
        in changed.stderr
    )
    assert (out / "runs.jsonl").read_bytes().startswith(before)
    assert len(records(out)) == 30


def our_processes(marker: Path) -> list[str]:
    """The command lines of running processes that name a path under marker."""
    found = []
    for entry in Path("/proc").iterdir():
        try:
            line = (
                (entry / "cmdline")
                .read_bytes()
                .replace(b"\0", b" ")
                .decode(errors="replace")
            )
        except OSError:
            continue
        if str(marker) in line:
            found.append(line)
    return found


@pytest.mark.parametrize(
    "stop", ["SIGKILL to the group", "SIGTERM to the tool", "SIGINT to the tool"]
)
def test_stopped_halfway_and_restarted_ends_with_exactly_the_20_records(
    demo: Path, program: Path, tmp_path: Path, stop: str
) -> None:
    out = tmp_path / "out"
    reference = tmp_path / "reference"
    assert (
        run_tool(
            "run", demo, "--out", reference, "--program", program, "--jobs", "2"
        ).returncode
        == 0
    )
    # one run at a time, so the stop lands mid-campaign; a SIGKILLed worker leaves its scratch
    # folder, so the workers make theirs under tmp_path
    marker = uuid.uuid4().hex
    env = dict(marked_env(marker), TMPDIR=str(tmp_path))
    process = subprocess.Popen(
        [TOOL, "run", demo, "--out", out, "--program", program, "--jobs", "1"],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        text=True,
        start_new_session=True,
        env=env,
    )
    try:
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            if (out / "runs.jsonl").exists() and len(
                (out / "runs.jsonl").read_bytes().splitlines()
            ) >= 8:
                break
            time.sleep(0.02)
        if stop == "SIGKILL to the group":
            os.killpg(process.pid, signal.SIGKILL)
        elif stop == "SIGTERM to the tool":
            process.send_signal(signal.SIGTERM)
        else:
            process.send_signal(signal.SIGINT)
    finally:
        _, err = process.communicate(timeout=60)
    kept = len(records(out))
    assert 8 <= kept < 20
    if stop == "SIGTERM to the tool":
        assert process.returncode == 143
        assert "stopped by SIGTERM; the finished runs are recorded" in err
    if stop == "SIGINT to the tool":
        assert process.returncode == 130
        assert "interrupted; the finished runs are recorded" in err
    if stop != "SIGKILL to the group":
        # it stopped GNU parallel, the workers and the program runs before it ended
        assert marked_processes(marker) == [] and our_processes(demo.parent) == []
        # and rewrote the table of the records
        with open(out / "runs.csv", newline="") as stream:
            assert len(list(csv.DictReader(stream))) == kept
    restart = run_tool(
        "run", demo, "--out", out, "--program", program, "--jobs", "2", env=env
    )
    assert restart.returncode == 0, restart.stderr
    assert f"{kept} already recorded, {20 - kept} to run" in restart.stderr
    assert marked_processes(marker) == []
    rows = records(out)
    assert len(rows) == 20 and len({r["key"] for r in rows}) == 20
    assert values(out) == values(reference)


SLOW = """#!/bin/sh
# The real program, except for seed 4: a run that goes on well past the test.
for a in "$@"; do case "$prev" in --seed) seed=$a;; esac; prev=$a; done
case "$seed" in
  4) sleep 1000 ;;
esac
exec {program} "$@"
"""


def test_sigkill_to_the_tool_then_a_resume_ends_its_leftovers(
    demo: Path, program: Path, tmp_path: Path
) -> None:
    slow = executable(tmp_path / "slow", SLOW.format(program=program))
    out = tmp_path / "out"
    marker = uuid.uuid4().hex
    env = dict(marked_env(marker), TMPDIR=str(tmp_path))
    process = subprocess.Popen(
        [
            TOOL,
            "run",
            demo,
            "--out",
            out,
            "--program",
            slow,
            "--jobs",
            "2",
            "--grace",
            "1000",
        ],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        start_new_session=True,
        env=env,
    )
    try:
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and not any(
            p.startswith("sleep 1000") for p in marked_processes(marker)
        ):
            time.sleep(0.05)
    finally:
        # the tool alone: GNU parallel, the workers and the runs live on
        process.kill()
        process.wait()
    leftovers = marked_processes(marker)
    assert any(p.startswith("sleep 1000") for p in leftovers) and any(
        "worker.py" in p for p in leftovers
    )
    holder = Holder.parse((out / ".lock").read_text())
    assert (
        holder is not None
        and holder.running
        and holder.pid == process.pid
        and holder.pgid == process.pid
    )

    resumed = run_tool(
        "run", demo, "--out", out, "--program", program, "--jobs", "2", env=env
    )
    assert resumed.returncode == 0, resumed.stderr
    assert (
        f"leftover process(es) of the earlier run into {out} (pid {process.pid} on "
        in resumed.stderr
    )
    assert "sleep 1000" in resumed.stderr
    assert marked_processes(marker) == []
    rows = records(out)
    assert len(rows) == 20 and len({r["key"] for r in rows}) == 20
    assert {r["outcome"] for r in rows} == {"ok"}
    after = Holder.parse((out / ".lock").read_text())
    assert after is not None and not after.running


def test_a_resume_refuses_while_the_earlier_tool_lives(tmp_path: Path) -> None:
    # a process that looks like the tool of an earlier run, alive but not holding the lock
    alive = subprocess.Popen(["sleep", "1000"])
    try:
        while not Path(f"/proc/{alive.pid}/cmdline").read_bytes().startswith(b"sleep"):
            time.sleep(0.01)  # until it has exec'd
        start = int(
            Path(f"/proc/{alive.pid}/stat").read_bytes().rsplit(b")", 1)[1].split()[19]
        )
        holder = Holder(
            socket.gethostname(),
            alive.pid,
            alive.pid,
            start,
            "sleep 1000",
            uuid.uuid4().hex,
        )
        with pytest.raises(
            RuntimeError,
            match=f"pid {alive.pid} on .* is still alive but not holding the lock: pid {alive.pid} \\(sleep 1000\\)",
        ):
            end_leftovers(tmp_path, holder, print)
        assert alive.poll() is None
        # a finished earlier run leaves nothing to look for
        holder.running = False
        end_leftovers(tmp_path, holder, print)
    finally:
        alive.kill()
        alive.wait()


FAULTY = """#!/bin/sh
# The real program, except for a few seeds: one crashes, one hangs (in a child that holds the
# output pipes), one fails, one leaves a child behind that holds them, one has a busy child.
for a in "$@"; do case "$prev" in --seed) seed=$a;; esac; prev=$a; done
case "$seed" in
  2) kill -SEGV $$ ;;
  3) sleep 1000 ;;
  4) echo "robust-mis: something went wrong" >&2; exit 1 ;;
  5) sleep 1000 & ;;
  6) /usr/bin/python3 -c "sum(range(30000000))" ;;
esac
exec {program} "$@"
"""


def test_a_run_that_crashes_hangs_or_fails_is_a_failed_record(
    demo: Path, program: Path, tmp_path: Path
) -> None:
    faulty = executable(tmp_path / "faulty", FAULTY.format(program=program))
    text = (
        demo.read_text()
        .replace('"inst/g*.txt"', '"inst/g1.txt"')
        .replace("[1, 2, 3, 4, 5]", "[1, 2, 3, 4, 5, 6]")
    )
    demo.write_text(text.replace("time_limit = 10", "time_limit = 1"))
    out = tmp_path / "out"
    marker = uuid.uuid4().hex
    result = run_tool(
        "run",
        demo,
        "--out",
        out,
        "--program",
        faulty,
        "--grace",
        "0.5",
        env=marked_env(marker),
    )
    assert result.returncode == 0, result.stderr
    assert "12 of 12 runs recorded, 6 failed" in result.stderr
    # every process of every run is gone, the `sleep 1000` of seeds 3 and 5 included
    assert marked_processes(marker) == []
    by_seed: dict[int, set] = {}
    for r in records(out):
        by_seed.setdefault(r["seed"], set()).add((r["outcome"], r["error"]))
    assert by_seed[1] == by_seed[5] == by_seed[6] == {("ok", None)}
    assert by_seed[2] == {("failed", "killed by SIGSEGV")}
    assert by_seed[3] == {("failed", "timed out: no result 2 s after the start")}
    assert by_seed[4] == {("failed", "robust-mis: something went wrong")}
    for r in records(out):
        assert (
            r["wall_seconds"] >= (2 if r["seed"] == 3 else 0) and r["cpu_seconds"] >= 0
        )
        if r["seed"] == 6:
            # the busy child's time counts: user and system time of all the run's processes
            assert r["cpu_seconds"] > r["program_cpu_seconds"] + 0.1
    # failed runs stay recorded; --retry-failed runs them again (here with the real program)
    again = run_tool("run", demo, "--out", out, "--program", program, "--retry-failed")
    assert "12 runs, 6 already recorded, 6 to run" in again.stderr
    assert {r["outcome"] for r in records(out)[-6:]} == {"ok"}
    assert (
        len(
            json.loads(
                "[" + ",".join((out / "runs.jsonl").read_text().splitlines()) + "]"
            )
        )
        == 18
    )
