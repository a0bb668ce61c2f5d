"""`run --slurm` through a real one-node Slurm cluster that the test starts on the loopback address."""

from __future__ import annotations

from pathlib import Path

import signal
import subprocess
import time

from conftest import TOOL, executable, make_instance, run_tool
from daemons import slurm_cluster
from robust_mis_campaign.run_lock import Holder
from test_local_run import records, values
from test_names import CAMPAIGN, FILES, FOLDER, pwned

SLOW = """#!/bin/sh
# The real program a second later: the job outlives the tool killed at its first record.
sleep 1
exec {program} "$@"
"""


def test_a_slurm_array_gives_the_local_values(
    demo: Path,
    program: Path,
    tmp_path: Path,
    generate_instance: Path,
    build_companion: Path,
) -> None:
    local = tmp_path / "local"
    assert (
        run_tool(
            "run", demo, "--out", local, "--program", program, "--jobs", "2"
        ).returncode
        == 0
    )
    with slurm_cluster(tmp_path / "slurm") as cluster:
        out = tmp_path / "out"
        # 20 runs in blocks of 3: 7 tasks, at most 4 at once
        result = run_tool(
            "run",
            demo,
            "--out",
            out,
            "--program",
            program,
            "--slurm",
            "--block",
            "3",
            "--throttle",
            "4",
            env=cluster.env,
            timeout=300,
        )
        assert result.returncode == 0, (
            result.stderr + (cluster.folder / "ctld.log").read_text()[-3000:]
        )
        assert ": 7 task(s) of up to 3 run(s)" in result.stderr
        assert "20/20 runs recorded, 0 task(s) left" in result.stderr
        assert len(list((out / "slurm").glob("task-*.out"))) == 7
        again = run_tool(
            "run", demo, "--out", out, "--program", program, "--slurm", env=cluster.env
        )
        assert "20 already recorded, 0 to run" in again.stderr

        # stopped while its job runs: the job is cancelled, and the next run merges what its
        # tasks recorded and runs the rest
        stopped = tmp_path / "stopped"
        command = [
            TOOL,
            "run",
            demo,
            "--out",
            stopped,
            "--program",
            program,
            "--slurm",
            "--throttle",
            "1",
        ]
        process = subprocess.Popen(
            command, env=cluster.env, stderr=subprocess.PIPE, text=True
        )
        try:
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and not any(
                f.read_bytes().endswith(b"\n")
                for f in (stopped / "incoming").glob("*.jsonl")
            ):
                time.sleep(0.05)
            process.send_signal(signal.SIGTERM)
        finally:
            _, err = process.communicate(timeout=60)
        assert process.returncode == 143, err
        queue = subprocess.run(
            ["squeue", "--noheader"], env=cluster.env, capture_output=True, text=True
        )
        assert queue.stdout.strip() == ""
        resumed = run_tool(
            "run",
            demo,
            "--out",
            stopped,
            "--program",
            program,
            "--slurm",
            env=cluster.env,
        )
        assert resumed.returncode == 0, resumed.stderr
        assert "record(s) of an earlier batch job merged" in resumed.stderr
        assert values(stopped) == values(local)

        # SIGKILL to the tool while its job runs: the job runs on, and the next run cancels it
        # (its tasks would record the same runs again) before it merges and runs the rest
        slow = executable(tmp_path / "slow", SLOW.format(program=program))
        killed = tmp_path / "killed"
        command = [
            TOOL,
            "run",
            demo,
            "--out",
            killed,
            "--program",
            slow,
            "--slurm",
            "--throttle",
            "1",
        ]
        process = subprocess.Popen(command, env=cluster.env, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and not any(
                f.read_bytes().endswith(b"\n")
                for f in (killed / "incoming").glob("*.jsonl")
            ):
                time.sleep(0.05)
        finally:
            process.kill()
            process.wait()
        holder = Holder.parse((killed / ".lock").read_text())
        assert holder is not None and holder.running and holder.slurm_job
        resumed = run_tool(
            "run",
            demo,
            "--out",
            killed,
            "--program",
            program,
            "--slurm",
            env=cluster.env,
        )
        assert resumed.returncode == 0, resumed.stderr
        assert (
            f"cancelled slurm job {holder.slurm_job} of the earlier run into {killed} (pid {process.pid} "
            in resumed.stderr
        )
        rows = records(killed)
        assert len(rows) == 20 and len({r["key"] for r in rows}) == 20
        assert values(killed) == values(local)

        # names with shell syntax and quotes run as they are
        folder = tmp_path / "names"
        for seed, name in enumerate(FILES, 1):
            make_instance(
                generate_instance, build_companion, folder / FOLDER / name, seed
            )
        (folder / "names.toml").write_text(CAMPAIGN)
        named = tmp_path / "named"
        result = run_tool(
            "run",
            folder / "names.toml",
            "--out",
            named,
            "--program",
            program,
            "--slurm",
            env=cluster.env,
            cwd=tmp_path,
        )
        assert result.returncode == 0, result.stderr
        rows = records(named)
        assert sorted(r["instance"] for r in rows) == sorted(
            str(folder / FOLDER / name) for name in FILES
        )
        assert {r["outcome"] for r in rows} == {"ok"} and pwned(tmp_path) == []
    rows = records(out)
    assert len(rows) == 20 and {r["outcome"] for r in rows} == {"ok"}
    assert values(out) == values(local)
    assert all((out / r["trace"]).is_file() for r in rows)
