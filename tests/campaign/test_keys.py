"""Keys that change when the result would, every record verified before it is stored, and errors a user
can act on: on the real program, GNU parallel and check-solution."""

from __future__ import annotations

import hashlib
import json
import shutil
import subprocess
from pathlib import Path

import pytest

from conftest import REPO, executable, make_instance, run_tool

CAMPAIGN = """name = "keys"
seeds = [1, 2]
time_limit = 10
instances = ["inst/g1.txt"]
[configs.ea]
args = ["--budget", "300"]
"""


def records(out: Path) -> list[dict]:
    return [json.loads(line) for line in (out / "runs.jsonl").read_text().splitlines()]


@pytest.fixture
def small(tmp_path: Path, generate_instance: Path, build_companion: Path) -> Path:
    """A campaign of one generated instance (with its companion), one configuration and two seeds."""
    folder = tmp_path / "campaign"
    make_instance(generate_instance, build_companion, folder / "inst" / "g1.txt", 1)
    file = folder / "keys.toml"
    file.write_text(CAMPAIGN)
    return file


def weights_file(path: Path, base: int) -> None:
    path.write_text(
        "\n".join(
            " ".join(str(base + (v * 7 + s) % 13) for v in range(40)) for s in range(2)
        )
        + "\n"
    )


def change_companion(instance: Path) -> None:
    # the last scenario's list emptied, as build-companion writes it when stopped: other content, still valid
    companion = instance.parent / f"G_standard_solutions_{instance.name}"
    lines = companion.read_text().splitlines()
    companion.write_text("\n".join(lines[:-1] + [f"{len(lines) - 1},,0"]) + "\n")


CHANGES = [
    # (what changes, the setting named in the message)
    ("time_limit", "time_limit"),
    ("budget", "args"),
    (
        "instance content",
        "companion_sha256, instance_sha256",
    ),  # a new instance, and its new companion
    ("companion content", "companion_sha256"),
]


@pytest.mark.parametrize("change,setting", CHANGES, ids=[c for c, _ in CHANGES])
def test_a_changed_setting_makes_new_runs_and_keeps_the_old_records_out_of_the_report(
    small: Path,
    program: Path,
    generate_instance: Path,
    build_companion: Path,
    tmp_path: Path,
    change: str,
    setting: str,
) -> None:
    out = tmp_path / "out"
    first = run_tool("run", small, "--out", out, "--program", program)
    assert first.returncode == 0, first.stderr
    instance = small.parent / "inst" / "g1.txt"
    if change == "time_limit":
        small.write_text(CAMPAIGN.replace("time_limit = 10", "time_limit = 7"))
    elif change == "budget":
        small.write_text(CAMPAIGN.replace('"300"', '"400"'))
    elif change == "instance content":
        make_instance(generate_instance, build_companion, instance, 2)
    else:
        change_companion(instance)
    again = run_tool("run", small, "--out", out, "--program", program)
    assert again.returncode == 0, again.stderr
    assert "2 runs, 0 already recorded, 2 to run" in again.stderr
    assert (
        f"keys: 2 recorded under other settings ({setting}), kept, not reused"
        in again.stderr
    )
    rows = records(out)
    assert len(rows) == 4 and len({r["key"] for r in rows}) == 4
    assert all(r["outcome"] == "ok" and r["verified"] for r in rows)

    report = run_tool("report", out)
    assert report.returncode == 0, report.stderr
    text = (out / "report.md").read_text()
    assert (
        "2 record(s) of other settings" in text and "| inst/g1.txt | ea | 2 |" in text
    )
    assert "[settings" not in text
    every = run_tool("report", out, "--all-records")
    assert every.returncode == 0, every.stderr
    text = (out / "report.md").read_text()
    assert (
        "| inst/g1.txt | ea | 2 |" in text and "| inst/g1.txt | ea [settings " in text
    )

    # the same settings again: nothing to run
    same = run_tool("run", small, "--out", out, "--program", program)
    assert "2 runs, 2 already recorded, 0 to run" in same.stderr


