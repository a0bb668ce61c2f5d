"""The report of a campaign folder: DIR/report.md, the static page DIR/report.html and DIR/plots/*.png."""

from __future__ import annotations

import html
import math
import sys
from datetime import datetime, timezone
from pathlib import Path
from typing import Any

import pandas as pd

from .campaign_file import BestKnown, CampaignError, read_campaign
from .plots import (
    Plot,
    box_plots,
    convergence_plot,
    performance_profile,
    time_to_target_plot,
)
from .records import CAMPAIGN_FILE_NOTE, read_records
from .statistics import Reference, comparisons, record_frame, references, summary

SUMMARY_HEADINGS = {
    "instance": "instance",
    "config": "configuration",
    "runs": "runs",
    "failed": "failed",
    "best": "best",
    "mean": "mean",
    "std": "std. dev.",
    "median": "median",
    "worst": "worst",
    "reference": "reference",
    "gap_best": "gap of best %",
    "gap_mean": "gap of mean %",
    "success_rate": "success %",
    "mean_time_to_best": "mean time to best (s)",
}
COMPARISON_HEADINGS = {
    "instance": "instance",
    "config_a": "A",
    "config_b": "B",
    "pairs": "seeds paired",
    "wins_a": "A better",
    "wins_b": "B better",
    "ties": "ties",
    "statistic": "W",
    "p": "p",
    "p_holm": "p (Holm)",
}


def cell(column: str, value: Any) -> str:
    """A table cell: shares in percent with two decimals, p-values with four digits, whole
    values in full, other numbers with six significant digits, a missing one as a dash.
    """
    if isinstance(value, float) and math.isnan(value):
        return "–"
    if column in ("gap_best", "gap_mean", "success_rate"):
        return f"{100 * value:.2f}"
    if column in ("p", "p_holm"):
        return f"{value:.4g}"
    if isinstance(value, float):
        return str(int(value)) if value.is_integer() else f"{value:.6g}"
    return str(value)


def markdown_table(frame: pd.DataFrame, headings: dict[str, str]) -> str:
    columns = list(headings)
    lines = [
        "| " + " | ".join(headings[c] for c in columns) + " |",
        "|" + "---|" * len(columns),
    ]
    for _, row in frame.iterrows():
        lines.append(
            "| "
            + " | ".join(cell(c, row[c]).replace("|", "\\|") for c in columns)
            + " |"
        )
    return "\n".join(lines)


def html_table(frame: pd.DataFrame, headings: dict[str, str], caption: str) -> str:
    columns = list(headings)
    head = "".join(f"<th>{html.escape(headings[c])}</th>" for c in columns)
    body = "".join(
        "<tr>"
        + "".join(f"<td>{html.escape(cell(c, row[c]))}</td>" for c in columns)
        + "</tr>\n"
        for _, row in frame.iterrows()
    )
    caption_html = f"<caption>{html.escape(caption)}</caption>"
    return f"<table>\n{caption_html}\n<thead><tr>{head}</tr></thead>\n<tbody>\n{body}</tbody>\n</table>"


def version_note(frame: pd.DataFrame) -> str | None:
    """A warning when the records come from more than one program version or commit."""
    pairs = sorted(
        {(str(v), str(c)) for v, c in zip(frame["version"], frame["commit"])}
    )
    if len(pairs) <= 1:
        return None
    listed = "; ".join(f"{v} (commit {c})" for v, c in pairs)
    return f"The records come from {len(pairs)} different program versions: {listed}. Their values may not be comparable."


def beyond_proven_note(frame: pd.DataFrame, refs: dict[str, Reference]) -> str | None:
    """A warning when a run claims more than a value proven optimal: the proof, the table or the run is wrong."""
    beyond = []
    for instance, ref in refs.items():
        found = frame[frame["instance"] == instance]["value"].max()
        if ref.source == "proven" and found > ref.value:
            beyond.append(f"{instance} ({found:g} > {ref.value:g})")
    if not beyond:
        return None
    return (
        "A run's value exceeds the proven optimum on "
        + ", ".join(beyond)
        + ": check the best known table and the runs."
    )


PAGE_STYLE = """
body { font-family: sans-serif; margin: 2em; max-width: 75em; }
table { border-collapse: collapse; margin: 1em 0; }
caption { text-align: left; font-weight: bold; padding: 0.3em 0; }
th, td { border: 1px solid #999; padding: 0.2em 0.6em; text-align: right; }
th:first-child, td:first-child, th:nth-child(2), td:nth-child(2) { text-align: left; }
.warning { background: #fff3c4; border: 1px solid #c90; padding: 0.5em 1em; }
figure { margin: 1em 0; }
figure svg { max-width: 100%; height: auto; }
"""


