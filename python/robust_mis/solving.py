"""Solving: the program's methods and options, and the run record as a result."""

from __future__ import annotations

import json
import os
import time
from collections.abc import Callable
from typing import Any

import numpy as np

from . import _robust_mis
from .instance import Instance, PathLike

METHODS = ("ea", "tabu", "memetic", "exact")

_INT32_MAX = 2**31 - 1
_INT64_MAX = 2**63 - 1

# The options of the command line under their Python names: the range of
# each and the methods that use it (an option another method uses is refused,
# as the program refuses it).
_OPTIONS: dict[str, tuple[int, int, tuple[str, ...]]] = {
    "budget": (1, _INT32_MAX, ("ea",)),
    "stagnation": (1, _INT64_MAX, ("ea", "tabu", "memetic")),
    "tabu_iterations": (1, _INT32_MAX, ("tabu",)),
    "tabu_restart": (0, _INT64_MAX, ("tabu",)),
    "memetic_generations": (1, _INT32_MAX, ("memetic",)),
    "memetic_local_search_rounds": (0, _INT64_MAX, ("memetic",)),
    "memetic_restart": (0, _INT64_MAX, ("memetic",)),
}
_MOST_THREADS = 64
# A time limit this long or longer is none, as for the program.
_LONGEST_TIME_LIMIT = 1e9

Progress = Callable[[dict[str, Any]], Any]


class Result:
    """A run's record: every field of the program's ``--json`` line as an
    attribute (``value``, ``status``, ``scenario_weights``, ``generations``,
    ...), ``vertices`` as a NumPy array numbered from ``vertex_base``."""

    def __init__(self, report: _robust_mis.Report) -> None:
        self._report = report
        self._record: dict[str, Any] = json.loads(report.record_line())
        for key, field in self._record.items():
            setattr(self, key, field)
        self.vertices: np.ndarray = report.vertices

    def as_dict(self) -> dict[str, Any]:
        """The run record, as the program's ``--json`` line holds it."""
        return json.loads(self._report.record_line())

    def __repr__(self) -> str:
        return (
            f"<robust_mis.Result {self._record['method']}: value "
            f"{self._record['value']}, {self._record['status']}, "
            f"{len(self.vertices)} vertices>"
        )


def _whole_number(name: str, value: Any, low: int, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name}: a whole number is needed, not {value!r}")
    if not low <= value <= high:
        raise ValueError(f"{name}: {value} is out of range {low}..{high}")
    return int(value)


def _options(
    instance: Instance,
    method: str,
    time_limit: float | None,
    threads: int,
    solutions: PathLike | None,
    fill: bool,
    given: dict[str, Any],
) -> _robust_mis.SolveOptions:
    if method not in METHODS:
        raise ValueError(f'method: "{method}" is not a method ({", ".join(METHODS)})')
    options = _robust_mis.SolveOptions()
    options.method = method
    for name, value in given.items():
        if name == "exact_engine":
            if method != "exact":
                raise ValueError(f"exact_engine: not used with method {method}")
            options.exact_engine = value
            continue
        if name not in _OPTIONS:
            raise TypeError(f"solve() got an unexpected keyword argument {name!r}")
        low, high, methods = _OPTIONS[name]
        if method not in methods:
            raise ValueError(f"{name}: not used with method {method}")
        setattr(options, name, _whole_number(name, value, low, high))
    if fill:
        if method != "ea":
            raise ValueError(f"fill: not used with method {method}")
        options.fill = True
    options.threads = _whole_number("threads", threads, 1, _MOST_THREADS)
    if threads != 1 and method != "exact":
        raise ValueError(f"threads: not used with method {method}")
    if time_limit is not None:
        seconds = float(time_limit)
        if not seconds >= 0:
            raise ValueError(
                f"time_limit: {time_limit!r} is not a number of seconds >= 0"
            )
        options.time_limit = seconds
        # With a time limit, a method's own budget ends the run only when given.
        if 0 < seconds < _LONGEST_TIME_LIMIT:
            for budget in ("tabu_iterations", "memetic_generations"):
                if budget not in given:
                    setattr(options, budget, _INT32_MAX)
    # An instance read from a file has the program's companion file beside it
    # by default; one made in memory has none.
    options.instance = instance.path or instance.name
    if solutions is not None:
        options.solutions = os.fspath(solutions)
    elif instance.path is None:
        options.solutions = "none"
    options.format = instance.format
    options.weights = instance.weights_path or ""
    return options


def solve(
    instance: Instance,
    method: str = "tabu",
    time_limit: float | None = None,
    seed: int | None = 1,
    threads: int = 1,
    *,
    solutions: PathLike | None = None,
    fill: bool = False,
    progress: Progress | None = None,
    **method_options: int | str,
) -> Result:
    """Runs `method` (ea, tabu, memetic or exact) on `instance` as the program
    runs it with the same seed and options, and returns its record.

    `time_limit` is in seconds (None: none); `seed` None takes the clock's
    seconds, as the program does without --seed; `threads` is the exact
    solver's. The method's options go by the command line's names with
    underscores: budget, stagnation, tabu_iterations, tabu_restart,
    memetic_generations, memetic_local_search_rounds, memetic_restart,
    exact_engine (auto, bitset or reduce), and `fill` and `solutions` (the
    companion file; "none" for none). With a time limit, tabu_iterations and
    memetic_generations end the run only when given, as on the command line. `progress`,
    when given, is called with every progress event of the run as a dict
    (event, seconds, generations, budget, nodes, evaluations, best, bound); an
    exception it raises stops the run and is raised by solve.

    The GIL is released while the method runs. A Ctrl-C (SIGINT) during a
    solve on the main thread stops it as it stops the program: the result is
    the best found, with status "interrupted".
    """
    options = _options(
        instance, method, time_limit, threads, solutions, fill, method_options
    )
    from_clock = seed is None
    if from_clock:
        seed = 1 if method == "exact" else int(time.time()) % 2**32
        from_clock = method != "exact"
    seed = _whole_number("seed", seed, 0, 2**32 - 1)
    inputs = _robust_mis.Report()
    inputs.instance_sha256 = instance._sha256
    inputs.weights_file = instance.weights_path
    inputs.weights_sha256 = instance._weights_sha256
    report = _robust_mis.solve(
        instance._graph, options, seed, from_clock, inputs, progress
    )
    return Result(report)


def write_solution(result: Result, path: PathLike) -> None:
    """Writes the result's set as the program's --output does: a solution
    file, which check-solution reads."""
    result._report.write_solution(os.fspath(path))
