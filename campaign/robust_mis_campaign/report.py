"""The report of a campaign folder: DIR/report.md, the static page DIR/report.html, the paper's table
DIR/summary.csv and DIR/summary.tex, and DIR/plots/*.png."""

from __future__ import annotations

import html
import math
import sys
from dataclasses import dataclass
from datetime import datetime, timezone
from pathlib import Path

import pandas as pd

from .campaign_file import BestKnown, CampaignError, read_campaign
from .plots import (
    Plot,
    box_plots,
    colours,
    convergence_plot,
    performance_profile,
    read_trace,
    time_to_target_plot,
)
from .records import CAMPAIGN_FILE_NOTE, read_records, select_records
from .runs import expand_runs
from .statistics import (
    AcrossInstances,
    Reference,
    across_instances,
    attainable_note,
    comparisons,
    cpu_share,
    instances_needed,
    reach_times,
    record_frame,
    references,
    seeds_needed,
    summary,
    wide_summary,
)
from .tables import (
    Column,
    html_table,
    markdown,
    wide_html,
    wide_markdown,
    write_csv,
    write_tex,
)

DEFAULT_ALPHA = 0.05
# a run that got less of a core than this was slowed by other work on its machine
LOW_CPU_SHARE = 0.8

SUMMARY_TABLE = [
    Column("instance", "instance", "text"),
    Column("config", "configuration", "text"),
    Column("runs", "runs", "count"),
    Column("failed", "failed", "count"),
    Column("best", "best", "value"),
    Column("mean", "mean", "statistic"),
    Column("std", "std. dev.", "statistic"),
    Column("median", "median", "statistic"),
    Column("worst", "worst", "value"),
    Column("reference", "reference", "value"),
    Column("gap_best", "gap of best %", "percent"),
    Column("gap_mean", "gap of mean %", "percent"),
    Column("success_rate", "success %", "percent"),
    Column("time_to_reference", "time to reference (s)", "seconds"),
    Column("cpu_share", "CPU share %", "percent"),
]
COMPARISON_TABLE = [
    Column("instance", "instance", "text"),
    Column("config_a", "A", "text"),
    Column("config_b", "B", "text"),
    Column("runs_a", "runs A", "count"),
    Column("runs_b", "runs B", "count"),
    Column("failed_a", "failed A", "count"),
    Column("failed_b", "failed B", "count"),
    Column("median_a", "median A", "statistic"),
    Column("median_b", "median B", "statistic"),
    Column("a12", "A12", "effect"),
    Column("u", "U", "statistic"),
    Column("p", "p", "p"),
    Column("p_min", "smallest p", "p"),
    Column("p_holm", "p (Holm)", "p"),
]
RANK_TABLE = [
    Column("config", "configuration", "text"),
    Column("average_rank", "average rank", "effect"),
    Column("instances", "instances with a value", "count"),
]
PAIRWISE_TABLE = [
    Column("config_a", "A", "text"),
    Column("config_b", "B", "text"),
    Column("instances", "instances", "count"),
    Column("wins_a", "A better", "count"),
    Column("wins_b", "B better", "count"),
    Column("ties", "ties", "count"),
    Column("w", "W+", "statistic"),
    Column("p", "p", "p"),
    Column("p_min", "smallest p", "p"),
    Column("p_holm", "p (Holm)", "p"),
]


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


def cpu_note(frame: pd.DataFrame) -> str | None:
    """A warning when runs got less than LOW_CPU_SHARE of a core (per thread): their times are stretched."""
    shares = cpu_share(frame)
    low = shares[shares < LOW_CPU_SHARE]
    if low.empty:
        return None
    per_config = ", ".join(
        f"{config} {count}"
        for config, count in frame.loc[low.index, "config"]
        .value_counts(sort=False)
        .items()
    )
    return (
        f"{len(low)} of {int(shares.notna().sum())} runs got less than {LOW_CPU_SHARE:.0%} of a core "
        f"(lowest {low.min():.0%}; {per_config}): the machine was busy with other work, so their times and, "
        "under a time limit, their values are worse than on an idle machine. Run with fewer --jobs."
    )


