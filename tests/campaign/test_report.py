"""`report DIR` over the hand-made records: its tables, its plots, its note on mixed versions, and the
page as headless Chromium renders it."""

from __future__ import annotations

import hashlib
import json
import math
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
from robust_mis_campaign.plots import colours, convergence_plot, reach_curve
from robust_mis_campaign.records import read_records
from robust_mis_campaign.statistics import record_frame, references

PLOTS = [
    "performance_profile.png",
    "values_boxplot.png",
    "time_to_target-A.png",
    "convergence-A.png",
    "time_to_target-B.png",
    "convergence-B.png",
]


ACROSS_NOTE = (
    "No comparison across instances can be significant at α = 0.05: with 2 instances at most, the smallest p "
    "after Holm's correction over 1 pair is 0.5000; it takes 6 instances without tied or equal medians."
)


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
    # two instances cannot make a comparison across them significant, and the report says so
    assert result.stderr == f"robust-mis-campaign: {ACROSS_NOTE}\n"
    return out


def test_tables_in_the_markdown_report(reported: Path) -> None:
    md = (reported / "report.md").read_text()
    assert "References: A: 15 (best found); B: 24 (best found)." in md
    # the wide table: the best per row in bold, one format per statistic over the configurations
    assert (
        "| A | – | – | – | 15 | best found | 12 | 10.8 | 1.30 | 0.0 | – | **15** | **13.0** | 2.16 | **20.0** | **3.00** |"
        in md
    )
    # per instance and configuration: the time to reach the reference replaces the mean time to the best
    assert (
        "| A | x | 5 | 0 | 12 | 10.8 | 1.30 | 11.0 | 9 | 15 | 20.0 | 28.0 | 0.0 | – | – |"
        in md
    )
    assert (
        "| A | y | 5 | 1 | 15 | 13.0 | 2.16 | 13.5 | 10 | 15 | 0.0 | 13.3 | 20.0 | 3.00 | – |"
        in md
    )
    # Mann–Whitney with the failed run ranked last; Holm over both tests
    assert (
        "| A | x | y | 5 | 5 | 0 | 1 | 11.0 | 13.5 | 0.34 | 8.5 | 0.4603 | 0.0079 | 0.4603 |"
        in md
    )
    assert (
        "| B | x | y | 5 | 5 | 0 | 0 | 22.0 | 19.0 | 1.00 | 25.0 | 0.0079 | 0.0079 | 0.0159 |"
        in md
    )
    assert "| x | y | 2 | 1 | 1 | 0 | 1.0 | 1.0000 | 0.5000 | 1.0000 |" in md
    assert f"> **Warning.** {ACROSS_NOTE}" in md
    assert "runs: 20 (1 failed), on here" in md
    assert "- machine here: processor not recorded" in md
    for plot in PLOTS:
        assert f"](plots/{plot})" in md


def test_summary_csv_and_latex(reported: Path) -> None:
    rows = (reported / "summary.csv").read_text().splitlines()
    assert rows[0] == (
        "instance,n,m,k,reference,reference_kind,x_best,x_mean,x_std,x_success_rate,x_time_to_reference,"
        "y_best,y_mean,y_std,y_success_rate,y_time_to_reference"
    )
    assert (
        rows[2]
        == "B,,,,24,best found,24,22.0,1.5811388300841898,0.2,0.1,19,19,0.0,0.0,"
    )
    tex = (reported / "summary.tex").read_text()
    assert r"\begin{tabular}{lrrrrlrrrrrrrrrr}" in tex and r"\bottomrule" in tex
    assert r"\multicolumn{5}{c}{x} & \multicolumn{5}{c}{y} \\" in tex
    assert (
        r"B & -- & -- & -- & 24 & best found & \textbf{24} & \textbf{22.0} & 1.58 & \textbf{20.0} & \textbf{0.10} & 19 & 19.0 & "
        r"0.00 & 0.0 & -- \\"
    ) in tex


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
    # the wide table (two heading rows), per configuration, Mann–Whitney, ranks, Wilcoxon over instances
    assert len(re.findall(r"<table\b", dom.stdout)) == 5
    assert len(re.findall(r"<tr>", dom.stdout)) == (2 + 2) + (1 + 4) + (1 + 2) + (
        1 + 2
    ) + (1 + 1)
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
    # success counts the runs at or above the reference; the one with 12 passed 11 at 0.05 s (its trace)
    assert (
        "| a.txt | x | 2 | 0 | 12 | 11.0 | 1.41 | 11.0 | 10 | 11 | -9.1 | 0.0 | 50.0 | 0.050 | – |"
        in md
    )


