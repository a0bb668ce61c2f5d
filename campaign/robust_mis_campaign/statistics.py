"""The report's numbers: per instance and configuration, and between configurations.

The reference of an instance is, in this order: a value proven optimal (from the
best known table, or an `exact` run whose status is `optimal`), the best known
value of the table, the best value any run reached. A run reaches it when its
value is at least the reference. Failed runs count among the runs and never reach
it; the value statistics are over the runs that did not fail.

Failed runs in the tests: within an instance a failed run found nothing, so it ranks
below every run that has a value (failed runs tie among themselves). Across instances
a configuration's value on an instance is the median over its runs that did not fail;
an instance where a configuration has no such run is left out of the tests that
involve that configuration, and named.
"""

from __future__ import annotations

import math
from dataclasses import dataclass, field
from itertools import combinations
from typing import Any, Callable, Iterable

import numpy as np
import pandas as pd
from scipy import stats

from .campaign_file import BestKnown
from .ranktests import (
    a12,
    friedman_p_min,
    holm,
    mann_whitney,
    mann_whitney_p_min,
    signed_rank,
    signed_rank_p_min,
)

FRAME_COLUMNS = [
    "instance",
    "sha256",
    "config",
    "seed",
    "ok",
    "value",
    "status",
    "best_seconds",
    "trace",
    "version",
    "commit",
    "method",
    "n",
    "m",
    "k",
    "bound",
    "gap",
    "wall_seconds",
    "cpu_seconds",
    "threads",
    "time_limit",
    "host",
    "cpu_model",
    "cpu_count",
]
NUMERIC_COLUMNS = [
    "value",
    "best_seconds",
    "n",
    "m",
    "k",
    "bound",
    "gap",
    "wall_seconds",
    "cpu_seconds",
    "threads",
    "time_limit",
    "cpu_count",
]


def _number(value: Any) -> float | None:
    return (
        float(value)
        if isinstance(value, (int, float)) and not isinstance(value, bool)
        else None
    )


def record_frame(records: Iterable[dict[str, Any]]) -> pd.DataFrame:
    """One row per record with the columns the report uses (a field a record lacks is empty)."""
    rows = []
    for record in records:
        ok = record.get("outcome") == "ok"
        rows.append(
            {
                "instance": record.get("instance_file") or record.get("instance"),
                # the program's own hash of the instance; a failed run has only its key's
                "sha256": record.get("instance_sha256") or record["key"].split("/")[0],
                "config": record.get("config"),
                "seed": record.get("seed"),
                "ok": ok,
                "value": _number(record.get("value")) if ok else None,
                "status": record.get("status"),
                "best_seconds": _number(record.get("best_seconds")) if ok else None,
                "trace": record.get("trace"),
                "version": record.get("project_version"),
                "commit": record.get("project_commit"),
                "method": record.get("method"),
                **{
                    c: _number(record.get(c))
                    for c in (
                        "n",
                        "m",
                        "k",
                        "bound",
                        "gap",
                        "threads",
                        "time_limit",
                        "cpu_count",
                    )
                },
                "wall_seconds": _number(record.get("wall_seconds")),
                "cpu_seconds": _number(record.get("cpu_seconds")),
                "host": record.get("host"),
                "cpu_model": record.get("cpu_model"),
            }
        )
    frame = pd.DataFrame(rows, columns=FRAME_COLUMNS)
    for column in NUMERIC_COLUMNS:
        frame[column] = pd.to_numeric(frame[column])
    return frame


@dataclass(frozen=True)
class Reference:
    value: float
    source: str  # "proven", "best known" or "best found"


