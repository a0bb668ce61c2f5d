"""The campaign file: defaults, and every fault refused before a run starts, with the file and key named."""

from __future__ import annotations

import hashlib
from pathlib import Path

import pytest

from conftest import run_tool
from robust_mis_campaign.campaign_file import BestKnown, CampaignError, read_campaign

GOOD = """name = "t"
instances = ["a.txt"]
[configs.ea]
args = ["--budget", "10"]
"""
INSTANCE = "3 1 1\ne 0 1\n4 5 6\n"


def write(folder: Path, text: str) -> Path:
    (folder / "a.txt").write_text(INSTANCE)
    (folder / "b.txt").write_text(INSTANCE.replace("6", "7"))
    file = folder / "c.toml"
    file.write_text(text)
    return file


def test_defaults_and_paths_relative_to_the_file(tmp_path: Path) -> None:
    campaign = read_campaign(write(tmp_path, GOOD))
    assert campaign.name == "t"
    assert campaign.seeds == (1, 2, 3, 4, 5)
    assert campaign.time_limit == 60.0
    assert [c.name for c in campaign.configs] == ["ea"]
    assert campaign.configs[0].args == ("--budget", "10")
    assert campaign.configs[0].time_limit == 60.0
    assert [i.path for i in campaign.instances] == [tmp_path / "a.txt"]
    assert campaign.instances[0].companion is None
    assert campaign.best_known == {}


def test_globs_configuration_time_limits_and_best_known(tmp_path: Path) -> None:
    (tmp_path / "best.csv").write_text(
        "instance,value,proven\na.txt,6,yes\nb.txt,7,no\n"
    )
    text = """name = "t"
time_limit = 0.5
best_known = "best.csv"
instances = ["*.txt", "a.txt"]
[configs.ea]
args = ["--budget", "10"]
time_limit = 2
"""
    campaign = read_campaign(write(tmp_path, text))
    # a file matched twice is one instance
    assert [i.path.name for i in campaign.instances] == ["a.txt", "b.txt"]
    assert campaign.time_limit == 0.5
    assert campaign.configs[0].time_limit == 2.0
    values = {(b.value, b.proven) for b in campaign.best_known.values()}
    assert values == {(6, True), (7, False)}


BAD = [
    # (what is changed, the key named, words of the reason)
    ('colour = "red"\n' + GOOD, "colour", "unknown key"),
    (GOOD + "budget = 3\n", "configs.ea.budget", "unknown key"),
    (
        GOOD.replace('"a.txt"', '"missing.txt"'),
        "instances",
        "'missing.txt': no such file",
    ),
    (GOOD.replace('"a.txt"', '"z*.txt"'), "instances", "matches no file"),
    (
        GOOD.replace('"--budget", "10"', '"--method", "greedy"'),
        "configs.ea.args",
        "unknown method 'greedy'",
    ),
    (
        GOOD.replace('"--budget", "10"', '"--method=greedy"'),
        "configs.ea.args",
        "unknown method 'greedy'",
    ),
    (
        GOOD.replace('"--budget", "10"', '"--seed", "3"'),
        "configs.ea.args",
        "--seed is set by the campaign",
    ),
    (
        GOOD.replace('"--budget", "10"', '"--time-limit=3"'),
        "configs.ea.args",
        "--time-limit is set by the campaign",
    ),
    (GOOD.replace('name = "t"', ""), "name", "required"),
    ("seeds = [1, 1]\n" + GOOD, "seeds", "listed twice"),
    ("seeds = [-1]\n" + GOOD, "seeds", "integers 0..4294967295"),
    ("seeds = []\n" + GOOD, "seeds", "non-empty"),
    (
        "time_limit = -1\n" + GOOD,
        "time_limit",
        "-1 is not a number of seconds (0 or inf: no limit)",
    ),
    ("time_limit = -0.5\n" + GOOD, "time_limit", "not a number of seconds"),
    ("time_limit = nan\n" + GOOD, "time_limit", "nan is not a number of seconds"),
    ("time_limit = -inf\n" + GOOD, "time_limit", "not a number of seconds"),
    ('time_limit = "60"\n' + GOOD, "time_limit", "'60' is not a number of seconds"),
    ("time_limit = true\n" + GOOD, "time_limit", "not a number of seconds"),
    (GOOD + "time_limit = -2\n", "configs.ea.time_limit", "not a number of seconds"),
    (
        GOOD.replace('"--budget", "10"', '"--weights", "w.txt"'),
        "configs.ea.args",
        "--weights 'w.txt': no such file",
    ),
    (
        GOOD.replace('"--budget", "10"', '"--solutions=s.txt"'),
        "configs.ea.args",
        "--solutions 's.txt': no such file",
    ),
    (
        GOOD.replace('[configs.ea]\nargs = ["--budget", "10"]\n', ""),
        "configs",
        "at least one",
    ),
    ('best_known = "none.csv"\n' + GOOD, "best_known", "no such file"),
    (
        GOOD.replace('args = ["--budget", "10"]', 'args = "--budget 10"'),
        "configs.ea.args",
        "list of strings",
    ),
]


