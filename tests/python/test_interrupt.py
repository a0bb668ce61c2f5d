"""Ctrl-C during a solve, progress events, and solves on two threads."""

from __future__ import annotations

import os
import signal
import threading
import time
from pathlib import Path

import pytest
from conftest import data_dir, generate, untimed

import robust_mis

# Options that make every method run far longer than a test waits; the time
# limit ends a solve that the interrupt failed to stop.
ENDLESS = {
    "ea": {"budget": 2**31 - 1},
    "tabu": {"tabu_iterations": 2**31 - 1},
    "memetic": {"memetic_generations": 2**31 - 1},
}
SAFETY_SECONDS = 60


@pytest.fixture(scope="module")
def bundled() -> robust_mis.Instance:
    return robust_mis.read(data_dir() / "v300e30000s10_1.txt")


@pytest.fixture(scope="module")
def hard(tmp_path_factory: pytest.TempPathFactory) -> robust_mis.Instance:
    """An instance the exact solver takes far longer than a second on."""
    path = tmp_path_factory.mktemp("hard") / "hard.txt"
    generate(
        path, "--vertices", "400", "--density", "0.1", "--scenarios", "8", "--seed", "5"
    )
    return robust_mis.read(path)


def interrupt_after(seconds: float) -> threading.Timer:
    timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


@pytest.mark.parametrize("method", ["ea", "tabu", "memetic", "exact"])
def test_ctrl_c_stops_the_solve_with_the_best_found(
    bundled: robust_mis.Instance, hard: robust_mis.Instance, method: str
) -> None:
    instance = hard if method == "exact" else bundled
    timer = interrupt_after(0.5)
    started = time.monotonic()
    result = robust_mis.solve(
        instance,
        method=method,
        time_limit=SAFETY_SECONDS,
        **ENDLESS.get(method, {}),
    )
    elapsed = time.monotonic() - started
    timer.join()
    assert result.status == "interrupted"
    assert elapsed < SAFETY_SECONDS / 2
    assert result.value > 0
    assert robust_mis.check(instance, result.vertices).value == result.value


def test_progress_events_follow_the_run(bundled: robust_mis.Instance) -> None:
    events: list[dict] = []
    result = robust_mis.solve(
        bundled, method="ea", budget=20000, seed=3, progress=events.append
    )
    kinds = [event["event"] for event in events]
    assert kinds[0] == "start" and kinds[-1] == "end"
    assert set(kinds) <= {"start", "improvement", "tick", "end"}
    bests = [event["best"] for event in events]
    assert bests == sorted(bests)
    assert bests[-1] == result.value
    assert events[-1]["generations"] == result.generations
    assert all(event["budget"] == 20000 for event in events)
    assert all(event["bound"] is None for event in events)
    # The same run without a callback.
    quiet = robust_mis.solve(bundled, method="ea", budget=20000, seed=3)
    assert untimed(quiet.as_dict()) == untimed(result.as_dict())


def test_exact_progress_events_carry_the_bound(tmp_path: Path) -> None:
    path = generate(
        tmp_path / "g.txt", "--vertices", "60", "--density", "0.2", "--scenarios", "3"
    )
    events: list[dict] = []
    result = robust_mis.solve(
        robust_mis.read(path), method="exact", progress=events.append
    )
    assert events[-1]["event"] == "end"
    assert events[-1]["bound"] >= result.value
    assert events[-1]["nodes"] == result.nodes


def test_two_threads_solve_at_once(bundled: robust_mis.Instance) -> None:
    seeds = [11, 12]
    alone = {
        seed: robust_mis.solve(bundled, method="ea", budget=30000, seed=seed)
        for seed in seeds
    }
    barrier = threading.Barrier(len(seeds))
    spans: dict[int, tuple[float, float]] = {}
    together: dict[int, robust_mis.Result] = {}

    def run(seed: int) -> None:
        barrier.wait()
        started = time.monotonic()
        together[seed] = robust_mis.solve(bundled, method="ea", budget=30000, seed=seed)
        spans[seed] = (started, time.monotonic())

    threads = [threading.Thread(target=run, args=(seed,)) for seed in seeds]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for seed in seeds:
        assert untimed(together[seed].as_dict()) == untimed(alone[seed].as_dict())
    # Both ran at the same time: the GIL was released while solving.
    assert max(start for start, _ in spans.values()) < min(
        end for _, end in spans.values()
    )