def write_report(directory: Path, campaign_file: Path | None = None) -> None:
    """Writes the report of DIR's records; raises CampaignError when there are none.

    The best known values come from campaign_file's table, or else from the table of
    the campaign file that the last `run` into DIR named, when that file is still there.
    """
    records = list(read_records(directory).values())
    if not records:
        raise CampaignError(f"{directory / 'runs.jsonl'}: no run records")
    if campaign_file is None:
        remembered = directory / CAMPAIGN_FILE_NOTE
        if (
            remembered.is_file()
            and Path(remembered.read_text(encoding="utf-8").strip()).is_file()
        ):
            campaign_file = Path(remembered.read_text(encoding="utf-8").strip())
    best_known: dict[str, BestKnown] = (
        read_campaign(campaign_file).best_known if campaign_file else {}
    )
    frame = record_frame(records)
    refs = references(frame, best_known)
    table = summary(frame, refs)
    tests = comparisons(frame)
    notes = [n for n in (version_note(frame), beyond_proven_note(frame, refs)) if n]
    for note in notes:
        print(f"robust-mis-campaign: {note}", file=sys.stderr)

    plots: list[Plot] = [
        performance_profile(directory, table),
        box_plots(directory, frame),
    ]
    for instance, rows in frame.groupby("instance", sort=False):
        plots.append(
            time_to_target_plot(directory, str(instance), rows, refs[instance])
        )
        plots.append(convergence_plot(directory, str(instance), rows))

    campaigns = ", ".join(dict.fromkeys(str(r.get("campaign")) for r in records))
    failed = int((~frame["ok"]).sum())
    hosts = ", ".join(sorted({str(r.get("host")) for r in records}))
    version = ", ".join(sorted({str(v) for v in frame["version"]}))
    facts = [
        f"campaign: {campaigns}",
        f"runs: {len(records)} ({failed} failed), on {hosts}",
        f"program: {version}",
        f"written: {datetime.now(timezone.utc).strftime('%Y-%m-%d %H:%M UTC')}",
    ]
    reference_lines = [
        f"{name}: {ref.value:g} ({ref.source})" for name, ref in refs.items()
    ]
    test_note = (
        "Two-sided Wilcoxon signed-rank tests over the seeds both configurations ran without failing "
        "(zero differences dropped); p (Holm) is corrected over every test of this report."
    )

    md = [f"# Campaign report: {campaigns}", ""]
    md += [f"- {fact}" for fact in facts]
    for note in notes:
        md += ["", f"> **Warning.** {note}"]
    md += [
        "",
        "## Per instance and configuration",
        "",
        "References: " + "; ".join(reference_lines) + ".",
        "",
    ]
    md += [
        markdown_table(table, SUMMARY_HEADINGS),
        "",
        "## Between configurations",
        "",
        test_note,
        "",
    ]
    md += [
        markdown_table(tests, COMPARISON_HEADINGS)
        if not tests.empty
        else "No pair of configurations to compare.",
        "",
    ]
    md += ["## Plots", ""]
    md += [f"![{plot.title}]({plot.png})\n" for plot in plots]
    (directory / "report.md").write_text("\n".join(md), encoding="utf-8")

    title = html.escape(f"Campaign report: {campaigns}")
    page = [
        "<!DOCTYPE html>",
        '<html lang="en">',
        f'<head><meta charset="utf-8"><title>{title}</title><style>{PAGE_STYLE}</style></head>',
        "<body>",
        f"<h1>{title}</h1>",
        "<ul>" + "".join(f"<li>{html.escape(f)}</li>" for f in facts) + "</ul>",
    ]
    for note in notes:
        page.append(
            f'<p class="warning"><strong>Warning.</strong> {html.escape(note)}</p>'
        )
    page += [
        "<h2>Per instance and configuration</h2>",
        f"<p>References: {html.escape('; '.join(reference_lines))}.</p>",
        html_table(
            table, SUMMARY_HEADINGS, "Values, gaps to the reference, success and time"
        ),
        "<h2>Between configurations</h2>",
        f"<p>{html.escape(test_note)}</p>",
        html_table(tests, COMPARISON_HEADINGS, "Wilcoxon signed-rank tests")
        if not tests.empty
        else "<p>No pair of configurations to compare.</p>",
        "<h2>Plots</h2>",
    ]
    for plot in plots:
        page.append(
            f"<figure>{plot.svg}<figcaption>{html.escape(plot.title)}</figcaption></figure>"
        )
    page += ["</body>", "</html>", ""]
    (directory / "report.html").write_text("\n".join(page), encoding="utf-8")