@pytest.mark.parametrize(
    "text,key,reason", BAD, ids=[f"{key}:{reason}" for _, key, reason in BAD]
)
def test_a_fault_names_the_file_and_the_key(
    tmp_path: Path, text: str, key: str, reason: str
) -> None:
    file = write(tmp_path, text)
    with pytest.raises(CampaignError) as error:
        read_campaign(file)
    assert str(error.value).startswith(f"{file}: {key}: ")
    assert reason in str(error.value)


TIME_LIMITS = [
    # (the campaign's time_limit, the seconds a run gets; 0 is no limit)
    ("0", 0.0),
    ("inf", 0.0),
    ("1e-9", 1e-9),
    ("0.3", 0.3),
    ("1000000000", 1e9),
    ("1e16", 1e16),
    ("1" + "0" * 400, 0.0),
]


@pytest.mark.parametrize(
    "given,seconds", TIME_LIMITS, ids=[g[:12] for g, _ in TIME_LIMITS]
)
def test_any_time_limit_of_zero_or_more_is_taken(
    tmp_path: Path, given: str, seconds: float
) -> None:
    campaign = read_campaign(write(tmp_path, f"time_limit = {given}\n" + GOOD))
    assert campaign.time_limit == seconds == campaign.configs[0].time_limit


def test_files_a_configuration_names_are_resolved_against_the_campaign_file(
    tmp_path: Path,
) -> None:
    (tmp_path / "w").mkdir()
    (tmp_path / "w" / "w1.txt").write_text("1 2 3\n")
    (tmp_path / "s.txt").write_text("\n")
    text = GOOD.replace(
        '"--budget", "10"',
        '"--weights", "w/w1.txt", "--solutions=s.txt", "--format", "instance"',
    )
    config = read_campaign(write(tmp_path, text)).configs[0]
    assert config.args == (
        "--weights",
        "w/w1.txt",
        "--solutions=s.txt",
        "--format",
        "instance",
    )
    assert config.program_args == (
        "--weights",
        str(tmp_path / "w" / "w1.txt"),
        f"--solutions={tmp_path / 's.txt'}",
        "--format",
        "instance",
    )
    assert (
        config.weights is not None
        and config.weights.sha256 == hashlib.sha256(b"1 2 3\n").hexdigest()
    )
    assert config.graph_format == "instance" and not config.needs_companion
    none = read_campaign(
        write(tmp_path, GOOD.replace('"--budget", "10"', '"--solutions", "none"'))
    ).configs[0]
    assert (
        none.without_companion and none.solutions is None and not none.needs_companion
    )
    exact = read_campaign(
        write(tmp_path, GOOD.replace('"--budget", "10"', '"--exact"'))
    ).configs[0]
    assert exact.method == "exact" and not exact.needs_companion


@pytest.mark.parametrize(
    "content,where",
    [
        (
            b'# caf\xc3\xa9\nname = "t\xe9"\n',
            ":2: not UTF-8 text (byte 18 of the file)",
        ),
        (b"\xff\xfe", ":1: not UTF-8 text (byte 1 of the file)"),
    ],
    ids=["latin-1", "utf-16 mark"],
)
def test_a_campaign_file_that_is_not_utf8_is_refused(
    tmp_path: Path, content: bytes, where: str
) -> None:
    file = tmp_path / "c.toml"
    file.write_bytes(content)
    with pytest.raises(CampaignError) as error:
        read_campaign(file)
    assert str(error.value) == f"{file}{where}"


SUITE_TABLE = (
    "name,n,m,k,sha256,best_known,best_bound,proven,method,seconds\n"
    f"a,3,1,1,{hashlib.sha256(INSTANCE.encode()).hexdigest()},9,9,yes,exact,0.00\n"
    f"zz,3,1,1,{'0' * 64},5,8,no,tabu,1.2\n"
)


def test_the_benchmark_suites_table_is_a_best_known_table(tmp_path: Path) -> None:
    (tmp_path / "known.csv").write_text(SUITE_TABLE)
    campaign = read_campaign(write(tmp_path, 'best_known = "known.csv"\n' + GOOD))
    assert campaign.best_known[campaign.instances[0].sha256] == BestKnown(9, True)
    assert campaign.best_known["0" * 64] == BestKnown(5, False)


