"""`run --local` on the real program: the 20 runs, a second run with nothing to do, a kill and a restart,
and runs that crash, hang or fail becoming failed records."""

from __future__ import annotations

import json
import os
import signal
import subprocess
import time
from pathlib import Path

import pytest

from conftest import TOOL, run_tool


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
        assert r["campaign"] == "demo" and r["project_version"] == version and r["host"]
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


@pytest.mark.parametrize("stop", ["SIGKILL to the group", "SIGTERM to the tool"])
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
    process = subprocess.Popen(
        [TOOL, "run", demo, "--out", out, "--program", program, "--jobs", "1"],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        text=True,
        start_new_session=True,
        env=dict(os.environ, TMPDIR=str(tmp_path)),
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
        else:
            process.send_signal(signal.SIGTERM)
    finally:
        _, err = process.communicate(timeout=60)
    if stop == "SIGTERM to the tool":
        assert process.returncode == 143
        assert "stopped by SIGTERM; the finished runs are recorded" in err
        # it stopped GNU parallel, the workers and the program runs before it ended
        assert our_processes(demo.parent) == []
    kept = len(records(out))
    assert 8 <= kept < 20
    restart = run_tool("run", demo, "--out", out, "--program", program, "--jobs", "2")
    assert restart.returncode == 0, restart.stderr
    assert f"{kept} already recorded, {20 - kept} to run" in restart.stderr
    rows = records(out)
    assert len(rows) == 20 and len({r["key"] for r in rows}) == 20
    assert values(out) == values(reference)


FAULTY = """#!/bin/sh
# The real program, except for a few seeds: one crashes, one hangs, one fails.
for a in "$@"; do case "$prev" in --seed) seed=$a;; esac; prev=$a; done
case "$seed" in
  2) kill -SEGV $$ ;;
  3) exec sleep 60 ;;
  4) echo "robust-mis: something went wrong" >&2; exit 1 ;;
esac
exec {program} "$@"
"""


def test_a_run_that_crashes_hangs_or_fails_is_a_failed_record(
    demo: Path, program: Path, tmp_path: Path
) -> None:
    faulty = tmp_path / "faulty"
    faulty.write_text(FAULTY.format(program=program))
    faulty.chmod(0o755)
    text = (
        demo.read_text()
        .replace('"inst/g*.txt"', '"inst/g1.txt"')
        .replace("[1, 2, 3, 4, 5]", "[1, 2, 3, 4]")
    )
    demo.write_text(text.replace("time_limit = 10", "time_limit = 1"))
    out = tmp_path / "out"
    result = run_tool("run", demo, "--out", out, "--program", faulty, "--grace", "0.5")
    assert result.returncode == 0, result.stderr
    assert "8 of 8 runs recorded, 6 failed" in result.stderr
    by_seed = {}
    for r in records(out):
        by_seed.setdefault(r["seed"], set()).add((r["outcome"], r["error"]))
    assert by_seed[1] == {("ok", None)}
    assert by_seed[2] == {("failed", "killed by SIGSEGV")}
    assert by_seed[3] == {("failed", "timed out: no result 2 s after the start")}
    assert by_seed[4] == {("failed", "robust-mis: something went wrong")}
    # failed runs stay recorded; --retry-failed runs them again (here with the real program)
    again = run_tool("run", demo, "--out", out, "--program", program, "--retry-failed")
    assert "8 runs, 2 already recorded, 6 to run" in again.stderr
    assert {r["outcome"] for r in records(out)[-6:]} == {"ok"}
    assert (
        len(
            json.loads(
                "[" + ",".join((out / "runs.jsonl").read_text().splitlines()) + "]"
            )
        )
        == 14
    )