def test_two_weights_files_on_one_graph_and_two_identical_instance_files_keep_their_own_runs(
    small: Path, program: Path, tmp_path: Path
) -> None:
    folder = small.parent
    weights_file(folder / "w1.txt", 1)
    weights_file(folder / "w2.txt", 30)
    shutil.copy(folder / "inst" / "g1.txt", folder / "inst" / "g1-copy.txt")
    shutil.copy(
        folder / "inst" / "G_standard_solutions_g1.txt",
        folder / "inst" / "G_standard_solutions_g1-copy.txt",
    )
    small.write_text(
        CAMPAIGN.replace('["inst/g1.txt"]', '["inst/g1.txt", "inst/g1-copy.txt"]')
        + '[configs.w1]\nargs = ["--method", "tabu", "--solutions", "none", "--weights", "w1.txt"]\n'
        + '[configs.w2]\nargs = ["--method", "tabu", "--solutions", "none", "--weights=w2.txt"]\n'
    )
    out = tmp_path / "out"
    result = run_tool("run", small, "--out", out, "--program", program)
    assert result.returncode == 0, result.stderr
    assert (
        f"warning: {folder / 'inst' / 'g1-copy.txt'} has the same content as {folder / 'inst' / 'g1.txt'}"
        in result.stderr
    )
    assert "keys: 12 of 12 runs recorded, 0 failed" in result.stderr
    rows = records(out)
    assert len({r["key"] for r in rows}) == 12
    assert all(r["outcome"] == "ok" and r["verified"] for r in rows)
    for name in ("w1", "w2"):
        mine = [r for r in rows if r["config"] == name]
        digest = hashlib.sha256((folder / f"{name}.txt").read_bytes()).hexdigest()
        assert {(r["weights_file"], r["weights_sha256"], r["k"]) for r in mine} == {
            (str(folder / f"{name}.txt"), digest, 2)
        }
    assert {r["instance_file"] for r in rows} == {"inst/g1.txt", "inst/g1-copy.txt"}


FORGERIES = [
    # (what the wrapper does to the program's record, the reason stored)
    (
        "record = {'value': 99999999}",
        "not verified: the record has no integer value, vertex list and scenario weights",
    ),
    (
        "record['vertices'] = list(range(record['n']))",
        "not verified: vertices 0 and ",
    ),
    (
        "record['value'] += 1",
        "not verified: the file claims the value ",
    ),
    (
        "record['scenario_weights'][0] += 1",
        "not verified: the scenario weights are ",
    ),
    (
        "record['instance_sha256'] = '0' * 64",
        "not verified: the record's instance_sha256 is not that of inst/g1.txt",
    ),
    ("record['vertices'] = [10**6]", "not verified: vertex 1000000 is outside 0..39"),
]
FORGER = """#!/usr/bin/python3
import json, os, subprocess, sys
if "--trace" not in sys.argv:  # --version and the pre-flight check
    os.execv({program!r}, [{program!r}, *sys.argv[1:]])
out = subprocess.run([{program!r}, *sys.argv[1:]], capture_output=True, text=True, check=True).stdout
record = json.loads(out)
{change}
print(json.dumps(record))
"""


@pytest.mark.parametrize(
    "change,reason",
    FORGERIES,
    ids=["value only", "dependent set", "value", "weights", "instance", "vertex"],
)
def test_a_record_that_does_not_verify_is_a_failed_run_with_the_reason(
    small: Path, program: Path, tmp_path: Path, change: str, reason: str
) -> None:
    forger = executable(
        tmp_path / "forger", FORGER.format(program=str(program), change=change)
    )
    out = tmp_path / "out"
    result = run_tool("run", small, "--out", out, "--program", forger)
    assert result.returncode == 0, result.stderr
    assert "2 of 2 runs recorded, 2 failed" in result.stderr
    for row in records(out):
        assert row["outcome"] == "failed" and row["verified"] is False
        assert row["error"].startswith(reason), row["error"]


