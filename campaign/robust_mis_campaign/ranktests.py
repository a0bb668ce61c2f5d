"""Rank tests with exact null distributions that stay exact under ties.

SciPy 1.10 (Debian 12) computes Mann–Whitney's exact p from the distribution without
ties even when there are ties, and Wilcoxon's signed-rank test falls back to the normal
approximation as soon as one difference is zero. Both distributions are computed here
conditionally on the observed tie pattern instead: every statistic is a sum of doubled
mid-ranks (integers), counted by a subset-sum table over the pooled items.
"""

from __future__ import annotations

import math
from dataclasses import dataclass

import numpy as np
from scipy import stats

# Up to these sizes the exact distribution is counted (a fraction of a second); beyond, the
# normal approximation with the tie correction is used, which is then accurate.
MANN_WHITNEY_EXACT_LIMIT = 100  # runs of both configurations together
WILCOXON_EXACT_LIMIT = 200  # non-zero differences


@dataclass(frozen=True)
class RankTest:
    statistic: float  # U of the first sample, or W+ (sum of the ranks of positive differences)
    p: float  # two-sided
    p_min: float  # the smallest two-sided p these sizes and ties allow
    exact: bool


def _doubled_midranks(values: np.ndarray) -> np.ndarray:
    return np.rint(2 * stats.rankdata(values)).astype(np.int64)


def _two_sided(counts: np.ndarray, centre: int, observed: int) -> tuple[float, float]:
    """P(|S − centre| ≥ |observed − centre|) and the smallest such p, for counts[s] ∝ P(S = s)."""
    support = np.nonzero(counts)[0]
    distance = np.abs(support - centre)
    weights = counts[support]
    total = weights.sum()
    p = float(weights[distance >= abs(observed - centre)].sum() / total)
    p_min = float(weights[distance == distance.max()].sum() / total)
    return min(1.0, p), min(1.0, p_min)


def _subset_sums(weights: np.ndarray, size: int) -> np.ndarray:
    """counts[s]: how many subsets of `size` of the weights sum to s (weights are positive integers)."""
    total = int(weights.sum())
    table = np.zeros((size + 1, total + 1))
    table[0, 0] = 1.0
    for w in weights:
        table[1:, w:] += table[:-1, : total + 1 - w].copy()
    return table[size]


def mann_whitney(a: np.ndarray, b: np.ndarray) -> RankTest:
    """Two-sided Mann–Whitney U test of independent samples a and b (ties allowed).

    Exact (the permutation distribution of a's rank sum given the ties) for at most
    MANN_WHITNEY_EXACT_LIMIT values in all; the normal approximation with the tie
    correction and a continuity correction beyond.
    """
    a, b = np.asarray(a, float), np.asarray(b, float)
    n_a, n_b = len(a), len(b)
    if n_a == 0 or n_b == 0:
        raise ValueError("both samples need a value")
    ranks = _doubled_midranks(np.concatenate([a, b]))
    doubled_sum = int(ranks[:n_a].sum())
    u = doubled_sum / 2 - n_a * (n_a + 1) / 2
    if n_a + n_b > MANN_WHITNEY_EXACT_LIMIT:
        test = stats.mannwhitneyu(a, b, method="asymptotic")
        return RankTest(u, float(test.pvalue), 0.0, False)
    counts = _subset_sums(ranks, n_a)
    p, p_min = _two_sided(counts, n_a * (n_a + n_b + 1), doubled_sum)
    return RankTest(u, p, p_min, True)


def a12(a: np.ndarray, b: np.ndarray) -> float:
    """Vargha and Delaney's A12: P(a value of a beats one of b) + P(they tie) / 2."""
    a, b = np.asarray(a, float), np.asarray(b, float)
    greater = (a[:, None] > b[None, :]).sum()
    equal = (a[:, None] == b[None, :]).sum()
    return float((greater + 0.5 * equal) / (len(a) * len(b)))


def signed_rank(differences: np.ndarray) -> RankTest | None:
    """Two-sided Wilcoxon signed-rank test; zero differences are dropped (Wilcoxon's treatment).

    Exact (all sign flips, the ranks of tied |d| being mid-ranks) for at most
    WILCOXON_EXACT_LIMIT non-zero differences; the normal approximation with the tie
    correction beyond. None when every difference is zero.
    """
    d = np.asarray(differences, float)
    d = d[d != 0]
    if d.size == 0:
        return None
    ranks = _doubled_midranks(np.abs(d))
    positive = int(ranks[d > 0].sum())
    if d.size > WILCOXON_EXACT_LIMIT:
        test = stats.wilcoxon(d, zero_method="wilcox", method="approx")
        return RankTest(positive / 2, float(test.pvalue), 0.0, False)
    total = int(ranks.sum())
    counts = np.zeros(total + 1)
    counts[0] = 1.0
    for w in ranks:
        counts[w:] += counts[: total + 1 - w].copy()
    p, p_min = _two_sided(counts, total // 2, positive)
    return RankTest(positive / 2, p, p_min, True)


def mann_whitney_p_min(n_a: int, n_b: int) -> float:
    """The smallest two-sided p of an exact Mann–Whitney test of n_a against n_b values without ties."""
    return min(1.0, 2 / math.comb(n_a + n_b, n_a))


def signed_rank_p_min(n: int) -> float:
    """The smallest two-sided p of an exact signed-rank test of n non-zero differences without ties."""
    return min(1.0, 2 / 2**n)


def friedman_p_min(blocks: int, treatments: int) -> float:
    """The smallest p of Friedman's chi-square test: every block ranks the treatments alike."""
    return float(stats.chi2.sf(blocks * (treatments - 1), treatments - 1))


def holm(p_values: list[float]) -> list[float]:
    """Holm's step-down adjustment: the i-th smallest p times (m − i + 1), kept monotone, at most 1."""
    order = sorted(range(len(p_values)), key=lambda i: p_values[i])
    adjusted = [math.nan] * len(p_values)
    running = 0.0
    m = len(p_values)
    for rank, index in enumerate(order):
        running = max(running, min(1.0, (m - rank) * p_values[index]))
        adjusted[index] = running
    return adjusted
