"""The report's plots, each written as a PNG under DIR/plots/ and returned as SVG text for the page."""

from __future__ import annotations

import io
import math
import re
import textwrap
from dataclasses import dataclass
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.colors  # noqa: E402
import matplotlib.ticker  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

from .statistics import (  # noqa: E402
    Reference,
    best_at_times,
    performance_ratios,
    profile,
)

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


def colours(configs: list[str]) -> dict[str, str]:
    """One colour per configuration, from its place in the campaign's list (the same in every plot)."""
    palette = plt.get_cmap("tab10").colors + plt.get_cmap("Dark2").colors
    return {
        config: matplotlib.colors.to_hex(palette[i % len(palette)])
        for i, config in enumerate(configs)
    }


LINE_STYLES = ["-", "--", "-.", ":"]


def _line(palette: dict[str, str], config: str) -> dict[str, object]:
    """The configuration's colour and, so that lines lying on each other stay apart, its dash pattern."""
    return {
        "color": palette[config],
        "linestyle": LINE_STYLES[list(palette).index(config) % len(LINE_STYLES)],
    }


def _title(axes: plt.Axes, text: str) -> None:
    # wrapped rather than cut: long instance paths stay whole
    axes.set_title(
        "\n".join(textwrap.wrap(text, 60, break_on_hyphens=False)), fontsize=10
    )


def _log_time_axis(axes: plt.Axes, start: float, end: float) -> None:
    axes.set_xscale("log")
    axes.set_xlim(start, end)
    # plain numbers (0.01, 0.1, 1) rather than powers of ten
    axes.xaxis.set_major_formatter(
        matplotlib.ticker.FuncFormatter(lambda value, _: f"{value:g}")
    )
    axes.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())


def performance_profile(
    directory: Path, table: pd.DataFrame, palette: dict[str, str]
) -> Plot:
    ratios = performance_ratios(table)
    finite = ratios.to_numpy(float)
    finite = finite[np.isfinite(finite)]
    top = max(1.05, float(finite.max()) * 1.05 if finite.size else 1.05)
    taus = np.linspace(1.0, top, 400)
    figure, axes = plt.subplots(figsize=(6.4, 4))
    for config in ratios.columns:
        axes.step(
            taus,
            profile(ratios[config], taus),
            where="post",
            label=str(config),
            **_line(palette, str(config)),
        )
    axes.set_xlabel("τ (best mean value / configuration's mean value)")
    axes.set_ylabel("share of instances with ratio ≤ τ")
    axes.set_ylim(-0.02, 1.02)
    _title(
        axes,
        f"Performance profile over {len(ratios)} instance"
        + ("" if len(ratios) == 1 else "s"),
    )
    axes.legend()
    return _save(figure, directory, "performance_profile", "Performance profile")


def read_trace(directory: Path, trace: object) -> pd.DataFrame | None:
    """A run's trace (the `trace` field of its record), or None when it is missing or unreadable."""
    if not isinstance(trace, str) or not (directory / trace).is_file():
        return None
    try:
        frame = pd.read_csv(directory / trace)
    except (ValueError, OSError):
        return None
    if not {"seconds", "best"} <= set(frame.columns):
        return None
    return frame


def reach_curve(
    times: np.ndarray, start: float, end: float
) -> tuple[list[float], list[float]]:
    """The steps of the share of runs (inf: never) that reached the target by each time, from start
    to end: every run counts in the share, and the curve holds its last level up to the end.
    """
    reached = np.sort(np.clip(times[np.isfinite(times)], start, end))
    shares = list(np.arange(1, len(reached) + 1) / len(times)) if len(times) else []
    return [start, *reached, end], [0.0, *shares, shares[-1] if shares else 0.0]


def time_to_target_plot(
    directory: Path,
    instance: str,
    rows: pd.DataFrame,
    reference: Reference,
    reach: pd.Series,
    palette: dict[str, str],
) -> Plot:
    """Per configuration the share of its runs (failed ones included) that reached the reference by
    each time, on a log time axis up to its time limit."""
    figure, axes = plt.subplots(figsize=(6.4, 4))
    limit = (
        float(rows["time_limit"].max())
        if rows["time_limit"].notna().any()
        else math.nan
    )
    reached_all = reach[rows.index]
    reached_all = reached_all[np.isfinite(reached_all) & (reached_all > 0)]
    start = max(float(reached_all.min()) / 2 if not reached_all.empty else 1e-3, 1e-5)
    end = (
        limit
        if math.isfinite(limit) and limit > start
        else max(
            float(reached_all.max()) * 2 if not reached_all.empty else 1, start * 10
        )
    )
    for config, group in rows.groupby("config", sort=False):
        times = reach[group.index].to_numpy(float)
        # each configuration's curve runs to its own time limit (the exact solver's may be longer)
        own = (
            float(group["time_limit"].max())
            if group["time_limit"].notna().any()
            else math.nan
        )
        xs, ys = reach_curve(times, start, own if start < own <= end else end)
        axes.step(
            xs,
            ys,
            where="post",
            label=f"{config} ({int(np.isfinite(times).sum())}/{len(times)})",
            **_line(palette, str(config)),
        )
    _log_time_axis(axes, start, end)
    axes.set_ylim(-0.02, 1.02)
    axes.set_xlabel(
        "seconds (log scale)"
        + (" up to the time limit" if math.isfinite(limit) else "")
    )
    axes.set_ylabel("share of runs at the reference")
    _title(
        axes,
        (
            f"{instance}: time to reach {reference.value:g} ({reference.source})"
            if math.isfinite(reference.value)
            else f"{instance}: no run has a value, no reference"
        ),
    )
    axes.legend(title="configuration (reached/runs)", fontsize=8, title_fontsize=8)
    return _save(
        figure,
        directory,
        f"time_to_target-{slug(instance)}",
        f"Time to reach the reference: {instance}",
    )