def references(
    frame: pd.DataFrame, best_known: dict[str, BestKnown]
) -> dict[str, Reference]:
    """The reference value of every instance, by instance name."""
    result: dict[str, Reference] = {}
    for instance, rows in frame.groupby("instance", sort=False):
        known = next((best_known[s] for s in rows["sha256"] if s in best_known), None)
        optimal = rows[rows["ok"] & (rows["status"] == "optimal")]["value"]
        found = rows["value"].max()
        if known is not None and known.proven:
            result[instance] = Reference(known.value, "proven")
        elif not optimal.empty:
            result[instance] = Reference(float(optimal.max()), "proven")
        elif known is not None:
            result[instance] = Reference(
                max(known.value, found) if not math.isnan(found) else known.value,
                "best known",
            )
        else:
            result[instance] = Reference(found, "best found")
    return result


def relative_gap(reference: float, value: float) -> float:
    """(reference − value) / max(|reference|, 1), as the exact solver's gap."""
    return (reference - value) / max(abs(reference), 1.0)


TraceLoader = Callable[[object], "pd.DataFrame | None"]


def reach_times(
    frame: pd.DataFrame, refs: dict[str, Reference], load_trace: TraceLoader
) -> pd.Series:
    """Per run, the first second at which its best reached the instance's reference (inf if never).

    From the run's trace; a run without a readable trace whose value reaches the reference
    reached it at best_seconds (when its best was found).
    """
    times = []
    for _, row in frame.iterrows():
        target = refs[row["instance"]].value
        if not row["ok"] or math.isnan(target) or not row["value"] >= target:
            times.append(math.inf)
            continue
        trace = load_trace(row["trace"])
        reached = time_to_target([trace], target)[0] if trace is not None else math.inf
        if math.isinf(reached):
            reached = (
                row["best_seconds"] if not math.isnan(row["best_seconds"]) else math.inf
            )
        times.append(float(reached))
    return pd.Series(times, index=frame.index, dtype=float)


def cpu_share(frame: pd.DataFrame) -> pd.Series:
    """Per run, its processor time over its wall time and threads (1 = a whole core per thread); NaN when not recorded."""
    threads = frame["threads"].fillna(1.0).clip(lower=1.0)
    wall = frame["wall_seconds"].where(frame["wall_seconds"] > 0)
    return frame["cpu_seconds"] / (wall * threads)


SUMMARY_COLUMNS = [
    "instance",
    "config",
    "runs",
    "failed",
    "best",
    "mean",
    "std",
    "median",
    "worst",
    "reference",
    "gap_best",
    "gap_mean",
    "success_rate",
    "time_to_reference",
    "cpu_share",
]


def summary(
    frame: pd.DataFrame, refs: dict[str, Reference], reach: pd.Series | None = None
) -> pd.DataFrame:
    """Per instance and configuration: runs, failed, best, mean, sample standard deviation,
    median, worst, the relative gaps of the best and the mean to the reference, the share
    of runs reaching it, the median time to reach it over the runs that did (`reach`, by
    default the time each such run found its best) and the median CPU share."""
    if reach is None:
        reach = reach_times(frame, refs, lambda _trace: None)
    shares = cpu_share(frame)
    rows = []
    for (instance, config), group in frame.groupby(["instance", "config"], sort=False):
        values = group["value"].dropna()
        reference = refs[instance].value
        empty = values.empty
        times = reach[group.index]
        times = times[np.isfinite(times)]
        rows.append(
            {
                "instance": instance,
                "config": config,
                "runs": len(group),
                "failed": int((~group["ok"]).sum()),
                "best": math.nan if empty else values.max(),
                "mean": math.nan if empty else values.mean(),
                "std": values.std(ddof=1) if len(values) > 1 else math.nan,
                "median": math.nan if empty else values.median(),
                "worst": math.nan if empty else values.min(),
                "reference": reference,
                "gap_best": math.nan
                if empty
                else relative_gap(reference, values.max()),
                "gap_mean": math.nan
                if empty
                else relative_gap(reference, values.mean()),
                "success_rate": float((values >= reference).sum()) / len(group),
                "time_to_reference": float(times.median())
                if not times.empty
                else math.nan,
                "cpu_share": float(shares[group.index].median()),
            }
        )
    return pd.DataFrame(rows, columns=SUMMARY_COLUMNS)


