"""The report's tables as Markdown, HTML, CSV and LaTeX (booktabs)."""

from __future__ import annotations

import html
import math
from dataclasses import dataclass
from pathlib import Path

import pandas as pd

from .formatting import MISSING, decimals, format_column
from .statistics import EXACT_BLOCK, WIDE_BLOCK, WideTable


@dataclass(frozen=True)
class Column:
    name: str  # the frame's column
    heading: str
    kind: str  # "text" or a kind of formatting.decimals
    group: str = ""  # columns of one group share their decimals (the same statistic of every configuration)


def cells(frame: pd.DataFrame, columns: list[Column]) -> list[list[str]]:
    """The formatted cells, row by row."""
    groups: dict[str, list[object]] = {}
    for c in columns:
        if c.group:
            groups.setdefault(c.group, []).extend(frame[c.name])
    formatted = [
        (
            [str(v) for v in frame[c.name]]
            if c.kind == "text"
            else format_column(
                c.kind,
                list(frame[c.name]),
                decimals(c.kind, groups[c.group]) if c.group else None,
            )
        )
        for c in columns
    ]
    return [list(row) for row in zip(*formatted)] if formatted else []


def markdown(
    frame: pd.DataFrame, columns: list[Column], bold: set[tuple[int, str]] | None = None
) -> str:
    """A Markdown table; a cell (row number, column name) in `bold` is set in bold."""
    bold = bold or set()
    lines = [
        "| " + " | ".join(c.heading for c in columns) + " |",
        "|" + "".join("---|" if c.kind == "text" else "--:|" for c in columns),
    ]
    for i, row in enumerate(cells(frame, columns)):
        shown = [
            f"**{v}**" if (i, c.name) in bold and v != MISSING else v
            for v, c in zip(row, columns)
        ]
        lines.append("| " + " | ".join(v.replace("|", "\\|") for v in shown) + " |")
    return "\n".join(lines)


def html_table(
    frame: pd.DataFrame,
    columns: list[Column],
    caption: str,
    bold: set[tuple[int, str]] | None = None,
    groups: str = "",
) -> str:
    bold = bold or set()
    head = "".join(f"<th>{html.escape(c.heading)}</th>" for c in columns)
    body = []
    for i, row in enumerate(cells(frame, columns)):
        tds = []
        for v, c in zip(row, columns):
            text = html.escape(v)
            if (i, c.name) in bold and v != MISSING:
                text = f"<strong>{text}</strong>"
            tds.append(
                f'<td class="{"text" if c.kind == "text" else "number"}">{text}</td>'
            )
        body.append("<tr>" + "".join(tds) + "</tr>\n")
    return (
        f"<table>\n<caption>{html.escape(caption)}</caption>\n<thead>{groups}<tr>{head}</tr></thead>\n"
        f"<tbody>\n{''.join(body)}</tbody>\n</table>"
    )


WIDE_HEADINGS = {
    "best": ("best", "value"),
    "mean": ("mean", "statistic"),
    "std": ("sd", "statistic"),
    "success_rate": ("succ. %", "percent"),
    "time_to_reference": ("t ref. (s)", "seconds"),
    "bound": ("bound", "value"),
    "gap": ("gap %", "percent"),
    "proved": ("proved", "text"),
    "time_to_prove": ("t proof (s)", "seconds"),
}


def wide_columns(wide: WideTable, prefix_heading: bool) -> list[Column]:
    columns = [
        Column("instance", "instance", "text"),
        Column("n", "n", "count"),
        Column("m", "m", "count"),
        Column("k", "k", "count"),
        Column("reference", "reference", "value"),
        Column("reference_kind", "kind", "text"),
    ]
    blocks = [(config, WIDE_BLOCK) for config in wide.configs]
    blocks += [(config, EXACT_BLOCK) for config in wide.exact]
    for config, block in blocks:
        for name in block:
            heading, kind = WIDE_HEADINGS[name]
            columns.append(
                Column(
                    f"{config}:{name}",
                    f"{config} {heading}" if prefix_heading else heading,
                    kind,
                    name,
                )
            )
    return columns


def best_cells(wide: WideTable) -> set[tuple[int, str]]:
    """Per row and statistic (best, mean, success, time to the reference) the configurations that do best."""
    marked = set()
    for i, (_, row) in enumerate(wide.frame.iterrows()):
        for statistic, direction in wide.better.items():
            values = {c: row[f"{c}:{statistic}"] for c in wide.configs}
            finite = {
                c: float(v)
                for c, v in values.items()
                if isinstance(v, (int, float)) and math.isfinite(v)
            }
            if not finite:
                continue
            target = (
                max(finite.values()) if direction == "max" else min(finite.values())
            )
            if direction == "max" and statistic == "success_rate" and target == 0:
                continue
            marked |= {
                (i, f"{c}:{statistic}") for c, v in finite.items() if v == target
            }
    return marked