def test_a_configuration_whose_runs_all_failed_is_reported_empty(
    tmp_path: Path,
) -> None:
    records = [record("A", SHA_A, "x", s, 10 + s, 0.1) for s in (1, 2, 3)]
    records += [record("A", SHA_A, "y", s, None, None) for s in (1, 2, 3)]
    # and an instance where every run failed: no reference, no test, plots without a curve
    records += [
        record("B", "b" * 64, c, s, None, None) for c in ("x", "y") for s in (1, 2)
    ]
    out = write_records(tmp_path / "out", records)
    result = run_tool("report", out)
    assert result.returncode == 0, result.stderr
    assert all(
        line.startswith("robust-mis-campaign: ") for line in result.stderr.splitlines()
    ), result.stderr
    md = (out / "report.md").read_text()
    assert (
        "| B | – | – | – | – | best found | – | – | – | 0.0 | – | – | – | – | 0.0 | – |"
        in md
    )
    assert "| A | y | 3 | 3 | – | – | – | – | – | 13 | – | – | 0.0 | – | – |" in md
    # the failed runs rank below every value: y loses every comparison, p = 2 / C(6, 3)
    assert (
        "| A | x | y | 3 | 3 | 0 | 3 | 12.0 | – | 1.00 | 9.0 | 0.1000 | 0.1000 | 0.1000 |"
        in md
    )
    note = (
        "No per-instance test can be significant at α = 0.05: with these runs (as few as 3 per configuration) "
        "the smallest p after Holm's correction over 1 test is 0.1000. 4 seeds per configuration (without "
        "failures or ties) would make it possible."
    )
    assert note in md and note in result.stderr
    assert "y on A" in md  # left out of the comparison across instances, and named
    assert all(
        (out / "plots" / p).stat().st_size > 0
        for p in ("performance_profile.png", "values_boxplot.png")
    )


def test_cpu_share_and_machine_head_the_report(tmp_path: Path) -> None:
    machine = {"cpu_model": "Test CPU 9000", "cpu_count": 2}
    records = [
        record(
            "A",
            SHA_A,
            "x",
            s,
            10 + s,
            0.1,
            cpu_seconds=0.95,
            wall_seconds=1.0,
            **machine,
        )
        for s in (1, 2)
    ]
    records += [
        record(
            "A", SHA_A, "y", s, 12, 0.1, cpu_seconds=0.3, wall_seconds=1.0, **machine
        )
        for s in (1, 2)
    ]
    records.append(
        record("A", SHA_A, "y", 3, 12, 0.1)
    )  # an older record: no processor nor times
    out = write_records(tmp_path / "out", records)
    result = run_tool("report", out)
    assert result.returncode == 0, result.stderr
    md = (out / "report.md").read_text()
    assert "- machine here: Test CPU 9000, 2 cores; processor not recorded" in md
    note = (
        "2 of 4 runs got less than 80% of a core (lowest 30%; y 2): the machine was busy with other work, "
        "so their times and, under a time limit, their values are worse than on an idle machine. Run with fewer --jobs."
    )
    assert note in md and note in result.stderr
    assert (
        "| A | x | 2 | 0 | 12 | 11.5 | 0.71 | 11.5 | 11 | 12 | 0.0 | 4.2 | 50.0 | 0.10 | 95.0 |"
        in md
    )
    assert (
        "| A | y | 3 | 0 | 12 | 12.0 | 0.00 | 12.0 | 12 | 12 | 0.0 | 0.0 | 100.0 | 0.10 | 30.0 |"
        in md
    )


def test_colours_follow_the_configuration_list_in_every_plot(tmp_path: Path) -> None:
    # x has no successful run on A: y and z keep their own colours in A's plots
    records = [record("A", SHA_A, "x", s, None, None) for s in (1, 2)]
    records += [
        record("A", SHA_A, c, s, 10 + s, 0.1 * s) for c in ("y", "z") for s in (1, 2)
    ]
    out = write_records(tmp_path / "out", records)
    frame = record_frame(list(read_records(out).values()))
    refs = references(frame, {})
    palette = colours(["x", "y", "z"])
    assert len(set(palette.values())) == 3
    svg = convergence_plot(out, "A", frame, refs["A"], palette).svg
    assert palette["y"] in svg and palette["z"] in svg and palette["x"] not in svg
    assert "reference 12 (best found)" in svg


def test_time_to_target_curve_counts_every_run_and_runs_to_the_limit() -> None:
    xs, ys = reach_curve(np.array([0.5, math.inf, 0.2, math.inf]), 0.01, 2.0)
    assert (xs, ys) == ([0.01, 0.2, 0.5, 2.0], [0.0, 0.25, 0.5, 0.5])
    assert reach_curve(np.array([math.inf]), 0.01, 2.0) == ([0.01, 2.0], [0.0, 0.0])


@pytest.mark.parametrize("alpha", ["0", "1", "x"], ids=["zero", "one", "not a number"])
def test_a_significance_level_outside_0_to_1_is_a_usage_error(
    tmp_path: Path, alpha: str
) -> None:
    result = run_tool("report", tmp_path, "--alpha", alpha)
    assert result.returncode == 2
    assert f"argument --alpha: '{alpha}' is not" in result.stderr


def test_a_stricter_significance_level_is_checked(tmp_path: Path) -> None:
    # B's x against y reaches p (Holm) 0.0159 at 0.05, but no test can reach 0.001 with five seeds
    out = write_records(tmp_path / "out", fixture_records())
    result = run_tool("report", out, "--alpha", "0.001")
    assert result.returncode == 0, result.stderr
    assert "No per-instance test can be significant at α = 0.001" in result.stderr
    assert "8 seeds per configuration" in result.stderr
