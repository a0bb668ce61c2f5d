"""The report's statistics against values computed by hand on the fixture of records_fixture.py."""

from __future__ import annotations

import math

import numpy as np
import pandas as pd
import pytest

from records_fixture import SHA_A, SHA_B, fixture_records, record
from robust_mis_campaign.campaign_file import BestKnown
from robust_mis_campaign.statistics import (
    Reference,
    best_at_times,
    comparisons,
    holm,
    performance_ratios,
    profile,
    record_frame,
    references,
    summary,
    time_to_target,
)


def fixture_summary() -> pd.DataFrame:
    frame = record_frame(fixture_records())
    return summary(frame, references(frame, {})).set_index(["instance", "config"])


# By hand. A/x: 10 12 12 9 11; A/y: 10 14 15 13 and a failed run; reference 15, the best found.
# B/x: 20..24; B/y: 19 five times; reference 24.
EXPECTED = {
    ("A", "x"): dict(
        runs=5,
        failed=0,
        best=12,
        mean=10.8,
        std=math.sqrt(6.8 / 4),
        median=11,
        worst=9,
        reference=15,
        gap_best=3 / 15,
        gap_mean=4.2 / 15,
        success_rate=0.0,
        mean_time_to_best=0.3,
    ),
    ("A", "y"): dict(
        runs=5,
        failed=1,
        best=15,
        mean=13.0,
        std=math.sqrt(14 / 3),
        median=13.5,
        worst=10,
        reference=15,
        gap_best=0.0,
        gap_mean=2 / 15,
        success_rate=0.2,
        mean_time_to_best=2.5,
    ),
    ("B", "x"): dict(
        runs=5,
        failed=0,
        best=24,
        mean=22.0,
        std=math.sqrt(10 / 4),
        median=22,
        worst=20,
        reference=24,
        gap_best=0.0,
        gap_mean=2 / 24,
        success_rate=0.2,
        mean_time_to_best=0.1,
    ),
    ("B", "y"): dict(
        runs=5,
        failed=0,
        best=19,
        mean=19.0,
        std=0.0,
        median=19,
        worst=19,
        reference=24,
        gap_best=5 / 24,
        gap_mean=5 / 24,
        success_rate=0.0,
        mean_time_to_best=0.2,
    ),
}


@pytest.mark.parametrize("where", list(EXPECTED), ids=["/".join(k) for k in EXPECTED])
def test_summary_matches_the_hand_computed_values(where: tuple[str, str]) -> None:
    row = fixture_summary().loc[where]
    for column, value in EXPECTED[where].items():
        assert row[column] == pytest.approx(value), column


def test_wilcoxon_per_instance_pair_with_holm_over_all_tests() -> None:
    tests = comparisons(record_frame(fixture_records())).set_index("instance")
    a, b = tests.loc["A"], tests.loc["B"]
    # A: seed 5 failed in y, so seeds 1..4 pair; x − y = 0, −2, −3, −4. The zero is dropped
    # and, a zero being present, the normal approximation: W = 0, mean 3, variance 3.5.
    assert (
        a["config_a"],
        a["config_b"],
        a["pairs"],
        a["wins_a"],
        a["wins_b"],
        a["ties"],
    ) == ("x", "y", 4, 0, 3, 1)
    assert a["statistic"] == 0
    z_score = (0 - 3) / math.sqrt(3.5)
    assert a["p"] == pytest.approx(math.erfc(-z_score / math.sqrt(2)), rel=1e-9)
    assert a["p"] == pytest.approx(0.10880, abs=1e-5)
    # B: x − y = 1..5, all positive: W = 0 and the exact two-sided p = 2 / 2^5.
    assert (b["pairs"], b["wins_a"], b["wins_b"], b["ties"], b["statistic"]) == (
        5,
        5,
        0,
        0,
        0,
    )
    assert b["p"] == pytest.approx(0.0625)
    # Holm: 0.0625 × 2 = 0.125, then max(0.125, 0.1088 × 1) = 0.125.
    assert a["p_holm"] == pytest.approx(0.125)
    assert b["p_holm"] == pytest.approx(0.125)


