"""The report's statistics against values computed by hand, by brute force over every permutation, or by SciPy,
on the fixture of records_fixture.py and small ones of their own (ties, zero differences and failed runs included)."""

from __future__ import annotations

import math
from itertools import combinations, product

import numpy as np
import pandas as pd
import pytest
from scipy import stats

from records_fixture import SHA_A, SHA_B, fixture_records, record
from robust_mis_campaign.campaign_file import BestKnown
from robust_mis_campaign.ranktests import (
    a12,
    friedman_p_min,
    mann_whitney,
    mann_whitney_p_min,
    signed_rank,
    signed_rank_p_min,
)
from robust_mis_campaign.statistics import (
    Reference,
    across_instances,
    attainable_note,
    cpu_share,
    reach_times,
    wide_summary,
    instances_needed,
    seeds_needed,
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
        time_to_reference=math.nan,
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
        time_to_reference=3.0,  # seed 3 reached 15 when it found its best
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
        time_to_reference=0.1,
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
        time_to_reference=math.nan,
    ),
}


@pytest.mark.parametrize("where", list(EXPECTED), ids=["/".join(k) for k in EXPECTED])
def test_summary_matches_the_hand_computed_values(where: tuple[str, str]) -> None:
    row = fixture_summary().loc[where]
    for column, value in EXPECTED[where].items():
        assert row[column] == pytest.approx(value, nan_ok=True), column
    assert math.isnan(row["cpu_share"])  # the fixture's records do not say


def brute_force_mann_whitney(a: list[float], b: list[float]) -> float:
    """The two-sided permutation p of a's rank sum, over every split of the pooled values (mid-ranks)."""
    pooled = np.array(a + b, float)
    ranks = stats.rankdata(pooled)
    centre = len(a) * (len(pooled) + 1) / 2
    observed = abs(ranks[: len(a)].sum() - centre)
    splits = [
        abs(ranks[list(s)].sum() - centre) >= observed - 1e-9
        for s in combinations(range(len(pooled)), len(a))
    ]
    return float(np.mean(splits))


def brute_force_signed_rank(d: list[float]) -> float:
    """The two-sided p of W+ over every sign flip of the non-zero differences (mid-ranks of |d|)."""
    d = [x for x in d if x != 0]
    ranks = stats.rankdata(np.abs(d))
    centre = ranks.sum() / 2
    observed = abs(ranks[np.array(d) > 0].sum() - centre)
    flips = [
        abs(sum(r for r, s in zip(ranks, signs) if s) - centre) >= observed - 1e-9
        for signs in product([0, 1], repeat=len(d))
    ]
    return float(np.mean(flips))


MANN_WHITNEY_CASES = {
    # no ties: SciPy's exact value
    "no ties": ([1, 5, 7, 9], [2, 3, 4, 6, 8], 12.0, 0.7301587301587302),
    # complete separation: 2 / C(10, 5)
    "separated": ([20, 21, 22, 23, 24], [19, 19, 19, 19, 19], 25.0, 2 / 252),
    # ties across the samples: the permutation value 0.1032, where SciPy 1.10 gives 0.1111 (method="exact",
    # the distribution without ties) or 0.0978 (its default, the normal approximation)
    "ties": ([1, 2, 2, 3], [2, 3, 3, 4, 4], 3.0, None),
    # a failed run (below every value) tied with another failure
    "failures": ([-math.inf, 10, 12], [-math.inf, 14, 15, 13], 2.5, None),
}


@pytest.mark.parametrize(
    "case", MANN_WHITNEY_CASES.values(), ids=MANN_WHITNEY_CASES.keys()
)
def test_mann_whitney_is_the_exact_permutation_test_also_with_ties(case: tuple) -> None:
    a, b, u, p = case
    finite = [v for v in a + b if math.isfinite(v)]

    def scores(xs: list[float]) -> list[float]:
        return [v if math.isfinite(v) else min(finite) - 1 for v in xs]

    test = mann_whitney(np.array(scores(a)), np.array(scores(b)))
    assert test.exact and test.statistic == u
    assert test.p == pytest.approx(
        p if p is not None else brute_force_mann_whitney(scores(a), scores(b))
    )
    if p is None:  # the exact test under ties is not what SciPy 1.10 computes
        assert test.p != pytest.approx(
            stats.mannwhitneyu(scores(a), scores(b), method="exact").pvalue
        )


