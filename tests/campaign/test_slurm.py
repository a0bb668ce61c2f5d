"""`run --slurm` through a real one-node Slurm cluster that the test starts on the loopback address."""

from __future__ import annotations

from pathlib import Path

import signal
import subprocess
import time

from conftest import TOOL, run_tool
from daemons import slurm_cluster
from test_local_run import records, values


def test_a_slurm_array_gives_the_local_values(
    demo: Path, program: Path, tmp_path: Path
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
    rows = records(out)
    assert len(rows) == 20 and {r["outcome"] for r in rows} == {"ok"}
    assert values(out) == values(local)
    assert all((out / r["trace"]).is_file() for r in rows)
