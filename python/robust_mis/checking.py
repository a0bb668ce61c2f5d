"""Checking a set against an instance."""

from __future__ import annotations

from typing import Any, NamedTuple

from . import _robust_mis
from .instance import Instance, _integer_array


class Check(NamedTuple):
    """What a set is worth: its robust value (the smallest scenario weight),
    its weight in every scenario and the scenarios whose weight is the value."""

    value: int
    scenario_weights: list[int]
    binding_scenarios: list[int]


def check(instance: Instance, vertices: Any) -> Check:
    """Checks the set `vertices` (numbered from the instance's vertex base, as
    a result gives them) against `instance`. A vertex out of range, one
    listed twice or two adjacent ones raise ValueError."""
    listed = _integer_array(vertices, "the vertices").reshape(-1)
    return Check(*_robust_mis.check_set(instance._graph, listed))