def test_mann_whitney_p_min_and_a12() -> None:
    # without ties the most extreme split has p = 2 / C(n_a + n_b, n_a); ties make it larger
    assert mann_whitney(
        np.array([1, 2, 3]), np.array([4, 5, 6])
    ).p_min == pytest.approx(0.1)
    assert mann_whitney(np.array([1, 1, 3]), np.array([3, 5, 5])).p_min > 0.1
    assert a12(np.array([3, 2, 1]), np.array([1, 1])) == pytest.approx(
        (2 * 2 + 0.5 * 2) / 6
    )
    assert a12(np.array([5.0]), np.array([5.0])) == 0.5


SIGNED_RANK_CASES = {
    # zero differences dropped, the rest exact: the case SciPy 1.10 approximates as p = 0.18
    "zeros": ([0, -2, -3], 0.0, 0.5),
    "no ties": ([1, -2, 3, 4, 5, 6, -7], 19.0, 0.46875),
    "ties and a zero": ([1, 1, -1, 2, 2, 3, 0, 4], None, None),
    "all positive": ([1, 2, 3, 4, 5], 15.0, 2 / 32),
}


@pytest.mark.parametrize(
    "case", SIGNED_RANK_CASES.values(), ids=SIGNED_RANK_CASES.keys()
)
def test_signed_rank_is_exact_with_zeros_and_ties(case: tuple) -> None:
    d, w, p = case
    test = signed_rank(np.array(d, float))
    assert test is not None and test.exact
    if w is not None:
        assert test.statistic == w
    assert test.p == pytest.approx(p if p is not None else brute_force_signed_rank(d))
    if 0 not in d and len(set(np.abs(d))) == len(d):
        assert test.p == pytest.approx(stats.wilcoxon(d, method="exact").pvalue)


def test_signed_rank_of_only_zero_differences_is_no_test() -> None:
    assert signed_rank(np.zeros(4)) is None


def test_mann_whitney_per_instance_pair_with_holm_over_all_tests() -> None:
    tests = comparisons(record_frame(fixture_records())).set_index("instance")
    a, b = tests.loc["A"], tests.loc["B"]
    # A: x 10 12 12 9 11 against y 10 14 15 13 and a failed run, which ranks below everything:
    # ranks F 1, 9 2, 10 3.5 3.5, 11 5, 12 6.5 6.5, 13 8, 14 9, 15 10; x's sum 23.5, U = 23.5 − 15
    assert (a["runs_a"], a["runs_b"], a["failed_a"], a["failed_b"]) == (5, 5, 0, 1)
    assert (a["u"], a["a12"]) == (8.5, pytest.approx(8.5 / 25))
    assert a["p"] == pytest.approx(
        brute_force_mann_whitney([10, 12, 12, 9, 11], [10, 14, 15, 13, 8])
    )
    # B: every x above every y: U = 25, A12 = 1, p = 2 / C(10, 5)
    assert (b["u"], b["a12"], b["p"], b["p_min"]) == (
        25,
        1.0,
        pytest.approx(2 / 252),
        pytest.approx(2 / 252),
    )
    # Holm over the two tests: 2 × 2/252, then max(that, p_A)
    assert b["p_holm"] == pytest.approx(4 / 252)
    assert a["p_holm"] == pytest.approx(a["p"])


def test_a_pair_that_ties_on_every_run_is_not_tested_nor_counted_by_holm() -> None:
    records = fixture_records() + [
        record("B", SHA_B, "z", s, 19, 0.1) for s in range(1, 6)
    ]
    tests = comparisons(record_frame(records)).set_index(
        ["instance", "config_a", "config_b"]
    )
    row = tests.loc[("B", "y", "z")]
    assert math.isnan(row["p"]) and math.isnan(row["p_holm"]) and math.isnan(row["u"])
    assert row["a12"] == 0.5
    # three tests in the family: A x–y, B x–y, B x–z (both 2/252)
    assert tests.loc[("B", "x", "z"), "p"] == pytest.approx(2 / 252)
    assert tests.loc[("B", "x", "y"), "p_holm"] == pytest.approx(6 / 252)


def test_a_configuration_whose_runs_all_failed_loses_every_comparison() -> None:
    records = [record("A", SHA_A, "x", s, 10 + s, 0.1) for s in (1, 2, 3)]
    records += [record("A", SHA_A, "y", s, None, None) for s in (1, 2, 3)]
    row = comparisons(record_frame(records)).iloc[0]
    assert (row["failed_b"], row["a12"], row["p"]) == (3, 1.0, pytest.approx(0.1))
    assert math.isnan(row["median_b"])