def machine_facts(records: list[dict]) -> list[str]:
    """Per host: its processor model and core count, as the records give them."""
    hosts: dict[str, set[str]] = {}
    for record in records:
        model, count = record.get("cpu_model"), record.get("cpu_count")
        described = f"{model or 'processor not recorded'}" + (
            f", {count} cores" if isinstance(count, int) else ""
        )
        hosts.setdefault(str(record.get("host")), set()).add(described)
    return [
        f"machine {host}: {'; '.join(sorted(kinds))}"
        for host, kinds in sorted(hosts.items())
    ]


def plural(count: int, noun: str) -> str:
    return f"{count} {noun}" + ("" if count == 1 else "s")


@dataclass
class Significance:
    per_instance: str
    across: str
    notes: list[str]


def significance(
    tests: pd.DataFrame, across: AcrossInstances, alpha: float
) -> Significance:
    """The texts that say how the tests were made and whether any of them could reach alpha."""
    notes = []
    per_instance = (
        "Per instance, two-sided Mann–Whitney U tests of each pair of configurations: their runs are independent "
        "samples (a seed of one method has nothing to do with the same seed of another). A failed run counts "
        "as worse than every run with a value. p is exact given the ties for up to 100 runs in all (the "
        "normal approximation beyond); smallest p is the least p the two samples' sizes and ties allow. "
        "A12 (Vargha and Delaney) is the probability that a run of A beats one of B, ties counting half: "
        "0.5 is no difference, 0.71 or more (0.29 or less) a large one. A pair whose runs all tie is not tested "
        f"(dashes). p (Holm) is corrected over every test of this table; α = {alpha:g}."
    )
    tested = tests[tests["p"].notna()]
    reachable, smallest = attainable_note(tested["p_min"], alpha)
    if not tested.empty and not reachable:
        runs = int(min(tested["runs_a"].min(), tested["runs_b"].min()))
        notes.append(
            f"No per-instance test can be significant at α = {alpha:g}: with these runs (as few as {runs} per "
            f"configuration) the smallest p after Holm's correction over {plural(len(tested), 'test')} is {smallest:.4f}. "
            f"{seeds_needed(len(tested), alpha)} seeds per configuration (without failures or ties) would make it possible."
        )
    across_text = (
        "Across instances, each configuration's value on an instance is the median of its runs that did not fail. "
        f"Friedman's test over the configurations on the {plural(across.ranked_instances, 'instance')} where every one "
        "has a value (chi-square approximation), their average ranks there (1 is the best), and two-sided "
        "Wilcoxon signed-rank tests per pair on the differences of the medians relative to the instance's "
        "reference, paired by instance: zero differences dropped, p exact given the ties (up to 200 instances), "
        "p (Holm) corrected over the pairs."
    )
    if across.friedman_p_min > alpha:
        notes.append(
            f"Friedman's test cannot be significant at α = {alpha:g}: over {plural(across.ranked_instances, 'instance')} "
            f"its smallest possible p is {across.friedman_p_min:.4f}."
        )
    pairs = across.pairwise[across.pairwise["p"].notna()]
    reachable, smallest = attainable_note(pairs["p_min"], alpha)
    if not pairs.empty and not reachable:
        most = plural(int(pairs["instances"].max()), "instance")
        notes.append(
            f"No comparison across instances can be significant at α = {alpha:g}: with {most} at most, "
            f"the smallest p after Holm's correction over {plural(len(pairs), 'pair')} is {smallest:.4f}; "
            f"it takes {instances_needed(len(pairs), alpha)} instances without tied or equal medians."
        )
    left = {c: i for c, i in across.left_out.items() if i}
    if left:
        across_text += (
            " Left out for lack of a run that did not fail: "
            + "; ".join(f"{c} on {', '.join(i)}" for c, i in left.items())
            + "."
        )
    return Significance(per_instance, across_text, notes)


