"""`run --ssh` through an sshd that the test starts on a loopback port: with a shared file system,
and with the files transferred to a working folder of their own."""

from __future__ import annotations

import shlex
import subprocess
from pathlib import Path

import pytest

from conftest import run_tool
from daemons import ssh_server
from test_local_run import records, values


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
