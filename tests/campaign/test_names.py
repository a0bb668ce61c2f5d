"""Instance names an attacker chooses: shell syntax and quotes run as plain names, here, over ssh and with
--transfer; a control character (the newline that started a forged job line, a tab) is refused at load."""

from __future__ import annotations

import base64
import json
import shlex
import subprocess
from pathlib import Path
from typing import Iterator

import pytest

from conftest import make_instance, run_tool
from daemons import SshServer, ssh_server
from test_local_run import records

FOLDER = "x $(touch PWNED) `touch PWNED` ';touch PWNED;' \"q\" \\"
FILES = ("g 'a' $(touch PWNED).txt", 'g"b";touch PWNED&.txt')
CAMPAIGN = """name = "names"
seeds = [1]
time_limit = 10
instances = ["*/g*.txt"]
[configs.ea]
args = ["--budget", "2000"]
"""
EXECUTORS = {"local": [], "ssh": ["--ssh"], "ssh-transfer": ["--ssh", "--transfer"]}


@pytest.fixture(scope="module")
def sshd(tmp_path_factory: pytest.TempPathFactory) -> Iterator[SshServer]:
    with ssh_server(tmp_path_factory.mktemp("sshd")) as server:
        check = subprocess.run(
            [*shlex.split(server.command), server.login, "true"],
            capture_output=True,
            text=True,
        )
        assert check.returncode == 0, check.stderr
        yield server


def executor_options(executor: str, server: SshServer) -> list[str]:
    options = list(EXECUTORS[executor])
    if options:
        options[1:1] = [f"2/{server.login}", "--ssh-command", server.command]
    return options


def pwned(tmp_path: Path) -> list[Path]:
    """Files an injected command would have made: under the test's folder (the tool's working folder) or at home."""
    return [
        *tmp_path.rglob("PWNED*"),
        *tmp_path.rglob("FORGED*"),
        *Path.home().glob("PWNED*"),
        *Path.home().glob("FORGED*"),
    ]


@pytest.mark.parametrize("executor", EXECUTORS)
def test_names_with_shell_syntax_and_quotes_run_as_they_are(
    executor: str,
    sshd: SshServer,
    tmp_path: Path,
    program: Path,
    generate_instance: Path,
    build_companion: Path,
) -> None:
    folder = tmp_path / "campaign"
    for seed, name in enumerate(FILES, 1):
        make_instance(generate_instance, build_companion, folder / FOLDER / name, seed)
    campaign = folder / "names.toml"
    campaign.write_text(CAMPAIGN)
    out = tmp_path / "out"
    result = run_tool(
        "run",
        campaign,
        "--out",
        out,
        "--program",
        program,
        *executor_options(executor, sshd),
        cwd=tmp_path,
    )
    assert result.returncode == 0, result.stderr
    rows = records(out)
    assert sorted(r["instance_file"] for r in rows) == sorted(
        f"{FOLDER}/{name}" for name in FILES
    )
    for r in rows:
        path = folder / r["instance_file"]
        alone = subprocess.run(
            [program, "--budget", "2000", "--seed", "1", path],
            capture_output=True,
            text=True,
            check=True,
        )
        assert r["outcome"] == "ok" and r["value"] == int(alone.stdout)
        if executor == "ssh-transfer":
            # copied under names of letters, digits and ._+- only, the companion beside its instance
            safe = "".join(c if c.isalnum() or c in "._+-" else "_" for c in path.name)
            assert (
                r["instance"] == safe
                and r["companion"] == f"G_standard_solutions_{safe}"
            )
        else:
            assert r["instance"] == str(path)
            assert r["companion"] == str(
                path.parent / f"G_standard_solutions_{path.name}"
            )
    assert pwned(tmp_path) == []
    assert not (out / "transfer").exists() and not (out / "tasks.jsonl").exists()


def forged_task() -> str:
    """A job line of the old table: a worker task that runs `touch FORGED` (short: a name has at most 255 bytes)."""
    task = {
        "program": "sh",
        "args": ["-c", "touch FORGED"],
        "instance": "",
        "seed": 1,
        "time_limit": 1,
        "grace": 1,
        "campaign": "",
        "config": "",
        "key": "f",
        "instance_file": "",
        "project_version": "",
    }
    return base64.urlsafe_b64encode(
        json.dumps(task, separators=(",", ":")).encode()
    ).decode()


# (instances pattern, the path made, relative to the campaign's folder)
REFUSED = {
    "newline forging a job line": (
        "inst5/*/g.txt",
        f"inst5/a\n{forged_task()}\t/g.txt",
    ),
    "tab in a file name": ("inst/g*.txt", "inst/g\t1.txt"),
    "newline in a file name": ("inst/g*.txt", "inst/g\n1.txt"),
    "escape in a folder name": ("*/g.txt", "\x1b[31minst/g.txt"),
}


@pytest.mark.parametrize(
    "case, executor",
    [
        (case, executor)
        for case in REFUSED
        for executor in EXECUTORS
        if case == "newline forging a job line" or executor == "local"
    ],
)
def test_a_control_character_in_a_name_is_refused_at_load(
    case: str,
    executor: str,
    sshd: SshServer,
    tmp_path: Path,
    program: Path,
    generate_instance: Path,
    build_companion: Path,
) -> None:
    pattern, name = REFUSED[case]
    folder = tmp_path / "campaign"
    make_instance(generate_instance, build_companion, folder / "plain" / "g.txt", 1)
    make_instance(generate_instance, build_companion, folder / name, 2)
    campaign = folder / "names.toml"
    campaign.write_text(CAMPAIGN.replace('"*/g*.txt"', f'"plain/g.txt", "{pattern}"'))
    out = tmp_path / "out"
    result = run_tool(
        "run",
        campaign,
        "--out",
        out,
        "--program",
        program,
        *executor_options(executor, sshd),
        cwd=tmp_path,
    )
    assert result.returncode == 1
    assert result.stderr == (
        f"robust-mis-campaign: {campaign}: instances: {str(folder / name)!r}: a path with a control character "
        "(a newline, a tab, ...) is refused; rename it\n"
    )
    assert not out.exists() and pwned(tmp_path) == []
