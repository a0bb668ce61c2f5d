"""A small hand-made set of records: two instances, two configurations, five seeds, ties and a failed run."""

from __future__ import annotations

from typing import Any

SHA_A = "a" * 64
SHA_B = "b" * 64

# (instance, sha, config, seed, value or None for a failed run, best_seconds)
RUNS = [
    ("A", SHA_A, "x", 1, 10, 0.1),
    ("A", SHA_A, "x", 2, 12, 0.2),
    ("A", SHA_A, "x", 3, 12, 0.3),
    ("A", SHA_A, "x", 4, 9, 0.4),
    ("A", SHA_A, "x", 5, 11, 0.5),
    ("A", SHA_A, "y", 1, 10, 1.0),
    ("A", SHA_A, "y", 2, 14, 2.0),
    ("A", SHA_A, "y", 3, 15, 3.0),
    ("A", SHA_A, "y", 4, 13, 4.0),
    ("A", SHA_A, "y", 5, None, None),
    ("B", SHA_B, "x", 1, 20, 0.1),
    ("B", SHA_B, "x", 2, 21, 0.1),
    ("B", SHA_B, "x", 3, 22, 0.1),
    ("B", SHA_B, "x", 4, 23, 0.1),
    ("B", SHA_B, "x", 5, 24, 0.1),
    ("B", SHA_B, "y", 1, 19, 0.2),
    ("B", SHA_B, "y", 2, 19, 0.2),
    ("B", SHA_B, "y", 3, 19, 0.2),
    ("B", SHA_B, "y", 4, 19, 0.2),
    ("B", SHA_B, "y", 5, 19, 0.2),
]


def record(
    instance: str,
    sha: str,
    config: str,
    seed: int,
    value: int | None,
    best: float | None,
    **more: Any,
) -> dict[str, Any]:
    ok = value is not None
    result: dict[str, Any] = {
        "campaign": "fixture",
        "config": config,
        "key": f"{sha}/{config}/{seed}",
        "instance_file": instance,
        "seed": seed,
        "host": "here",
        "project_version": "robust-mis 1.0.0",
        "project_commit": "c0ffee",
        "outcome": "ok" if ok else "failed",
        "error": None if ok else "killed by SIGSEGV",
        "exit_status": 0 if ok else -11,
        "trace": None,
    }
    if ok:
        result.update(
            {
                "instance_sha256": sha,
                "value": value,
                "status": "complete",
                "best_seconds": best,
                "version": "1.0.0",
            }
        )
    result.update(more)
    return result


def fixture_records() -> list[dict[str, Any]]:
    return [record(*run) for run in RUNS]