def test_a_pair_that_ties_on_every_seed_is_not_tested_nor_counted_by_holm() -> None:
    # z ties x on every seed of B; the family stays the fixture's two tests
    records = fixture_records() + [
        record("B", SHA_B, "z", s, 19 + s, 0.1) for s in range(1, 6)
    ]
    tests = comparisons(record_frame(records)).set_index(
        ["instance", "config_a", "config_b"]
    )
    row = tests.loc[("B", "x", "z")]
    assert (row["ties"], row["pairs"], row["wins_a"], row["wins_b"]) == (5, 5, 0, 0)
    assert (
        math.isnan(row["p"])
        and math.isnan(row["p_holm"])
        and math.isnan(row["statistic"])
    )
    # B: y against z is 19 − (20..24): W = 0, exact p 0.0625; three tests now
    assert tests.loc[("B", "y", "z"), "p"] == pytest.approx(0.0625)
    assert tests.loc[("B", "x", "y"), "p_holm"] == pytest.approx(0.1875)
    assert tests.loc[("A", "x", "y"), "p_holm"] == pytest.approx(0.1875)


@pytest.mark.parametrize(
    "p,adjusted",
    [
        ([0.01, 0.04, 0.03, 0.005], [0.03, 0.06, 0.06, 0.02]),
        ([0.5], [0.5]),
        ([0.4, 0.4, 0.9], [1.0, 1.0, 1.0]),
        ([0.01, 0.01], [0.02, 0.02]),
        ([], []),
    ],
)
def test_holm(p: list[float], adjusted: list[float]) -> None:
    assert holm(p) == pytest.approx(adjusted)


@pytest.mark.parametrize(
    "known,optimal,expected",
    [
        (None, False, Reference(15, "best found")),
        (BestKnown(16, False), False, Reference(16, "best known")),
        (
            BestKnown(14, False),
            False,
            Reference(15, "best known"),
        ),  # a run beat the table
        (BestKnown(17, True), False, Reference(17, "proven")),
        (None, True, Reference(14, "proven")),  # an exact run's optimum
    ],
)
def test_reference_prefers_proven_then_best_known_then_best_found(
    known: BestKnown | None, optimal: bool, expected: Reference
) -> None:
    records = fixture_records()
    if optimal:
        records.append(record("A", SHA_A, "exact", 1, 14, 0.5, status="optimal"))
    frame = record_frame(records)
    refs = references(frame, {SHA_A: known} if known else {})
    assert refs["A"] == expected


def test_performance_ratios_and_profile() -> None:
    frame = record_frame(fixture_records())
    ratios = performance_ratios(summary(frame, references(frame, {})))
    assert ratios.loc["A", "y"] == 1.0
    assert ratios.loc["A", "x"] == pytest.approx(13 / 10.8)
    assert ratios.loc["B", "x"] == 1.0
    assert ratios.loc["B", "y"] == pytest.approx(22 / 19)
    taus = np.array([1.0, 1.16, 1.2, 1.21])
    assert list(profile(ratios["x"], taus)) == [0.5, 0.5, 0.5, 1.0]
    assert list(profile(ratios["y"], taus)) == [0.5, 1.0, 1.0, 1.0]


def test_time_to_target_and_best_at_times() -> None:
    trace = pd.DataFrame({"seconds": [0.1, 0.5, 2.0], "best": [3, 7, 9]})
    assert time_to_target([trace, None, trace.iloc[:1]], 7) == [0.5, math.inf, math.inf]
    got = best_at_times(trace, np.array([0.0, 0.1, 0.4, 0.5, 5.0]))
    assert np.isnan(got[0])
    assert list(got[1:]) == [3, 3, 7, 9]
