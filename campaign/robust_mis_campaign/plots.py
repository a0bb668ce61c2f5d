"""The report's plots, each written as a PNG under DIR/plots/ and returned as SVG text for the page."""

from __future__ import annotations

import io
import math
import re
from dataclasses import dataclass
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

from .statistics import (  # noqa: E402
    Reference,
    best_at_times,
    performance_ratios,
    profile,
    time_to_target,
)  # noqa: E402

# Fixed metadata and hash salt, so the same records give the same files.
plt.rcParams["svg.hashsalt"] = "robust-mis-campaign"
plt.rcParams["svg.fonttype"] = "none"
PNG_METADATA = {"Software": None}
SVG_METADATA = {"Date": None}


@dataclass(frozen=True)
class Plot:
    title: str
    png: str  # the path under DIR
    svg: str  # the figure as SVG text


def slug(text: str) -> str:
    return re.sub(r"[^A-Za-z0-9._-]+", "_", text).strip("_") or "instance"


def _save(figure: plt.Figure, directory: Path, name: str, title: str) -> Plot:
    plots = directory / "plots"
    plots.mkdir(exist_ok=True)
    figure.tight_layout()
    figure.savefig(plots / f"{name}.png", dpi=100, metadata=PNG_METADATA)
    svg = io.StringIO()
    figure.savefig(svg, format="svg", metadata=SVG_METADATA)
    plt.close(figure)
    text = svg.getvalue()
    return Plot(title, f"plots/{name}.png", text[text.index("<svg") :])


def performance_profile(directory: Path, table: pd.DataFrame) -> Plot:
    ratios = performance_ratios(table)
    finite = ratios.to_numpy(float)
    finite = finite[np.isfinite(finite)]
    top = max(1.05, float(finite.max()) * 1.05 if finite.size else 1.05)
    taus = np.linspace(1.0, top, 400)
    figure, axes = plt.subplots(figsize=(6, 4))
    for config in ratios.columns:
        axes.step(taus, profile(ratios[config], taus), where="post", label=str(config))
    axes.set_xlabel("τ (best mean value / configuration's mean value)")
    axes.set_ylabel("share of instances with ratio ≤ τ")
    axes.set_ylim(-0.02, 1.02)
    axes.set_title(f"Performance profile over {len(ratios)} instance(s)")
    axes.legend()
    return _save(figure, directory, "performance_profile", "Performance profile")


def _read_trace(directory: Path, trace: object) -> pd.DataFrame | None:
    if not isinstance(trace, str) or not (directory / trace).is_file():
        return None
    try:
        frame = pd.read_csv(directory / trace)
    except (ValueError, OSError):
        return None
    if not {"seconds", "best"} <= set(frame.columns):
        return None
    return frame


def time_to_target_plot(
    directory: Path, instance: str, rows: pd.DataFrame, reference: Reference
) -> Plot:
    figure, axes = plt.subplots(figsize=(6, 4))
    longest = 0.0
    for config, group in rows.groupby("config", sort=False):
        traces = [
            _read_trace(directory, t) if ok else None
            for t, ok in zip(group["trace"], group["ok"])
        ]
        times = sorted(time_to_target(traces, reference.value))
        reached = [t for t in times if math.isfinite(t)]
        longest = max([longest, *reached])
        if reached:
            shares = np.arange(1, len(reached) + 1) / len(times)
            axes.step(
                [0.0, *reached],
                [0.0, *shares],
                where="post",
                label=f"{config} ({len(reached)}/{len(times)})",
            )
        else:
            axes.plot([], [], label=f"{config} (0/{len(times)})")
    axes.set_xlim(0, longest * 1.05 if longest > 0 else 1)
    axes.set_ylim(-0.02, 1.02)
    axes.set_xlabel("seconds")
    axes.set_ylabel("share of runs at the target")
    axes.set_title(f"{instance}: time to {reference.value:g} ({reference.source})")
    axes.legend()
    return _save(
        figure,
        directory,
        f"time_to_target-{slug(instance)}",
        f"Time to target: {instance}",
    )


def convergence_plot(directory: Path, instance: str, rows: pd.DataFrame) -> Plot:
    figure, axes = plt.subplots(figsize=(6, 4))
    traces: dict[str, list[pd.DataFrame]] = {}
    for config, group in rows.groupby("config", sort=False):
        loaded = [
            _read_trace(directory, t)
            for t, ok in zip(group["trace"], group["ok"])
            if ok
        ]
        traces[str(config)] = [t for t in loaded if t is not None and not t.empty]
    times = [float(s) for ts in traces.values() for t in ts for s in t["seconds"]]
    # a log time axis shows the first milliseconds and the last seconds alike
    start = max(min((s for s in times if s > 0), default=1e-3), 1e-4)
    end = max(max(times, default=1.0), start * 10)
    grid = np.geomspace(start, end, 300)
    for config, ts in traces.items():
        if not ts:
            continue
        curves = np.vstack([best_at_times(t, grid) for t in ts])
        # a run holds its last best until it ends; the curve stops where the config's last run did,
        # and starts once every run has its first best (a median over the runs begun so far would
        # drop as later, lower runs join it)
        last = max(float(t["seconds"].max()) for t in ts)
        shown = ~np.any(np.isnan(curves), axis=0) & (grid <= last * 1.0001)
        low, mid, high = (np.full(len(grid), np.nan) for _ in range(3))
        low[shown], mid[shown], high[shown] = np.nanpercentile(
            curves[:, shown], [25, 50, 75], axis=0
        )
        line = axes.step(
            grid, mid, where="post", label=f"{config} (median of {len(ts)})"
        )[0]
        axes.fill_between(
            grid, low, high, step="post", alpha=0.25, color=line.get_color()
        )
    axes.set_xscale("log")
    axes.set_xlabel("seconds (log scale)")
    axes.set_ylabel("best value")
    axes.set_title(f"{instance}: best against time (median, quartiles)")
    axes.legend()
    return _save(
        figure, directory, f"convergence-{slug(instance)}", f"Convergence: {instance}"
    )


def box_plots(directory: Path, frame: pd.DataFrame) -> Plot:
    instances = list(dict.fromkeys(frame["instance"]))
    columns = min(3, len(instances))
    lines = math.ceil(len(instances) / columns)
    figure, grid = plt.subplots(
        lines, columns, figsize=(4 * columns, 3.5 * lines), squeeze=False
    )
    for axes, instance in zip(grid.flat, instances):
        rows = frame[(frame["instance"] == instance) & frame["ok"]]
        configs = list(dict.fromkeys(frame[frame["instance"] == instance]["config"]))
        axes.boxplot(
            [rows[rows["config"] == c]["value"].to_numpy(float) for c in configs],
            labels=configs,
        )
        axes.set_title(instance, fontsize=9)
        axes.set_ylabel("value")
    for axes in list(grid.flat)[len(instances) :]:
        axes.set_visible(False)
    return _save(figure, directory, "values_boxplot", "Values per configuration")
