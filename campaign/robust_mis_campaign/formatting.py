"""Number formats of the report's tables: one format per column, chosen from the column's kind and values."""

from __future__ import annotations

import math
from typing import Iterable

MISSING = "–"


def _finite(values: Iterable[object]) -> list[float]:
    return [
        float(v)
        for v in values
        if isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)
    ]


def decimals(kind: str, values: Iterable[object]) -> int:
    """The decimals of a column of this kind:
    - "count": 0;
    - "value": 0 when every value is whole, else 2 (best, worst, reference, bound);
    - "statistic": 1 when every value is a multiple of 0.1, else 2 (mean, median, std. dev.);
    - "percent": 1 (the value is a share, shown times 100);
    - "seconds": enough for two significant digits of the smallest positive time, 0 to 4;
    - "p": 4; "effect": 2."""
    finite = _finite(values)
    if kind == "count":
        return 0
    if kind == "value":
        return 0 if all(v.is_integer() for v in finite) else 2
    if kind == "statistic":
        return 1 if all(abs(v * 10 - round(v * 10)) < 1e-9 for v in finite) else 2
    if kind == "percent":
        return 1
    if kind == "seconds":
        positive = [v for v in finite if v > 0]
        if not positive:
            return 2
        return max(0, min(4, 1 - math.floor(math.log10(min(positive)))))
    if kind == "p":
        return 4
    if kind == "effect":
        return 2
    raise ValueError(f"unknown column kind {kind!r}")


def format_column(
    kind: str, values: list[object], places: int | None = None
) -> list[str]:
    """The column's cells: every number with the column's decimals (by default those of its own
    values), a missing one as a dash, a text as it is."""
    places = decimals(kind, values) if places is None else places
    cells = []
    for value in values:
        if isinstance(value, str):
            cells.append(value)
        elif value is None or (isinstance(value, float) and math.isnan(value)):
            cells.append(MISSING)
        elif isinstance(value, float) and math.isinf(value):
            cells.append("∞" if value > 0 else "−∞")
        elif kind == "percent":
            cells.append(f"{100 * float(value):.{places}f}")
        elif kind == "p" and float(value) < 10**-places:
            cells.append(f"<{10**-places:.{places}f}")
        else:
            cells.append(f"{float(value):.{places}f}")
    return cells