PAGE_STYLE = """
body { font-family: sans-serif; margin: 2em; max-width: 120em; }
table { border-collapse: collapse; margin: 1em 0; font-size: 0.9em; }
caption { text-align: left; font-weight: bold; padding: 0.3em 0; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
td.text { text-align: left; }
.warning { background: #fff3c4; border: 1px solid #c90; padding: 0.5em 1em; }
.scroll { overflow-x: auto; }
table.wide { font-size: 0.8em; }
table.wide th { font-weight: normal; }
table.wide thead tr:first-child th { font-weight: bold; }
figure { margin: 1em 0; display: inline-block; vertical-align: top; }
figure svg { max-width: 100%; height: auto; }
"""


def write_report(
    directory: Path,
    campaign_file: Path | None = None,
    alpha: float = DEFAULT_ALPHA,
    all_records: bool = False,
) -> None:
    """Writes the report of DIR's records; raises CampaignError when there are none.

    The best known values come from campaign_file's table, or else from the table of
    the campaign file that the last `run` into DIR named, when that file is still there.
    The records shown are those of the campaign's current settings (records.select_records),
    all of them with `all_records`.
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
    campaign = read_campaign(campaign_file) if campaign_file else None
    best_known: dict[str, BestKnown] = campaign.best_known if campaign else {}
    selection = select_records(
        records,
        {r.key for r in expand_runs(campaign)} if campaign else None,
        all_records,
    )
    records = selection.records
    if not records:
        raise CampaignError(
            f"{directory / 'runs.jsonl'}: no record of the campaign's current settings "
            f"({selection.left_out} of other settings; report --all-records shows them)"
        )
    frame = record_frame(records)
    refs = references(frame, best_known)
    reach = reach_times(frame, refs, lambda trace: read_trace(directory, trace))
    table = summary(frame, refs, reach)
    wide = wide_summary(frame, refs, table)
    tests = comparisons(frame)
    across = across_instances(frame, refs)
    said = significance(tests, across, alpha)
    left_out_note = (
        f"{selection.left_out} record(s) of other settings (another time limit, options or file content) "
        "are kept but left out; report --all-records shows them apart."
        if selection.left_out
        else None
    )
    notes = [
        n
        for n in (
            version_note(frame),
            beyond_proven_note(frame, refs),
            left_out_note,
            cpu_note(frame),
        )
        if n
    ] + said.notes
    for note in notes:
        print(f"robust-mis-campaign: {note}", file=sys.stderr)

    palette = colours([str(c) for c in dict.fromkeys(frame["config"])])
    plots: list[Plot] = [
        performance_profile(directory, table, palette),
        box_plots(directory, frame, palette),
    ]
    for instance, rows in frame.groupby("instance", sort=False):
        plots.append(
            time_to_target_plot(
                directory, str(instance), rows, refs[instance], reach, palette
            )
        )
        plots.append(
            convergence_plot(directory, str(instance), rows, refs[instance], palette)
        )
    write_csv(wide, directory / "summary.csv")
    write_tex(wide, directory / "summary.tex")

    campaigns = ", ".join(dict.fromkeys(str(r.get("campaign")) for r in records))
    failed = int((~frame["ok"]).sum())
    hosts = ", ".join(sorted({str(r.get("host")) for r in records}))
    version = ", ".join(sorted({str(v) for v in frame["version"]}))
    facts = [
        *machine_facts(records),
        f"campaign: {campaigns}",
        f"runs: {len(records)} ({failed} failed), on {hosts}",
        f"program: {version}",
        f"written: {datetime.now(timezone.utc).strftime('%Y-%m-%d %H:%M UTC')}",
    ]
    reference_lines = [
        f"{name}: {ref.value:g} ({ref.source})" for name, ref in refs.items()
    ]
    ranks = pd.DataFrame(
        {
            "config": list(across.values.columns),
            "average_rank": [
                across.average_ranks.get(c, math.nan) for c in across.values.columns
            ],
            "instances": [
                int(across.values[c].notna().sum()) for c in across.values.columns
            ],
        }
    )
    friedman = (
        f"Friedman: χ² = {across.friedman_statistic:.2f}, p = {across.friedman_p:.4f} (smallest possible "
        f"{across.friedman_p_min:.4f}) over {plural(across.ranked_instances, 'instance')}."
        if not math.isnan(across.friedman_p)
        else (
            "Friedman: not made (it needs three configurations and two instances where each has a value)."
            if math.isnan(across.friedman_p_min)
            else "Friedman: not made (every instance ties all configurations)."
        )
    )
    wide_note = (
        "One row per instance: its size, the reference and its kind, then per configuration the best value, "
        "the mean and standard deviation over the runs that did not fail, the share of runs reaching the "
        "reference and their median time to reach it"
        + (
            "; per exact configuration its best bound, the bound's gap to the reference, (bound − reference) / "
            "max(|bound|, 1), the runs that proved optimality and their median time"
            if wide.exact
            else ""
        )
        + ". Bold: the best per row (best, mean, success, time to the reference). sd: the standard deviation; "
        "succ.: success; t ref.: median time to reach the reference; t proof: median time to prove optimality. "
        "Also written as summary.csv and summary.tex (booktabs)."
    )

    md = [f"# Campaign report: {campaigns}", ""]
    md += [f"- {fact}" for fact in facts]
    for note in notes:
        md += ["", f"> **Warning.** {note}"]
    md += ["", "## Summary", "", wide_note, "", wide_markdown(wide), ""]
    md += [
        "## Per instance and configuration",
        "",
        "References: " + "; ".join(reference_lines) + ".",
        "",
    ]
    md += [markdown(table, SUMMARY_TABLE), ""]
    md += ["## Between configurations on each instance", "", said.per_instance, ""]
    md += [
        markdown(tests, COMPARISON_TABLE)
        if not tests.empty
        else "No pair of configurations to compare.",
        "",
    ]
    md += [
        "## Across instances",
        "",
        said.across,
        "",
        friedman,
        "",
        markdown(ranks, RANK_TABLE),
        "",
    ]
    md += [
        markdown(across.pairwise, PAIRWISE_TABLE)
        if not across.pairwise.empty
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
    page += [
        f'<p class="warning"><strong>Warning.</strong> {html.escape(note)}</p>'
        for note in notes
    ]
    page += [
        "<h2>Summary</h2>",
        f"<p>{html.escape(wide_note)}</p>",
        f'<div class="scroll">{wide_html(wide, "Per instance")}</div>',
        "<h2>Per instance and configuration</h2>",
        f"<p>References: {html.escape('; '.join(reference_lines))}.</p>",
        html_table(
            table,
            SUMMARY_TABLE,
            "Values, gaps to the reference, success, time and CPU share",
        ),
        "<h2>Between configurations on each instance</h2>",
        f"<p>{html.escape(said.per_instance)}</p>",
        html_table(tests, COMPARISON_TABLE, "Mann–Whitney U tests and A12")
        if not tests.empty
        else "<p>No pair of configurations to compare.</p>",
        "<h2>Across instances</h2>",
        f"<p>{html.escape(said.across)}</p>",
        f"<p>{html.escape(friedman)}</p>",
        html_table(ranks, RANK_TABLE, "Average ranks"),
        html_table(
            across.pairwise,
            PAIRWISE_TABLE,
            "Wilcoxon signed-rank tests over the instances",
        )
        if not across.pairwise.empty
        else "<p>No pair of configurations to compare.</p>",
        "<h2>Plots</h2>",
    ]
    page += [
        f"<figure>{plot.svg}<figcaption>{html.escape(plot.title)}</figcaption></figure>"
        for plot in plots
    ]
    page += ["</body>", "</html>", ""]
    (directory / "report.html").write_text("\n".join(page), encoding="utf-8")