def convergence_plot(
    directory: Path,
    instance: str,
    rows: pd.DataFrame,
    reference: Reference,
    palette: dict[str, str],
) -> Plot:
    figure, axes = plt.subplots(figsize=(6.4, 4))
    traces: dict[str, list[pd.DataFrame]] = {}
    for config, group in rows.groupby("config", sort=False):
        loaded = [
            read_trace(directory, t) for t, ok in zip(group["trace"], group["ok"]) if ok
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
        if not shown.any():  # every run ended before the grid's first time
            continue
        low, mid, high = (np.full(len(grid), np.nan) for _ in range(3))
        if shown.any():
            low[shown], mid[shown], high[shown] = np.nanpercentile(
                curves[:, shown], [25, 50, 75], axis=0
            )
        colour = palette[config]
        axes.step(
            grid,
            mid,
            where="post",
            label=f"{config} (median of {len(ts)})",
            linewidth=1.6,
            **_line(palette, config),
        )
        axes.fill_between(
            grid, low, high, step="post", alpha=0.25, color=colour, linewidth=0
        )
    if math.isfinite(reference.value):
        axes.axhline(
            reference.value,
            color="grey",
            linestyle=(0, (1, 1)),
            linewidth=2.5,
            zorder=0,  # under the curves that reach it
            label=f"reference {reference.value:g} ({reference.source})",
        )
    _log_time_axis(axes, start, end)
    axes.set_xlabel("seconds (log scale)")
    axes.set_ylabel("best value")
    _title(
        axes,
        f"{instance}: best value against time (median, quartiles)",
    )
    if axes.get_legend_handles_labels()[0]:
        axes.legend(fontsize=8)
    else:
        axes.text(
            0.5,
            0.5,
            "no run with a trace",
            transform=axes.transAxes,
            ha="center",
            va="center",
        )
    return _save(
        figure, directory, f"convergence-{slug(instance)}", f"Convergence: {instance}"
    )


def box_plots(directory: Path, frame: pd.DataFrame, palette: dict[str, str]) -> Plot:
    instances = list(dict.fromkeys(frame["instance"]))
    columns = min(3, len(instances))
    lines = math.ceil(len(instances) / columns)
    figure, grid = plt.subplots(
        lines, columns, figsize=(4.5 * columns, 3.8 * lines), squeeze=False
    )
    for axes, instance in zip(grid.flat, instances):
        rows = frame[(frame["instance"] == instance) & frame["ok"]]
        configs = [
            str(c)
            for c in dict.fromkeys(frame[frame["instance"] == instance]["config"])
        ]
        boxes = axes.boxplot(
            [rows[rows["config"] == c]["value"].to_numpy(float) for c in configs],
            labels=configs,
            patch_artist=True,
            medianprops={"color": "black"},
            showfliers=False,  # the points show every run
        )
        for place, (patch, config) in enumerate(zip(boxes["boxes"], configs), 1):
            patch.set_facecolor(palette[config])
            patch.set_alpha(0.4)
            # every run as a point, spread evenly across the box (no random jitter: the same file each time)
            values = rows[rows["config"] == config]["value"].to_numpy(float)
            spread = (
                np.linspace(-0.15, 0.15, len(values))
                if len(values) > 1
                else np.zeros(len(values))
            )
            axes.scatter(
                place + spread,
                values,
                s=12,
                color=palette[config],
                zorder=3,
                edgecolors="black",
                linewidths=0.3,
            )
        axes.tick_params(axis="x", labelrotation=30, labelsize=8)
        _title(axes, str(instance))
        axes.set_ylabel("value")
    for axes in list(grid.flat)[len(instances) :]:
        axes.set_visible(False)
    return _save(
        figure,
        directory,
        "values_boxplot",
        "Values per configuration (runs that did not fail)",
    )
