"""`run --ssh` through an sshd that the test starts on a loopback port: with a shared file system,
and with the files transferred to a working folder of their own."""

from __future__ import annotations

import shlex
import subprocess
import time
from pathlib import Path

import pytest

from conftest import TOOL, executable, run_tool
from daemons import ssh_server
from test_local_run import our_processes, records, values


@pytest.mark.parametrize("transfer", [False, True], ids=["shared", "transfer"])
def test_ssh_gives_the_local_values(
    demo: Path, program: Path, tmp_path: Path, transfer: bool
) -> None:
    runs = 20
    if transfer:
        # each job copies four files both ways: a smaller campaign (2 instances x 1 seed x 2 configurations)
        demo.write_text(demo.read_text().replace("[1, 2, 3, 4, 5]", "[3]"))
        runs = 4
    local = tmp_path / "local"
    assert (
        run_tool(
            "run", demo, "--out", local, "--program", program, "--jobs", "2"
        ).returncode
        == 0
    )
    with ssh_server(tmp_path / "sshd") as server:
        check = subprocess.run(
            [*shlex.split(server.command), server.login, "true"],
            capture_output=True,
            text=True,
        )
        assert check.returncode == 0, check.stderr
        out = tmp_path / "out"
        options = ["--transfer"] if transfer else []
        result = run_tool(
            "run",
            demo,
            "--out",
            out,
            "--program",
            program,
            "--ssh",
            f"2/{server.login}",
            "--ssh-command",
            server.command,
            *options,
        )
        assert result.returncode == 0, result.stderr
    rows = records(out)
    assert len(rows) == runs and {r["outcome"] for r in rows} == {"ok"}
    assert values(out) == values(local)
    if transfer:
        # the runs read the copies, by relative paths in their remote working folders
        assert {r["instance"] for r in rows} == {"g1.txt", "g2.txt"}
        assert {r["companion"] for r in rows} == {
            "G_standard_solutions_g1.txt",
            "G_standard_solutions_g2.txt",
        }
    else:
        assert {Path(r["instance"]).parent for r in rows} == {demo.parent / "inst"}


SLOW = """#!/bin/sh
# The real program, except for seed 2: a run that goes on well past the test.
for a in "$@"; do case "$prev" in --seed) seed=$a;; esac; prev=$a; done
case "$seed" in
  2) sleep 1000.4242 ;;
esac
exec {program} "$@"
"""


def test_sigkill_to_the_tool_then_a_resume_ends_the_hosts_runs(
    demo: Path, program: Path, tmp_path: Path
) -> None:
    slow = executable(tmp_path / "slow", SLOW.format(program=program))
    demo.write_text(
        demo.read_text()
        .replace("[1, 2, 3, 4, 5]", "[1, 2, 3]")
        .replace('"inst/g*.txt"', '"inst/g1.txt"')
    )
    out = tmp_path / "out"

    def remote_runs() -> list[str]:
        return [
            p
            for p in our_processes(slow) + our_processes(Path("sleep 1000.4242"))
            if "sshd" not in p
        ]

    with ssh_server(tmp_path / "sshd") as server:
        ssh = ["--ssh", f"2/{server.login}", "--ssh-command", server.command]
        process = subprocess.Popen(
            [
                TOOL,
                "run",
                demo,
                "--out",
                out,
                "--program",
                slow,
                *ssh,
                "--grace",
                "1000",
            ],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        try:
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and not any(
                p.startswith("sleep 1000.4242") for p in remote_runs()
            ):
                time.sleep(0.05)
        finally:
            process.kill()
            process.wait()
        assert remote_runs() != []
        resumed = run_tool("run", demo, "--out", out, "--program", program, *ssh)
        assert resumed.returncode == 0, resumed.stderr
        assert "leftover process(es) of the earlier run" in resumed.stderr
        # the host's wrapper ended the run when its ssh connection went
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and remote_runs():
            time.sleep(0.1)
        assert remote_runs() == []
    rows = records(out)
    assert (
        len(rows) == 6
        and len({r["key"] for r in rows}) == 6
        and {r["outcome"] for r in rows} == {"ok"}
    )