# Across instances: per-instance medians of x, y, z on four instances (z failed every run on I4).
ACROSS = {
    "I1": {"x": [10, 10, 11], "y": [8, 9, 9], "z": [12, 12, 12]},
    "I2": {"x": [5, 6, 7], "y": [6, 6, 6], "z": [7, 8, 9]},
    "I3": {"x": [20, 22, 24], "y": [19, 19, 20], "z": [22, 22, 23]},
    "I4": {"x": [3, 3, 3], "y": [1, 2, 2], "z": [None, None, None]},
    "I5": {"x": [40, 40, 40], "y": [40, 40, 40], "z": [41, 41, 41]},
}


def across_records() -> list[dict]:
    records = []
    for i, (instance, configs) in enumerate(ACROSS.items()):
        for config, values in configs.items():
            records += [
                record(instance, f"{i:064d}", config, s, v, 0.1 if v else None)
                for s, v in enumerate(values, 1)
            ]
    return records


def test_friedman_ranks_and_pairwise_wilcoxon_across_instances() -> None:
    frame = record_frame(across_records())
    result = across_instances(frame, references(frame, {}))
    medians = {
        i: {c: float(np.median(v)) for c, v in cs.items() if None not in v}
        for i, cs in ACROSS.items()
    }
    assert result.values.loc["I2"].to_dict() == medians["I2"]
    # I4 is left out of Friedman (z has no value there) and named
    assert result.left_out == {"x": [], "y": [], "z": ["I4"]}
    blocks = [i for i in ACROSS if i != "I4"]
    expected = stats.friedmanchisquare(
        *([medians[i][c] for i in blocks] for c in "xyz")
    )
    assert result.ranked_instances == 4
    assert result.friedman_statistic == pytest.approx(expected.statistic)
    assert result.friedman_p == pytest.approx(expected.pvalue)
    # ranks, 1 the best: I1 z x y; I2 z x=y (1, 2.5, 2.5); I3 z=x (1.5, 1.5) y; I5 z x=y
    assert result.average_ranks.to_dict() == pytest.approx(
        {
            "x": (2 + 2.5 + 1.5 + 2.5) / 4,
            "y": (3 + 2.5 + 3 + 2.5) / 4,
            "z": (1 + 1 + 1.5 + 1) / 4,
        }
    )
    pairs = result.pairwise.set_index(["config_a", "config_b"])
    # x − y relative to the reference (the best found): I1 (10−9)/12, I2 0, I3 (22−19)/24, I4 (3−2)/3, I5 0
    xy = pairs.loc[("x", "y")]
    assert (xy["instances"], xy["wins_a"], xy["wins_b"], xy["ties"]) == (5, 3, 0, 2)
    assert xy["p"] == pytest.approx(
        brute_force_signed_rank([1 / 12, 0, 3 / 24, 1 / 3, 0])
    )  # 0.25, not SciPy's 0.109
    assert pairs.loc[("x", "z"), "instances"] == 4
    assert list(result.pairwise["p_holm"]) == pytest.approx(
        holm(list(result.pairwise["p"]))
    )


@pytest.mark.parametrize(
    "tests,alpha,runs",
    [(1, 0.05, 4), (33, 0.05, 7), (6, 0.01, 7)],
    ids=["one test", "33 tests", "alpha 0.01"],
)
def test_seeds_needed_to_reach_significance_after_holm(
    tests: int, alpha: float, runs: int
) -> None:
    # 2 / C(2n, n) · tests ≤ alpha: C(8, 4) = 70, C(12, 6) = 924 < 1320 ≤ C(14, 7) = 3432, 1200 ≤ 3432
    assert seeds_needed(tests, alpha) == runs
    assert tests * mann_whitney_p_min(runs - 1, runs - 1) > alpha


def test_what_three_seeds_and_few_instances_can_reach() -> None:
    # 3 seeds: at best p = 0.1, so no test of 3 against 3 runs is significant at 0.05 even alone
    assert attainable_note(pd.Series([mann_whitney_p_min(3, 3)] * 33), 0.05) == (
        False,
        1.0,
    )
    assert attainable_note(pd.Series([2 / 252, 0.5]), 0.05) == (
        True,
        pytest.approx(4 / 252),
    )
    assert (
        signed_rank_p_min(5) == 2 / 32
        and instances_needed(1, 0.05) == 6
        and instances_needed(3, 0.05) == 7
    )
    # Friedman with every block alike: χ² = n (k − 1)
    assert friedman_p_min(4, 3) == pytest.approx(stats.chi2.sf(8, 2))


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