@pytest.mark.parametrize(
    "table,where",
    [
        ("instance,value\na.txt,6\n", ":1: missing column(s) proven"),
        (
            "name,n\na,3\n",
            ":1: missing column(s) instance (or sha256), value (or best_known), proven",
        ),
        ("instance,value,proven\na.txt,6\n", ":2: 2 field(s), the header has 3"),
        ("instance,value,proven\na.txt,6,yes,4\n", ":2: 4 field(s), the header has 3"),
        (
            "sha256,value,proven\nabc,6,yes\n",
            ":2: sha256 'abc' is not 64 hexadecimal digits",
        ),
        (
            SUITE_TABLE.replace(",9,9,", ",nine,9,"),
            ":2: best_known 'nine' is not an integer",
        ),
        ("instance,value,proven\na.txt,six,yes\n", ":2: value 'six' is not an integer"),
        (
            "instance,value,proven\na.txt,6,maybe\n",
            ":2: proven 'maybe' is not yes or no",
        ),
        (
            "instance,value,proven\na.txt,6,yes\nq.txt,1,no\n",
            ":3: instance 'q.txt': no such file",
        ),
    ],
    ids=[
        "no proven",
        "other columns",
        "short row",
        "long row",
        "bad sha256",
        "suite's value",
        "bad value",
        "bad proven",
        "no file",
    ],
)
def test_a_bad_best_known_table_names_its_line(
    tmp_path: Path, table: str, where: str
) -> None:
    (tmp_path / "best.csv").write_text(table)
    with pytest.raises(CampaignError) as error:
        read_campaign(write(tmp_path, 'best_known = "best.csv"\n' + GOOD))
    assert str(error.value) == f"{tmp_path / 'best.csv'}{where}"


def test_a_best_known_table_that_is_not_utf8_is_refused(tmp_path: Path) -> None:
    (tmp_path / "best.csv").write_bytes(b"instance,value,proven\na.txt,6,s\xed\n")
    with pytest.raises(CampaignError) as error:
        read_campaign(write(tmp_path, 'best_known = "best.csv"\n' + GOOD))
    assert (
        str(error.value)
        == f"{tmp_path / 'best.csv'}:2: not UTF-8 text (byte 32 of the file)"
    )


def test_toml_syntax_error_names_the_file(tmp_path: Path) -> None:
    file = write(tmp_path, GOOD + "[configs.ea\n")
    with pytest.raises(CampaignError, match=f"^{file}: "):
        read_campaign(file)


@pytest.mark.parametrize(
    "args,reason",
    [
        (
            '["--method", "tabu", "--budget", "10"]',
            "--budget: not used with --method tabu",
        ),
        ('["--budgett", "10"]', "--budgett"),
    ],
)
def test_options_the_program_refuses_stop_the_campaign_before_a_run(
    tmp_path: Path, program: Path, args: str, reason: str
) -> None:
    file = write(tmp_path, GOOD.replace('["--budget", "10"]', args))
    out = tmp_path / "out"
    result = run_tool("run", file, "--out", out, "--program", program)
    assert result.returncode == 1
    assert result.stderr.startswith(f"robust-mis-campaign: {file}: configs.ea.args: ")
    assert reason in result.stderr
    assert not out.exists()


def test_the_tool_refuses_a_bad_file_before_a_run(
    tmp_path: Path, program: Path
) -> None:
    file = write(tmp_path, GOOD.replace('"a.txt"', '"missing.txt"'))
    out = tmp_path / "out"
    result = run_tool("run", file, "--out", out, "--program", program)
    assert result.returncode == 1
    assert (
        result.stderr
        == f"robust-mis-campaign: {file}: instances: 'missing.txt': no such file ({tmp_path}/missing.txt)\n"
    )
    assert not out.exists()


@pytest.mark.parametrize(
    "options,message",
    [
        (["--transfer"], "--transfer: only with --ssh"),
        (["--slurm", "--jobs", "2"], "--jobs: only with --local"),
        (["--block", "3"], "--block: only with --slurm"),
        (["--ssh", "host", "--throttle", "2"], "--throttle: only with --slurm"),
        (["--jobs", "0"], "--jobs: must be at least 1"),
        (["--slurm", "--block", "0"], "--block: must be at least 1"),
    ],
)
def test_an_option_of_another_executor_is_refused(
    tmp_path: Path, program: Path, options: list[str], message: str
) -> None:
    out = tmp_path / "out"
    result = run_tool(
        "run", write(tmp_path, GOOD), "--out", out, "--program", program, *options
    )
    assert result.returncode == 1
    assert result.stderr == f"robust-mis-campaign: {message}\n"
    assert not out.exists()