def exact_configs(frame: pd.DataFrame) -> list[str]:
    """The configurations that ran the exact solver (method `exact`), in order."""
    return list(dict.fromkeys(frame[frame["method"] == "exact"]["config"]))


@dataclass
class WideTable:
    """One row per instance: its size and reference, then per configuration a block of columns."""

    frame: pd.DataFrame
    configs: list[str]
    exact: list[str]
    # per statistic of a configuration's block, "max" or "min": which is better, for marking the best per row
    better: dict[str, str] = field(default_factory=dict)


WIDE_BLOCK = ["best", "mean", "std", "success_rate", "time_to_reference"]
EXACT_BLOCK = ["bound", "gap", "proved", "time_to_prove"]


def wide_summary(
    frame: pd.DataFrame, refs: dict[str, Reference], table: pd.DataFrame
) -> WideTable:
    """The paper's table: per instance n, m, k, the reference and its kind, then per
    configuration best, mean, standard deviation, success rate and median time to reach
    the reference; per exact configuration also its best bound (the smallest any run
    proved), the gap of that bound to the reference, how many runs proved optimality and
    their median wall time."""
    configs = list(dict.fromkeys(frame["config"]))
    exact = exact_configs(frame)
    indexed = table.set_index(["instance", "config"])
    rows = []
    for instance, group in frame.groupby("instance", sort=False):
        first = (
            lambda column: group[column].dropna().iloc[0]
            if group[column].notna().any()
            else math.nan
        )  # noqa: E731
        row: dict[str, Any] = {
            "instance": instance,
            "n": first("n"),
            "m": first("m"),
            "k": first("k"),
            "reference": refs[instance].value,
            "reference_kind": refs[instance].source,
        }
        for config in configs:
            present = (instance, config) in indexed.index
            for column in WIDE_BLOCK:
                row[f"{config}:{column}"] = (
                    indexed.loc[(instance, config), column] if present else math.nan
                )
        for config in exact:
            runs = group[(group["config"] == config) & group["ok"]]
            bound = runs["bound"].min() if runs["bound"].notna().any() else math.nan
            proved = runs[runs["status"] == "optimal"]
            row[f"{config}:bound"] = bound
            row[f"{config}:gap"] = (
                relative_gap(bound, refs[instance].value)
                if not math.isnan(bound)
                else math.nan
            )
            row[
                f"{config}:proved"
            ] = f"{len(proved)}/{int((group['config'] == config).sum())}"
            row[f"{config}:time_to_prove"] = (
                float(proved["wall_seconds"].median()) if not proved.empty else math.nan
            )
        rows.append(row)
    better = {
        "best": "max",
        "mean": "max",
        "success_rate": "max",
        "time_to_reference": "min",
    }
    return WideTable(pd.DataFrame(rows), configs, exact, better)


COMPARISON_COLUMNS = [
    "instance",
    "config_a",
    "config_b",
    "runs_a",
    "runs_b",
    "failed_a",
    "failed_b",
    "median_a",
    "median_b",
    "a12",
    "u",
    "p",
    "p_min",
    "p_holm",
]


