"""A campaign expanded into runs, each with its key and the task its worker reads."""

from __future__ import annotations

import errno
import hashlib
import json
import os
import subprocess
from dataclasses import dataclass
from pathlib import Path
from typing import Any

from .campaign_file import Campaign, CampaignError, Config, Instance, companion_name
from .records import run_key

# By default a run may outlive its time limit by this much (plus half the limit) before it is killed.
GRACE_SECONDS = 10.0


def run_settings(
    instance_file: str, instance: Instance, config: Config
) -> dict[str, Any]:
    """What shapes a run's result besides its configuration's name and its seed: the instance entry
    and the content of every file the run reads (graph, weights, companion), the options as written
    (budgets among them) and the time limit (0: none)."""
    if config.solutions is not None:
        companion = config.solutions.sha256
    elif config.without_companion:
        companion = None
    else:
        companion = instance.companion_sha256
    return {
        "instance_file": instance_file,
        "instance_sha256": instance.sha256,
        "weights_sha256": config.weights.sha256 if config.weights else None,
        "companion_sha256": companion,
        "args": list(config.args),
        "time_limit": config.time_limit,
    }


def settings_digest(settings: dict[str, Any]) -> str:
    text = json.dumps(settings, sort_keys=True, separators=(",", ":"))
    return hashlib.sha256(text.encode()).hexdigest()[:16]


@dataclass(frozen=True)
class Run:
    instance: Instance
    config: Config
    seed: int
    instance_file: str  # the instance's name in the report (instance_name)

    @property
    def settings(self) -> dict[str, Any]:
        return run_settings(self.instance_file, self.instance, self.config)

    @property
    def key(self) -> str:
        return run_key(
            self.instance.sha256,
            self.config.name,
            self.seed,
            settings_digest(self.settings),
        )


def expand_runs(campaign: Campaign) -> list[Run]:
    """Every run, instances outermost, then configurations in file order, then seeds."""
    return [
        Run(instance, config, seed, instance_name(campaign, instance))
        for instance in campaign.instances
        for config in campaign.configs
        for seed in campaign.seeds
    ]


def changed_settings(
    runs: list[Run], records: dict[str, dict[str, Any]]
) -> tuple[int, list[str]]:
    """The records of the runs' instance entries, configurations and seeds made under other settings:
    how many, and which settings differ (the names of run_settings' fields, or `key` for records of
    the tool's first versions, which did not keep them)."""
    wanted = {(r.instance_file, r.config.name, r.seed): r for r in runs}
    keys = {r.key for r in runs}
    count = 0
    fields: set[str] = set()
    for key, record in records.items():
        run = wanted.get(
            (record.get("instance_file"), record.get("config"), record.get("seed"))
        )
        if run is None or key in keys:
            continue
        count += 1
        kept = record.get("settings")
        if not isinstance(kept, dict):
            fields.add("key")
            continue
        fields.update(
            name for name, value in run.settings.items() if kept.get(name) != value
        )
    return count, sorted(fields)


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


def check_companions(campaign: Campaign) -> None:
    """Refuses a configuration whose runs read the companion file beside an instance that has none."""
    for config in campaign.configs:
        if not config.needs_companion:
            continue
        for instance in campaign.instances:
            if instance.companion is not None:
                continue
            where = f"{campaign.file}: configs.{config.name}"
            name = instance_name(campaign, instance)
            companion = companion_name(instance.path)
            fix = '(add "--solutions", "none" to its args to run without one'
            try:
                os.stat(companion)
            except OSError as error:
                if error.errno == errno.ENAMETOOLONG:
                    raise CampaignError(
                        f"{where}: {name}: its companion file's name, G_standard_solutions_ and the instance's, "
                        f'is too long for the file system {fix}, or name one with "--solutions", "FILE")'
                    ) from None
            raise CampaignError(
                f"{where}: {name} has no companion file {companion.name} {fix}, or build it: "
                f"build-companion {instance.path} --output {companion})"
            )


def check_configs(campaign: Campaign, program: Path) -> None:
    """Refuses a configuration whose options the program refuses, before any run starts.

    The program checks its whole command line (status 2) before it opens the
    instance, so a line naming an instance that does not exist tells the two apart.
    """
    for config in campaign.configs:
        command = [
            str(program),
            *config.program_args,
            "--seed",
            "1",
            "--time-limit",
            "1",
            "--json",
        ]
        command += ["--instance", os.devnull + "/no-instance"]
        try:
            out = subprocess.run(command, capture_output=True, text=True, timeout=60)
        except OSError as error:
            raise CampaignError(f"{program}: {error.strerror}") from None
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
        "args": list(run.config.program_args),
        "seed": run.seed,
        "time_limit": run.config.time_limit,
        "grace": grace + run.config.time_limit / 2,
        "campaign": campaign.name,
        "config": run.config.name,
        "key": run.key,
        "instance_file": run.instance_file,
        "project_version": version.version,
        "project_commit": version.commit,
    }