def write_csv(wide: WideTable, path: Path) -> None:
    """summary.csv: the wide table with every number in full (shares as 0..1, times in seconds)."""
    frame = wide.frame.copy()
    for column in frame.columns:
        numbers = pd.to_numeric(frame[column], errors="coerce")
        finite = numbers[numbers.notna()]
        if (
            frame[column].dtype != object
            and not finite.empty
            and (finite == finite.round()).all()
        ):
            frame[column] = numbers.astype("Int64")
    frame.columns = [c.replace(":", "_") for c in frame.columns]
    frame.to_csv(path, index=False, na_rep="", lineterminator="\n")


TEX_SPECIALS = {
    "\\": r"\textbackslash{}",
    "&": r"\&",
    "%": r"\%",
    "$": r"\$",
    "#": r"\#",
    "_": r"\_",
    "{": r"\{",
    "}": r"\}",
    "~": r"\textasciitilde{}",
    "^": r"\textasciicircum{}",
}


TEX_HEADINGS = {
    "std": "sd",
    "success_rate": r"succ.\,\%",
    "time_to_reference": r"$t_{\mathrm{ref}}$ (s)",
    "gap": r"gap \%",
    "time_to_prove": r"$t_{\mathrm{proof}}$ (s)",
}


def tex_escape(text: str) -> str:
    return "".join(TEX_SPECIALS.get(ch, ch) for ch in text)


def write_tex(wide: WideTable, path: Path) -> None:
    """summary.tex: the wide table as a booktabs tabular to \\input, the best per row in bold."""
    columns = wide_columns(wide, prefix_heading=False)
    bold = best_cells(wide)
    rows = cells(wide.frame, columns)
    alignment = "l" + "r" * 4 + "l" + "r" * (len(columns) - 6)
    groups = [r" \multicolumn{6}{c}{}"]
    rules = []
    start = 7
    for config in wide.configs:
        groups.append(
            rf"\multicolumn{{{len(WIDE_BLOCK)}}}{{c}}{{{tex_escape(config)}}}"
        )
        rules.append(rf"\cmidrule(lr){{{start}-{start + len(WIDE_BLOCK) - 1}}}")
        start += len(WIDE_BLOCK)
    for config in wide.exact:
        groups.append(
            rf"\multicolumn{{{len(EXACT_BLOCK)}}}{{c}}{{{tex_escape(config)}: proof}}"
        )
        rules.append(rf"\cmidrule(lr){{{start}-{start + len(EXACT_BLOCK) - 1}}}")
        start += len(EXACT_BLOCK)
    headings = [
        "instance",
        "$n$",
        "$m$",
        "$k$",
        "ref.",
        "kind",
        *(TEX_HEADINGS.get(c.group, tex_escape(c.heading)) for c in columns[6:]),
    ]
    lines = [
        "% Written by robust-mis-campaign report; needs \\usepackage{booktabs}. Bold: the best per row.",
        f"\\begin{{tabular}}{{{alignment}}}",
        r"\toprule",
        " & ".join(groups) + r" \\",
        " ".join(rules),
        " & ".join(headings) + r" \\",
        r"\midrule",
    ]
    for i, row in enumerate(rows):
        shown = []
        for value, column in zip(row, columns):
            text = (
                "--"
                if value == MISSING
                else tex_escape(value).replace("∞", r"$\infty$").replace("−", "-")
            )
            if (i, column.name) in bold and value != MISSING:
                text = rf"\textbf{{{text}}}"
            shown.append(text)
        lines.append(" & ".join(shown) + r" \\")
    lines += [r"\bottomrule", r"\end{tabular}", ""]
    path.write_text("\n".join(lines), encoding="utf-8")


def wide_html(wide: WideTable, caption: str) -> str:
    columns = wide_columns(wide, prefix_heading=False)
    groups = '<tr><th colspan="6"></th>'
    groups += "".join(
        f'<th colspan="{len(WIDE_BLOCK)}">{html.escape(c)}</th>' for c in wide.configs
    )
    groups += "".join(
        f'<th colspan="{len(EXACT_BLOCK)}">{html.escape(c)}: proof</th>'
        for c in wide.exact
    )
    groups += "</tr>"
    return html_table(wide.frame, columns, caption, best_cells(wide), groups).replace(
        "<table>", '<table class="wide">', 1
    )


def wide_markdown(wide: WideTable) -> str:
    return markdown(
        wide.frame, wide_columns(wide, prefix_heading=True), best_cells(wide)
    )
