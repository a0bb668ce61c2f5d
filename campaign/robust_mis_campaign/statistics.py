"""The report's numbers: per instance and configuration, and between configurations.

The reference of an instance is, in this order: a value proven optimal (from the
best known table, or an `exact` run whose status is `optimal`), the best known
value of the table, the best value any run reached. A run reaches it when its
value is at least the reference. Failed runs count among the runs and never reach
it; the value statistics are over the runs that did not fail.
"""

from __future__ import annotations

import math
import warnings
from dataclasses import dataclass
from itertools import combinations
from typing import Any, Iterable

import numpy as np
import pandas as pd
from scipy import stats

from .campaign_file import BestKnown


def record_frame(records: Iterable[dict[str, Any]]) -> pd.DataFrame:
    """One row per record with the columns the report uses."""
    rows = []
    for record in records:
        ok = record.get("outcome") == "ok"
        rows.append(
            {
                "instance": record.get("instance_file") or record.get("instance"),
                "sha256": record["key"].split("/")[0],
                "config": record.get("config"),
                "seed": record.get("seed"),
                "ok": ok,
                "value": record.get("value") if ok else None,
                "status": record.get("status"),
                "best_seconds": record.get("best_seconds") if ok else None,
                "trace": record.get("trace"),
                "version": record.get("project_version"),
                "commit": record.get("project_commit"),
            }
        )
    frame = pd.DataFrame(
        rows,
        columns=[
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
        ],
    )
    frame["value"] = pd.to_numeric(frame["value"])
    frame["best_seconds"] = pd.to_numeric(frame["best_seconds"])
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
        known = best_known.get(rows["sha256"].iloc[0])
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
    "mean_time_to_best",
]


def summary(frame: pd.DataFrame, refs: dict[str, Reference]) -> pd.DataFrame:
    """Per instance and configuration: runs, failed, best, mean, sample standard deviation,
    median, worst, the relative gaps of the best and the mean to the reference, the share
    of runs reaching it and the mean of best_seconds over the runs that did not fail."""
    rows = []
    for (instance, config), group in frame.groupby(["instance", "config"], sort=False):
        values = group["value"].dropna()
        reference = refs[instance].value
        empty = values.empty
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
                "mean_time_to_best": group["best_seconds"].dropna().mean(),
            }
        )
    return pd.DataFrame(rows, columns=SUMMARY_COLUMNS)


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


COMPARISON_COLUMNS = [
    "instance",
    "config_a",
    "config_b",
    "pairs",
    "wins_a",
    "wins_b",
    "ties",
    "statistic",
    "p",
    "p_holm",
]


def comparisons(frame: pd.DataFrame) -> pd.DataFrame:
    """A two-sided Wilcoxon signed-rank test per instance and pair of configurations.

    Runs are paired by seed; a seed with a failed run in either is left out. Zero
    differences are dropped (Wilcoxon's own treatment); when every pair ties the
    test is not made (statistic, p and p_holm empty).
    SciPy (1.10, Debian 12) computes the exact distribution for at most 50 pairs
    without a zero difference, and the normal approximation otherwise. The Holm correction runs over
    every test the report made (a pair not tested is no member of the family).
    """
    rows = []
    ok = frame[frame["ok"]]
    for instance, group in ok.groupby("instance", sort=False):
        configs = list(dict.fromkeys(group["config"]))
        by_seed = group.pivot_table(
            index="seed", columns="config", values="value", aggfunc="first"
        )
        for a, b in combinations(configs, 2):
            pairs = by_seed[[a, b]].dropna()
            diff = pairs[a] - pairs[b]
            row = {
                "instance": instance,
                "config_a": a,
                "config_b": b,
                "pairs": len(pairs),
                "wins_a": int((diff > 0).sum()),
                "wins_b": int((diff < 0).sum()),
                "ties": int((diff == 0).sum()),
                "statistic": math.nan,
                "p": math.nan,
            }
            if (diff != 0).any():
                with warnings.catch_warnings():
                    # SciPy's notes that zeros force the approximation and that it is rough on few pairs
                    warnings.simplefilter("ignore", UserWarning)
                    test = stats.wilcoxon(
                        pairs[a].to_numpy(float), pairs[b].to_numpy(float)
                    )
                row["statistic"] = float(test.statistic)
                row["p"] = float(test.pvalue)
            rows.append(row)
    result = pd.DataFrame(rows, columns=COMPARISON_COLUMNS)
    tested = result["p"].notna()
    result.loc[tested, "p_holm"] = holm(list(result.loc[tested, "p"]))
    return result


def performance_ratios(table: pd.DataFrame) -> pd.DataFrame:
    """Per instance and configuration, the best mean over the configurations divided by this one's
    (values are maximised, so 1 is the best); a configuration without a value, or a mean not
    above 0 where the best is, gets infinity. Rows: instances; columns: configurations.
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
