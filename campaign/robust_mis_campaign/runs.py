"""A campaign expanded into runs, each with its key and the task its worker reads."""

from __future__ import annotations

import os
import subprocess
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from .campaign_file import Campaign, CampaignError, Config, Instance
from .records import run_key

# By default a run may outlive its time limit by this much (plus half the limit) before it is killed.
GRACE_SECONDS = 10.0


@dataclass(frozen=True)
class Run:
    instance: Instance
    config: Config
    seed: int

    @property
    def key(self) -> str:
        return run_key(self.instance.sha256, self.config.name, self.seed)


def expand_runs(campaign: Campaign) -> list[Run]:
    """Every run, instances outermost, then configurations in file order, then seeds."""
    return [
        Run(instance, config, seed)
        for instance in campaign.instances
        for config in campaign.configs
        for seed in campaign.seeds
    ]


def instance_name(campaign: Campaign, instance: Instance) -> str:
    """The instance's path as the report shows it: relative to the campaign file when inside its folder."""
    try:
        return str(instance.path.relative_to(campaign.file.parent))
    except ValueError:
        return str(instance.path)


@dataclass(frozen=True)
class ProjectVersion:
    version: str
    commit: str | None


def project_version(program: Path) -> ProjectVersion:
    """The program's `--version` line and the git commit of the tree it was built in, when known."""
    try:
        out = subprocess.run(
            [str(program), "--version"], capture_output=True, text=True, timeout=30
        )
    except OSError as error:
        raise CampaignError(f"{program}: {error.strerror}") from None
    if out.returncode != 0 or not out.stdout.strip():
        raise CampaignError(f"{program}: --version failed: {out.stderr.strip()}")
    commit = None
    try:
        git = subprocess.run(
            ["git", "-C", str(program.resolve().parent), "rev-parse", "HEAD"],
            capture_output=True,
            text=True,
            timeout=30,
        )
        if git.returncode == 0:
            commit = git.stdout.strip()
    except OSError:
        pass
    return ProjectVersion(out.stdout.strip(), commit)


def check_configs(campaign: Campaign, program: Path) -> None:
    """Refuses a configuration whose options the program refuses, before any run starts.

    The program checks its whole command line (status 2) before it opens the
    instance, so a line naming an instance that does not exist tells the two apart.
    """
    for config in campaign.configs:
        command = [
            str(program),
            *config.args,
            "--seed",
            "1",
            "--time-limit",
            "1",
            "--json",
        ]
        command += ["--instance", os.devnull + "/no-instance"]
        out = subprocess.run(command, capture_output=True, text=True, timeout=60)
        if out.returncode == 2:
            reason = (
                out.stderr.strip().splitlines()[0] if out.stderr.strip() else "refused"
            )
            raise CampaignError(
                f"{campaign.file}: configs.{config.name}.args: {reason}"
            )


def worker_task(
    campaign: Campaign,
    run: Run,
    program: str,
    instance: str,
    version: ProjectVersion,
    grace: float = GRACE_SECONDS,
) -> dict[str, Any]:
    return {
        "program": program,
        "instance": instance,
        "args": list(run.config.args),
        "seed": run.seed,
        "time_limit": run.config.time_limit,
        "grace": grace + run.config.time_limit / 2,
        "campaign": campaign.name,
        "config": run.config.name,
        "key": run.key,
        "instance_file": instance_name(campaign, run.instance),
        "project_version": version.version,
        "project_commit": version.commit,
    }