def comparisons(frame: pd.DataFrame) -> pd.DataFrame:
    """A two-sided Mann–Whitney U test and A12 per instance and pair of configurations.

    The runs of two configurations are independent samples (seed s of one method has
    nothing to do with seed s of another). A failed run ranks below every run with a
    value. p is exact given the ties (see ranktests); p_min is the smallest p the two
    samples' sizes and ties allow. A pair whose runs all tie is not tested (u, p, p_min
    and p_holm empty) and is no member of the family that Holm's correction runs over:
    every test of the report.
    """
    rows = []
    for instance, group in frame.groupby("instance", sort=False):
        configs = list(dict.fromkeys(group["config"]))
        finite = group["value"].dropna()
        floor = (finite.min() if not finite.empty else 0.0) - 1.0
        scores = group["value"].fillna(floor)
        for a, b in combinations(configs, 2):
            in_a, in_b = group["config"] == a, group["config"] == b
            x, y = scores[in_a].to_numpy(float), scores[in_b].to_numpy(float)
            row = {
                "instance": instance,
                "config_a": a,
                "config_b": b,
                "runs_a": len(x),
                "runs_b": len(y),
                "failed_a": int((~group["ok"][in_a]).sum()),
                "failed_b": int((~group["ok"][in_b]).sum()),
                "median_a": group["value"][in_a].median(),
                "median_b": group["value"][in_b].median(),
                "a12": a12(x, y),
                "u": math.nan,
                "p": math.nan,
                "p_min": math.nan,
            }
            if len(np.unique(np.concatenate([x, y]))) > 1:
                test = mann_whitney(x, y)
                row.update(u=test.statistic, p=test.p, p_min=test.p_min)
            rows.append(row)
    result = pd.DataFrame(rows, columns=COMPARISON_COLUMNS)
    tested = result["p"].notna()
    result["p_holm"] = math.nan
    result.loc[tested, "p_holm"] = holm(list(result.loc[tested, "p"]))
    return result


PAIRWISE_COLUMNS = [
    "config_a",
    "config_b",
    "instances",
    "wins_a",
    "wins_b",
    "ties",
    "w",
    "p",
    "p_min",
    "p_holm",
]


@dataclass
class AcrossInstances:
    """The comparison of the configurations over the instances (each instance one block)."""

    values: pd.DataFrame  # per instance (rows) and configuration (columns): the median value, NaN if none
    average_ranks: pd.Series  # over the instances every configuration has a value on; 1 is the best
    ranked_instances: int
    friedman_statistic: float
    friedman_p: float
    friedman_p_min: float
    pairwise: pd.DataFrame  # PAIRWISE_COLUMNS
    left_out: dict[str, list[str]]  # configuration → instances where it has no value


def across_instances(
    frame: pd.DataFrame, refs: dict[str, Reference]
) -> AcrossInstances:
    """Friedman's test over the configurations on per-instance medians, their average ranks,
    and a two-sided Wilcoxon signed-rank test per pair of configurations on the per-instance
    relative gaps of the medians to the reference (paired by instance, zero differences
    dropped, exact given the ties), with Holm's correction over the pairs tested.

    Friedman's p is SciPy's chi-square approximation (with the tie correction); it needs at
    least three configurations and two instances with a value for each, else it is NaN.
    """
    configs = list(dict.fromkeys(frame["config"]))
    instances = list(dict.fromkeys(frame["instance"]))
    medians = (
        frame[frame["ok"]]
        .groupby(["instance", "config"], sort=False)["value"]
        .median()
        .unstack("config")
        .reindex(index=instances, columns=configs)
    )
    left_out = {
        c: [str(i) for i in instances if math.isnan(medians.loc[i, c])] for c in configs
    }
    complete = medians.dropna()
    ranks = complete.rank(axis=1, ascending=False, method="average")
    average = (
        ranks.mean(axis=0) if not complete.empty else pd.Series(math.nan, index=configs)
    )
    statistic = p = p_min = math.nan
    if len(configs) >= 3 and len(complete) >= 2:
        p_min = friedman_p_min(len(complete), len(configs))
        if (ranks.nunique(axis=1) > 1).any():
            test = stats.friedmanchisquare(
                *(complete[c].to_numpy(float) for c in configs)
            )
            statistic, p = float(test.statistic), float(test.pvalue)
    scale = pd.Series(
        {
            i: max(abs(refs[i].value), 1.0) if not math.isnan(refs[i].value) else 1.0
            for i in instances
        }
    )
    rows = []
    for a, b in combinations(configs, 2):
        both = medians[[a, b]].dropna()
        d = ((both[a] - both[b]) / scale[both.index]).to_numpy(float)
        test = signed_rank(d)
        rows.append(
            {
                "config_a": a,
                "config_b": b,
                "instances": len(both),
                "wins_a": int((d > 0).sum()),
                "wins_b": int((d < 0).sum()),
                "ties": int((d == 0).sum()),
                "w": test.statistic if test else math.nan,
                "p": test.p if test else math.nan,
                "p_min": test.p_min if test else math.nan,
            }
        )
    pairwise = pd.DataFrame(rows, columns=PAIRWISE_COLUMNS)
    tested = pairwise["p"].notna()
    pairwise["p_holm"] = math.nan
    pairwise.loc[tested, "p_holm"] = holm(list(pairwise.loc[tested, "p"]))
    return AcrossInstances(
        medians, average, len(complete), statistic, p, p_min, pairwise, left_out
    )