LIMITS = [
    # (time_limit in the campaign file, --grace, the program's --time-limit, the record's time_limit)
    ("1e-9", "10", "0.000000001", 1e-9),
    ("0", "10", "0.0", None),
    # the program runs a limit of 10^9 s or more as none, and records it as none
    ("1e16", "10", "10000000000000000", None),
    ("1000000000", "inf", "1000000000.0", None),
    ("inf", "inf", "0.0", None),
]
ECHO = """#!/bin/sh
# the time limit of each run (not of the pre-flight check, which writes no trace)
case "$*" in *--trace*)
  for a in "$@"; do case "$prev" in --time-limit) echo "$a" >> {log};; esac; prev=$a; done;;
esac
exec {program} "$@"
"""


@pytest.mark.parametrize(
    "limit,grace,given,recorded",
    LIMITS,
    ids=[f"{limit} grace {grace}" for limit, grace, _, _ in LIMITS],
)
def test_any_time_limit_runs_written_without_an_exponent(
    small: Path,
    program: Path,
    tmp_path: Path,
    limit: str,
    grace: str,
    given: str,
    recorded: float | None,
) -> None:
    log = tmp_path / "limits.txt"
    echo = executable(tmp_path / "echo", ECHO.format(log=log, program=program))
    small.write_text(CAMPAIGN.replace("time_limit = 10", f"time_limit = {limit}"))
    out = tmp_path / "out"
    result = run_tool("run", small, "--out", out, "--program", echo, "--grace", grace)
    assert result.returncode == 0, result.stderr
    assert "2 of 2 runs recorded, 0 failed" in result.stderr
    assert log.read_text().split() == [given, given]
    assert {r["time_limit"] for r in records(out)} == {recorded}


NOISY = """#!/bin/sh
case "$1" in --version) echo "robust-mis 1.0.0"; exit 0;; esac
echo "robust-mis: inst.txt: the first line says what is wrong" >&2
echo "robust-mis: and this one how to fix it" >&2
head -c {size} /dev/zero | tr '\\0' x >&2
exit 1
"""


@pytest.mark.parametrize(
    "size,kept", [(10, None), (200000, 65536)], ids=["short", "long"]
)
def test_a_failed_run_keeps_its_standard_error_and_the_first_line_as_the_reason(
    small: Path, tmp_path: Path, size: int, kept: int | None
) -> None:
    noisy = executable(tmp_path / "noisy", NOISY.format(size=size))
    out = tmp_path / "out"
    result = run_tool("run", small, "--out", out, "--program", noisy)
    assert result.returncode == 0, result.stderr
    for row in records(out):
        assert row["error"] == "robust-mis: inst.txt: the first line says what is wrong"
        assert row["stderr"].startswith(
            "robust-mis: inst.txt: the first line says what is wrong\nrobust-mis: and this one how to fix it\n"
        )
        if kept is None:
            assert row["stderr"].endswith("x" * size)
        else:
            whole = (
                len(row["stderr"].split("\n", 2)[0])
                + len("robust-mis: and this one how to fix it")
                + 2
                + size
            )
            assert (
                row["stderr"]
                == row["stderr"][:kept] + f"\n[{whole - kept} more bytes cut]\n"
            )


def test_the_benchmark_suite_runs_as_a_campaign(program: Path, tmp_path: Path) -> None:
    # the suite's campaign file, with one seed and a short time limit
    suite = REPO / "bench" / "suite"
    text = (suite / "campaign.toml").read_text()
    text = text.replace("seeds = [1, 2, 3]", "seeds = [1]").replace(
        "time_limit = 2\n", "time_limit = 0.2\n"
    )
    text = text.replace('"instances/*.txt"', f'"{suite}/instances/*.txt"').replace(
        '"known.csv"', f'"{suite}/known.csv"'
    )
    file = tmp_path / "suite.toml"
    file.write_text(text)
    out = tmp_path / "out"
    result = run_tool("run", file, "--out", out, "--program", program)
    assert result.returncode == 0, result.stderr
    assert "suite: 36 of 36 runs recorded, 0 failed" in result.stderr
    report = run_tool("report", out)
    assert report.returncode == 0, report.stderr
    md = (out / "report.md").read_text()
    # every instance's reference is the table's proven value, which the exact runs reach
    assert md.count("(proven)") == 9
    known = {
        row.split(",")[4]: int(row.split(",")[5])
        for row in (suite / "known.csv").read_text().splitlines()[1:]
    }
    for row in records(out):
        if row["config"] == "exact":
            assert (
                row["status"] == "optimal"
                and row["value"] == known[row["instance_sha256"]]
            )


