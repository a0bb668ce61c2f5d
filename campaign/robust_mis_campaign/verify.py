"""Every record checked before it is stored: the set read back against the instance by the build's
check-solution tool, which shares no code with the program's methods.

A record the program calls a success is stored as one only when its run was asked for (its key is
one of the campaign's runs), it names the instance and weights file the run was given (by SHA-256),
its vertices form an independent set of that instance, and every scenario's weight and the value
recomputed by check-solution are the ones it claims. Otherwise it becomes a failed record whose
`error` says `not verified: ` and why; the program's fields are kept as it printed them.
"""

from __future__ import annotations

import os
import subprocess
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from .campaign_file import CampaignError
from .runs import Run

TOOL_NAME = "check-solution"
ENVIRONMENT = "ROBUST_MIS_CHECK_SOLUTION"


def find_check_solution(given: Path | None, program: Path) -> Path:
    """The check-solution tool: `given` (--check-solution), else $ROBUST_MIS_CHECK_SOLUTION, else the
    one beside the program (the same folder, or a build tree's tools/ beside its src/).
    """
    if given is not None:
        candidates = [given]
    elif os.environ.get(ENVIRONMENT):
        candidates = [Path(os.environ[ENVIRONMENT])]
    else:
        candidates = [
            program.parent / TOOL_NAME,
            program.parent.parent / "tools" / TOOL_NAME,
        ]
    for candidate in candidates:
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return candidate.resolve()
    named = " or ".join(str(c) for c in candidates)
    raise CampaignError(
        f"{named}: no executable {TOOL_NAME}, which checks every run's result "
        f"(build it, or name it with --check-solution or {ENVIRONMENT})"
    )


def _integers(value: Any) -> bool:
    return isinstance(value, list) and all(
        isinstance(v, int) and not isinstance(v, bool) for v in value
    )


@dataclass
class Verifier:
    """Checks records of `runs` (by key) with the check-solution tool at `check_solution`."""

    check_solution: Path
    runs: dict[str, Run]

    def fault(self, record: dict[str, Any]) -> str | None:
        """Why the record of a successful run does not verify, or None when it does."""
        run = self.runs.get(record["key"])
        if run is None:
            return "the record's key is not one of the campaign's runs"
        vertices, value, weights = (
            record.get("vertices"),
            record.get("value"),
            record.get("scenario_weights"),
        )
        if not _integers(vertices) or not _integers(weights) or not _integers([value]):
            return "the record has no integer value, vertex list and scenario weights"
        if record.get("instance_sha256") != run.instance.sha256:
            return f"the record's instance_sha256 is not that of {run.instance_file}"
        expected_weights = run.config.weights.sha256 if run.config.weights else None
        if record.get("weights_sha256") != expected_weights:
            return (
                f"the record's weights_sha256 is not that of {run.config.weights.path}"
                if run.config.weights
                else "the record names a weights file the run was not given"
            )
        command = [str(self.check_solution)]
        if run.config.graph_format:
            command += ["--format", run.config.graph_format]
        if run.config.weights:
            command += ["--weights", str(run.config.weights.path)]
        command += [str(run.instance.path), "/dev/stdin"]
        text = f"{value}\n{' '.join(str(v) for v in vertices)}\n"
        try:
            checked = subprocess.run(
                command, input=text, capture_output=True, text=True, timeout=3600
            )
        except (OSError, subprocess.SubprocessError) as error:
            return f"{self.check_solution}: {getattr(error, 'strerror', None) or error}"
        lines = checked.stdout.splitlines()
        invalid = [line for line in lines if line.startswith("invalid: ")]
        if invalid:
            return invalid[0][len("invalid: ") :]
        if checked.returncode != 0 or "valid" not in lines:
            first = next(
                (line for line in checked.stderr.splitlines() if line.strip()), ""
            )
            return first or f"{TOOL_NAME} ended with status {checked.returncode}"
        found = {
            line.split(":", 1)[0]: line.split(":", 1)[1].split()
            for line in lines
            if ":" in line
        }
        if [int(w) for w in found.get("weights", [])] != weights:
            return f"the scenario weights are {' '.join(found.get('weights', []))}, not those the record claims"
        binding = record.get("binding_scenarios")
        if (
            binding is not None
            and [int(s) for s in found.get("binding scenarios", [])] != binding
        ):
            return "the binding scenarios are not those the record claims"
        return None

    def __call__(self, record: dict[str, Any]) -> dict[str, Any]:
        """The record to store: `settings` and `verified` added; a success that does not verify failed."""
        run = self.runs.get(record["key"])
        if run is not None:
            record["settings"] = run.settings
        if record.get("outcome") != "ok":
            record["verified"] = False
            return record
        fault = self.fault(record)
        record["verified"] = fault is None
        if fault is not None:
            record["outcome"] = "failed"
            record["error"] = f"not verified: {fault}"
        return record