@pytest.mark.parametrize(
    "means,expected",
    [
        (
            {"x": 10.0, "y": -5.0},
            {"x": 1.0, "y": math.inf},
        ),  # a negative ratio would be ≤ every τ
        ({"x": 10.0, "y": 0.0}, {"x": 1.0, "y": math.inf}),
        ({"x": 0.0, "y": -5.0}, {"x": 1.0, "y": math.inf}),
        ({"x": -2.0, "y": -2.0}, {"x": 1.0, "y": 1.0}),
    ],
    ids=["negative mean", "zero mean", "best zero", "equal negative"],
)
def test_a_mean_not_above_zero_is_never_within_a_ratio(
    means: dict[str, float], expected: dict[str, float]
) -> None:
    table = pd.DataFrame(
        {"instance": "I", "config": list(means), "mean": list(means.values())}
    )
    ratios = performance_ratios(table)
    assert ratios.loc["I"].to_dict() == expected
    for config, ratio in expected.items():
        assert list(profile(ratios[config], np.array([1.0, 1e9]))) == (
            [1.0, 1.0] if ratio == 1.0 else [0.0, 0.0]
        )


def test_time_to_reach_the_reference_from_traces_and_cpu_share() -> None:
    records = [
        record(
            "A", SHA_A, "x", 1, 15, 0.9, trace="t1", cpu_seconds=0.5, wall_seconds=1.0
        ),
        record(
            "A",
            SHA_A,
            "x",
            2,
            17,
            2.0,
            trace=None,
            cpu_seconds=3.8,
            wall_seconds=1.0,
            threads=4,
        ),
        record("A", SHA_A, "x", 3, 12, 0.1, trace="t3"),  # below the reference: never
        record("A", SHA_A, "y", 1, None, None, cpu_seconds=1.0, wall_seconds=1.0),
    ]
    frame = record_frame(records)
    refs = {"A": Reference(15, "best known")}
    traces = {"t1": pd.DataFrame({"seconds": [0.1, 0.4, 0.9], "best": [10, 15, 15]})}
    reach = reach_times(frame, refs, traces.get)
    # the trace's first row at 15; without a trace the time its best was found; never; failed
    assert list(reach) == [0.4, 2.0, math.inf, math.inf]
    shares = cpu_share(frame)
    assert (
        list(shares[:2]) == [0.5, 0.95] and math.isnan(shares[2]) and shares[3] == 1.0
    )
    table = summary(frame, refs, reach).set_index("config")
    # the median over the runs that reached it; a stalled run never counts as fast
    assert table.loc["x", "time_to_reference"] == pytest.approx(1.2)
    assert math.isnan(table.loc["y", "time_to_reference"])
    assert table.loc["x", "cpu_share"] == pytest.approx(0.725)


def test_wide_summary_with_an_exact_configuration() -> None:
    size = {"n": 30, "m": 60, "k": 3}
    records = [
        record("A", SHA_A, "ea", s, v, 0.1, **size) for s, v in ((1, 740), (2, 745))
    ]
    records += [
        record(
            "A",
            SHA_A,
            "exact",
            1,
            745,
            0.2,
            method="exact",
            status="optimal",
            bound=745,
            wall_seconds=1.5,
            **size,
        ),
        record(
            "A",
            SHA_A,
            "exact",
            2,
            745,
            0.2,
            method="exact",
            status="optimal",
            bound=745,
            wall_seconds=2.5,
            **size,
        ),
        record("B", SHA_B, "ea", 1, 90, 0.1),
        record(
            "B",
            SHA_B,
            "exact",
            1,
            80,
            0.5,
            method="exact",
            status="time limit",
            bound=100,
            wall_seconds=9.0,
        ),
    ]
    frame = record_frame(records)
    refs = references(frame, {})
    wide = wide_summary(frame, refs, summary(frame, refs))
    assert (wide.configs, wide.exact) == (["ea", "exact"], ["exact"])
    a, b = (wide.frame.set_index("instance").loc[i] for i in "AB")
    assert (a["n"], a["m"], a["k"], a["reference"], a["reference_kind"]) == (
        30,
        60,
        3,
        745,
        "proven",
    )
    assert (
        a["ea:best"],
        a["ea:mean"],
        a["ea:success_rate"],
        a["ea:time_to_reference"],
    ) == (745, 742.5, 0.5, 0.1)
    assert (
        a["exact:bound"],
        a["exact:gap"],
        a["exact:proved"],
        a["exact:time_to_prove"],
    ) == (745, 0.0, "2/2", 2.0)
    # B: not proven; the bound 100 is 10 % above the best found 90
    assert (b["reference_kind"], b["exact:bound"], b["exact:proved"]) == (
        "best found",
        100,
        "0/1",
    )
    assert (
        b["exact:gap"] == pytest.approx(0.1)
        and math.isnan(b["exact:time_to_prove"])
        and math.isnan(b["n"])
    )