def test_errors_a_user_can_act_on(small: Path, program: Path, tmp_path: Path) -> None:
    out = tmp_path / "out"
    cases = []
    # --out naming a file, or a folder under a file
    (tmp_path / "file").write_text("")
    cases.append(
        (
            ["--out", tmp_path / "file"],
            f"{tmp_path / 'file'}: --out: not a folder (name a folder for the records)",
        )
    )
    cases.append(
        (
            ["--out", tmp_path / "file" / "sub"],
            f"{tmp_path / 'file' / 'sub'}: --out: cannot make the folder: Not a directory",
        )
    )
    # a --program that is not executable
    (tmp_path / "plain").write_text("#!/bin/sh\n")
    cases.append(
        (
            ["--out", out, "--program", tmp_path / "plain"],
            f"{tmp_path / 'plain'}: not executable (chmod +x it, or name another with --program)",
        )
    )
    for options, message in cases:
        result = run_tool(
            "run",
            small,
            *(["--program", program] if "--program" not in options else []),
            *options,
        )
        assert (result.returncode, result.stderr) == (
            1,
            f"robust-mis-campaign: {message}\n",
        )
    assert not out.exists()
    # --ssh --transfer copies an instance and its companion only
    weights_file(small.parent / "w1.txt", 1)
    small.write_text(
        CAMPAIGN.replace(
            '"--budget", "300"', '"--budget", "300", "--weights", "w1.txt"'
        )
    )
    result = run_tool(
        "run",
        small,
        "--out",
        out,
        "--program",
        program,
        "--ssh",
        "nohost",
        "--transfer",
    )
    assert (result.returncode, result.stderr) == (
        1,
        f"robust-mis-campaign: {small}: configs.ea.args: --ssh --transfer copies only the instance and its companion; "
        "a --weights or --solutions file needs a shared file system (--ssh without --transfer)\n",
    )
    assert not out.exists()


def test_the_preflight_check_refuses_a_configuration_that_needs_a_missing_companion(
    small: Path, program: Path, generate_instance: Path, tmp_path: Path
) -> None:
    inst = small.parent / "inst"
    long_name = (
        "l" * 240 + ".txt"
    )  # G_standard_solutions_ and this: more than a file name may hold
    for name in ("bare.txt", long_name):
        subprocess.run(
            [
                generate_instance,
                "--vertices",
                "20",
                "--edges",
                "30",
                "--scenarios",
                "2",
                "--seed",
                "3",
                "--output",
                inst / name,
            ],
            check=True,
        )
    for name, message in (
        (
            "bare.txt",
            f"configs.ea: inst/bare.txt has no companion file G_standard_solutions_bare.txt "
            f'(add "--solutions", "none" to its args to run without one, or build it: build-companion {inst / "bare.txt"} '
            f"--output {inst / 'G_standard_solutions_bare.txt'})",
        ),
        (
            long_name,
            f"configs.ea: inst/{long_name}: its companion file's name, G_standard_solutions_ and the instance's, is too long "
            'for the file system (add "--solutions", "none" to its args to run without one, '
            'or name one with "--solutions", "FILE")',
        ),
    ):
        small.write_text(CAMPAIGN.replace('"inst/g1.txt"', f'"inst/{name}"'))
        out = tmp_path / f"out-{len(name)}"
        result = run_tool("run", small, "--out", out, "--program", program)
        assert (result.returncode, result.stderr) == (
            1,
            f"robust-mis-campaign: {small}: {message}\n",
        )
        assert not out.exists()
        small.write_text(
            CAMPAIGN.replace('"inst/g1.txt"', f'"inst/{name}"').replace(
                '"--budget", "300"', '"--budget", "300", "--solutions", "none"'
            )
        )
        fixed = run_tool("run", small, "--out", out, "--program", program)
        assert fixed.returncode == 0 and "0 failed" in fixed.stderr, fixed.stderr