def seeds_needed(tests: int, alpha: float) -> int:
    """The fewest runs per configuration (equal numbers, no ties) for which an exact Mann–Whitney
    test can reach alpha after Holm's correction over `tests` tests."""
    n = 1
    while tests * mann_whitney_p_min(n, n) > alpha:
        n += 1
    return n


def instances_needed(tests: int, alpha: float) -> int:
    """The fewest instances (no zero or tied differences) for which an exact signed-rank test can
    reach alpha after Holm's correction over `tests` tests."""
    n = 1
    while tests * signed_rank_p_min(n) > alpha:
        n += 1
    return n


def attainable_note(p_min: pd.Series, alpha: float) -> tuple[bool, float]:
    """Whether a family of tests (their smallest attainable p each) can reach alpha after
    Holm's correction, and the smallest corrected p any of them could give."""
    values = p_min.dropna()
    if values.empty:
        return False, math.nan
    smallest = min(1.0, float(values.min()) * len(values))
    return smallest <= alpha, smallest


def performance_ratios(table: pd.DataFrame) -> pd.DataFrame:
    """Per instance and configuration, the best mean over the configurations divided by this one's
    (values are maximised, so 1 is the best); a configuration without a value, or a mean not
    above 0 where the best is, gets infinity: a ratio of a mean ≤ 0 means nothing, and a
    negative one would count as within every τ. Rows: instances; columns: configurations.
    """
    means = table.pivot_table(
        index="instance", columns="config", values="mean", aggfunc="first", sort=False
    )
    ratios = pd.DataFrame(index=means.index, columns=means.columns, dtype=float)
    for instance, row in means.iterrows():
        best = row.max()
        for config, mean in row.items():
            if math.isnan(mean):
                ratios.loc[instance, config] = math.inf
            elif mean == best:
                ratios.loc[instance, config] = 1.0
            elif mean > 0 and best > 0:
                ratios.loc[instance, config] = best / mean
            else:
                ratios.loc[instance, config] = math.inf
    return ratios


def profile(ratios: pd.Series, taus: np.ndarray) -> np.ndarray:
    """The share of instances whose ratio is at most each τ."""
    values = ratios.to_numpy(float)
    return np.array([(values <= tau).mean() for tau in taus])


def time_to_target(traces: list[pd.DataFrame | None], target: float) -> list[float]:
    """For each run's trace, the first second at which its best reached the target (inf if never)."""
    times = []
    for trace in traces:
        if trace is None or trace.empty:
            times.append(math.inf)
            continue
        reached = trace[trace["best"] >= target]
        times.append(
            float(reached["seconds"].iloc[0]) if not reached.empty else math.inf
        )
    return times


def best_at_times(trace: pd.DataFrame, grid: np.ndarray) -> np.ndarray:
    """The trace's best value at every time of the grid (NaN before its first row)."""
    seconds = trace["seconds"].to_numpy(float)
    best = trace["best"].to_numpy(float)
    index = np.searchsorted(seconds, grid, side="right") - 1
    out = np.full(len(grid), np.nan)
    valid = index >= 0
    out[valid] = np.maximum.accumulate(best)[index[valid]]
    return out
