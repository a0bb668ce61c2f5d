"""`report DIR` over the hand-made records: its tables, its plots, its note on mixed versions, and the
page as headless Chromium renders it."""

from __future__ import annotations

import hashlib
import json
import re
import shutil
import subprocess
from pathlib import Path

import matplotlib.image
import numpy as np
import pytest

from conftest import run_tool
from records_fixture import SHA_A, fixture_records, record
from robust_mis_campaign.campaign_file import read_campaign
from robust_mis_campaign.runs import expand_runs

PLOTS = [
    "performance_profile.png",
    "values_boxplot.png",
    "time_to_target-A.png",
    "convergence-A.png",
    "time_to_target-B.png",
    "convergence-B.png",
]


def write_records(folder: Path, records: list[dict]) -> Path:
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "traces").mkdir(exist_ok=True)
    for r in records:
        if r["outcome"] == "ok":
            # a trace that improves twice and ends at the run's value
            name = f"traces/{r['key'].replace('/', '-')}.csv"
            v, t = r["value"], r["best_seconds"]
            (folder / name).write_text(
                f"seconds,generation,evaluations,best\n0.0,0,3,{v - 2}\n{t / 2},5,9,{v - 1}\n{t},9,14,{v}\n{t + 0.1},20,30,{v}\n"
            )
            r["trace"] = name
    (folder / "runs.jsonl").write_text("".join(json.dumps(r) + "\n" for r in records))
    return folder


@pytest.fixture(scope="module")
def reported(tmp_path_factory: pytest.TempPathFactory) -> Path:
    """The report of the fixture, written once for the tests that only read it."""
    out = write_records(tmp_path_factory.mktemp("reported") / "out", fixture_records())
    result = run_tool("report", out)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    return out


def test_tables_in_the_markdown_report(reported: Path) -> None:
    md = (reported / "report.md").read_text()
    assert "References: A: 15 (best found); B: 24 (best found)." in md
    assert (
        "| A | x | 5 | 0 | 12 | 10.8 | 1.30384 | 11 | 9 | 15 | 20.00 | 28.00 | 0.00 | 0.3 |"
        in md
    )
    assert (
        "| A | y | 5 | 1 | 15 | 13 | 2.16025 | 13.5 | 10 | 15 | 0.00 | 13.33 | 20.00 | 2.5 |"
        in md
    )
    assert "| A | x | y | 4 | 0 | 3 | 1 | 0 | 0.1088 | 0.125 |" in md
    assert "| B | x | y | 5 | 5 | 0 | 0 | 0 | 0.0625 | 0.125 |" in md
    assert "runs: 20 (1 failed), on here" in md
    assert "Warning" not in md
    for plot in PLOTS:
        assert f"](plots/{plot})" in md


def test_plots_are_written_and_not_blank(reported: Path) -> None:
    for plot in PLOTS:
        image = matplotlib.image.imread(reported / "plots" / plot)
        assert image.shape[0] > 100 and image.shape[1] > 100
        # more than a background: many distinct colours
        assert len(np.unique(image.reshape(-1, image.shape[2]), axis=0)) > 20, plot


def test_records_of_different_versions_are_named(tmp_path: Path) -> None:
    records = fixture_records()
    records.append(
        record(
            "A",
            SHA_A,
            "x",
            6,
            12,
            0.2,
            project_version="robust-mis 1.1.0",
            project_commit="beef",
        )
    )
    out = write_records(tmp_path / "out", records)
    result = run_tool("report", out)
    assert result.returncode == 0
    note = "The records come from 2 different program versions: robust-mis 1.0.0 (commit c0ffee); robust-mis 1.1.0 (commit beef)."
    assert note in result.stderr
    assert note in (out / "report.md").read_text()
    assert note in (out / "report.html").read_text()


def test_a_folder_without_records_is_refused(tmp_path: Path) -> None:
    result = run_tool("report", tmp_path)
    assert result.returncode == 1
    assert (
        result.stderr
        == f"robust-mis-campaign: {tmp_path / 'runs.jsonl'}: no run records\n"
    )


CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--hide-scrollbars",
]


def chromium(profile: Path, *args: str) -> subprocess.CompletedProcess[str]:
    browser = shutil.which("chromium")
    assert browser is not None, "chromium is not installed (make test installs it)"
    return subprocess.run(
        [browser, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", *args],
        capture_output=True,
        text=True,
        timeout=120,
    )


def test_the_page_renders_its_tables_and_plots_in_chromium(
    reported: Path, tmp_path: Path
) -> None:
    page = (reported / "report.html").resolve().as_uri()
    dom = chromium(tmp_path / "profile", "--dump-dom", page)
    assert dom.returncode == 0, dom.stderr
    # the DOM the browser built from the page: both tables with their rows, every plot as SVG
    assert len(re.findall(r"<table>", dom.stdout)) == 2
    assert len(re.findall(r"<tr>", dom.stdout)) == (1 + 4) + (1 + 2)
    assert len(re.findall(r"<svg\b", dom.stdout)) == len(PLOTS)
    assert "<title>Campaign report: fixture</title>" in dom.stdout

    shot = tmp_path / "page.png"
    done = chromium(
        tmp_path / "profile", f"--screenshot={shot}", "--window-size=1200,3000", page
    )
    assert done.returncode == 0, done.stderr
    image = matplotlib.image.imread(shot)
    assert image.shape[:2] == (3000, 1200)
    # the plots' lines and fills give far more colours than text on a white page
    assert len(np.unique(image[:, :, :3].reshape(-1, 3), axis=0)) > 200


def test_best_known_values_of_the_campaign_run_into_the_folder(tmp_path: Path) -> None:
    instance = tmp_path / "a.txt"
    instance.write_text("2 1 1\ne 0 1\n5 6\n")
    sha = hashlib.sha256(instance.read_bytes()).hexdigest()
    (tmp_path / "best.csv").write_text("instance,value,proven\na.txt,11,yes\n")
    campaign = tmp_path / "c.toml"
    campaign.write_text(
        'name = "c"\ninstances = ["a.txt"]\nbest_known = "best.csv"\n[configs.x]\n'
    )
    # the records of the campaign's runs, under its current settings
    keys = {run.seed: run.key for run in expand_runs(read_campaign(campaign))}
    out = write_records(
        tmp_path / "out",
        [
            record("a.txt", sha, "x", s, v, 0.1, key=keys[s])
            for s, v in ((1, 10), (2, 12))
        ],
    )
    # the file `run` leaves in the folder names the campaign, whose table the report reads
    (out / "campaign-file.txt").write_text(f"{campaign}\n")
    result = run_tool("report", out)
    assert result.returncode == 0
    md = (out / "report.md").read_text()
    assert "References: a.txt: 11 (proven)." in md
    note = "A run's value exceeds the proven optimum on a.txt (12 > 11): check the best known table and the runs."
    assert note in md and note in result.stderr
    # success counts the runs at or above the reference
    assert (
        "| a.txt | x | 2 | 0 | 12 | 11 | 1.41421 | 11 | 10 | 11 | -9.09 | 0.00 | 50.00 | 0.1 |"
        in md
    )


def test_a_configuration_whose_runs_all_failed_is_reported_empty(
    tmp_path: Path,
) -> None:
    records = [record("A", SHA_A, "x", s, 10 + s, 0.1) for s in (1, 2, 3)]
    records += [record("A", SHA_A, "y", s, None, None) for s in (1, 2, 3)]
    out = write_records(tmp_path / "out", records)
    result = run_tool("report", out)
    assert result.returncode == 0, result.stderr
    md = (out / "report.md").read_text()
    assert "| A | y | 3 | 3 | – | – | – | – | – | 13 | – | – | 0.00 | – |" in md
    assert "No pair of configurations to compare." in md
    assert all(
        (out / "plots" / p).stat().st_size > 0
        for p in ("performance_profile.png", "values_boxplot.png")
    )
