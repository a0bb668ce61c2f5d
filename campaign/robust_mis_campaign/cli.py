"""The command line: `robust-mis-campaign run FILE --out DIR` and `robust-mis-campaign report DIR`."""

from __future__ import annotations

import argparse
import os
import secrets
import signal
import sys
from pathlib import Path

from .campaign_file import CampaignError, duplicate_instances, read_campaign
from .executors import Job, run_local, run_slurm, run_ssh
from .progress import MODES, Progress
from .records import (
    CAMPAIGN_FILE_NOTE,
    FolderInUse,
    RecordWriter,
    read_records,
    write_csv,
)
from .run_lock import (
    RUN_TOKEN,
    Holder,
    describe,
    end_leftovers,
    end_token_processes,
    this_holder,
)
from .runs import (
    GRACE_SECONDS,
    changed_settings,
    check_companions,
    check_configs,
    expand_runs,
    project_version,
    worker_task,
)
from .verify import ENVIRONMENT as CHECK_SOLUTION_VARIABLE
from .verify import Verifier, find_check_solution

TOOL = "robust-mis-campaign"
# The program beside the tool in a build tree: build/tools/../src/robust-mis.
DEFAULT_PROGRAM = Path(__file__).resolve().parents[2] / "build" / "src" / "robust-mis"


def significance_level(text: str) -> float:
    """--alpha: a number strictly between 0 and 1."""
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number") from None
    if not 0 < value < 1:
        raise argparse.ArgumentTypeError(f"{text!r} is not between 0 and 1")
    return value


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog=TOOL, description="Campaigns of robust-mis runs and their report."
    )
    commands = parser.add_subparsers(dest="command", required=True)

    run = commands.add_parser(
        "run", help="run the campaign's pending runs, recording each in DIR"
    )
    run.add_argument("file", type=Path, help="the campaign file (TOML)")
    run.add_argument(
        "--out",
        type=Path,
        required=True,
        metavar="DIR",
        help="the folder of the records",
    )
    run.add_argument(
        "--program", type=Path, default=None, help="the robust-mis program to run"
    )
    run.add_argument(
        "--check-solution",
        type=Path,
        default=None,
        metavar="PATH",
        help=f"the check-solution tool that verifies every run's result (default: ${CHECK_SOLUTION_VARIABLE}, "
        "else the one beside the program)",
    )
    where = run.add_mutually_exclusive_group()
    where.add_argument(
        "--local",
        action="store_true",
        help="GNU parallel on this machine (the default)",
    )
    where.add_argument(
        "--ssh", metavar="HOSTS", help="GNU parallel over ssh to HOSTS (its --sshlogin)"
    )
    where.add_argument(
        "--slurm", action="store_true", help="a Slurm job array submitted with sbatch"
    )
    run.add_argument(
        "--jobs",
        type=int,
        default=None,
        help="--local: runs at once (default: one per core)",
    )
    run.add_argument(
        "--ssh-command",
        default=None,
        help="--ssh: the ssh command (GNU parallel's --ssh)",
    )
    run.add_argument(
        "--transfer",
        action="store_true",
        help="--ssh: copy each run's instance, companion, the worker and the program to the host (no shared file system)",
    )
    run.add_argument(
        "--block",
        type=int,
        default=None,
        help="--slurm: runs per array task (default 1)",
    )
    run.add_argument(
        "--throttle",
        type=int,
        default=None,
        help="--slurm: array tasks at once (--array=...%%N)",
    )
    run.add_argument(
        "--sbatch-arg",
        action="append",
        default=[],
        help="--slurm: one more sbatch option",
    )
    run.add_argument(
        "--progress",
        choices=MODES,
        default="auto",
        help="--local, --ssh: a line per finished run naming its instance, configuration and seed "
        "(auto, bar; eta adds the time left; none: no lines)",
    )
    run.add_argument(
        "--grace",
        type=float,
        default=GRACE_SECONDS,
        help="seconds (plus half the time limit) a run may outlive its time limit before it is killed "
        f"and recorded as failed (default {GRACE_SECONDS:g})",
    )
    run.add_argument(
        "--retry-failed", action="store_true", help="run the failed runs again"
    )

    report = commands.add_parser(
        "report", help="write report.md, report.html and plots/ into DIR"
    )
    report.add_argument("dir", type=Path, help="the folder of the records")
    report.add_argument(
        "--campaign",
        type=Path,
        default=None,
        help="the campaign file, for its best known values and its current settings "
        "(default: the one the last run into DIR read)",
    )
    report.add_argument(
        "--all-records",
        action="store_true",
        help="also the records made under other settings, each settings apart",
    )
    report.add_argument(
        "--alpha",
        type=significance_level,
        default=0.05,
        help="the significance level the report checks its tests against (default 0.05)",
    )
    return parser


def _program_path(given: Path | None) -> Path:
    program = given if given is not None else DEFAULT_PROGRAM
    if not program.is_file():
        raise CampaignError(
            f"{program}: no such program (build it, or name it with --program)"
        )
    if not os.access(program, os.X_OK):
        raise CampaignError(
            f"{program}: not executable (chmod +x it, or name another with --program)"
        )
    return program.resolve()


def _out_folder(out: Path) -> None:
    """Makes the records' folder, or says why it cannot be used."""
    if out.exists() and not out.is_dir():
        raise CampaignError(
            f"{out}: --out: not a folder (name a folder for the records)"
        )
    try:
        out.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        raise CampaignError(
            f"{out}: --out: cannot make the folder: {error.strerror}"
        ) from None
    if not os.access(out, os.W_OK | os.X_OK):
        raise CampaignError(f"{out}: --out: cannot write there (permission denied)")


def command_run(args: argparse.Namespace) -> int:
    campaign = read_campaign(args.file)
    program = _program_path(args.program)
    # An option of another executor is an error, not silently ignored.
    executor = "--slurm" if args.slurm else "--ssh" if args.ssh else "--local"
    for option, given, owner in (
        ("--jobs", args.jobs is not None, "--local"),
        ("--ssh-command", args.ssh_command is not None, "--ssh"),
        ("--transfer", args.transfer, "--ssh"),
        ("--block", args.block is not None, "--slurm"),
        ("--throttle", args.throttle is not None, "--slurm"),
        ("--sbatch-arg", bool(args.sbatch_arg), "--slurm"),
    ):
        if given and owner != executor:
            raise CampaignError(f"{option}: only with {owner}")
    for option, value in (
        ("--jobs", args.jobs),
        ("--block", args.block),
        ("--throttle", args.throttle),
    ):
        if value is not None and value < 1:
            raise CampaignError(f"{option}: must be at least 1")
    if not args.grace >= 0:
        raise CampaignError("--grace: must be a number of seconds, 0 or more")
    if args.transfer:
        for config in campaign.configs:
            if config.weights or config.solutions:
                raise CampaignError(
                    f"{campaign.file}: configs.{config.name}.args: --ssh --transfer copies only the instance and its "
                    "companion; a --weights or --solutions file needs a shared file system (--ssh without --transfer)"
                )
    for first, second in duplicate_instances(campaign):
        print(
            f"{TOOL}: warning: {second} has the same content as {first}; each keeps its own runs",
            file=sys.stderr,
        )
    check_configs(campaign, program)
    check_companions(campaign)
    check_solution = find_check_solution(args.check_solution, program)
    version = project_version(program)
    out: Path = args.out
    _out_folder(out)

    try:
        writer = RecordWriter(out)
    except FolderInUse as error:
        raise CampaignError(str(error)) from None
    except OSError as error:
        raise CampaignError(
            f"{out}: --out: cannot write there: {error.strerror}"
        ) from None
    holder: Holder | None = None
    try:
        runs = expand_runs(campaign)
        writer.verify = Verifier(check_solution, {r.key: r for r in runs})
        previous = Holder.parse(writer.previous_holder)
        if previous is not None:
            try:
                end_leftovers(
                    out,
                    previous,
                    lambda line: print(f"{TOOL}: {line}", file=sys.stderr),
                )
            except RuntimeError as error:
                raise CampaignError(str(error)) from None
        # everything this run starts carries the token, so a later run can tell its leftovers
        holder = this_holder(secrets.token_hex(16))
        os.environ[RUN_TOKEN] = holder.token
        writer.record_holder(holder.text())
        (out / CAMPAIGN_FILE_NOTE).write_text(f"{campaign.file}\n", encoding="utf-8")
        merged = writer.merge_incoming()
        if merged:
            print(
                f"{TOOL}: {merged} record(s) of an earlier batch job merged",
                file=sys.stderr,
            )
        done = read_records(out)
        other, fields = changed_settings(runs, done)
        if other:
            print(
                f"{TOOL}: {campaign.name}: {other} recorded under other settings ({', '.join(fields)}), "
                "kept, not reused",
                file=sys.stderr,
            )
        pending = [
            r
            for r in runs
            if r.key not in done
            or (args.retry_failed and done[r.key].get("outcome") != "ok")
        ]
        print(
            f"{TOOL}: {campaign.name}: {len(runs)} runs, {len(runs) - len(pending)} already recorded, "
            f"{len(pending)} to run",
            file=sys.stderr,
        )
        jobs = [
            Job(
                r.key,
                worker_task(
                    campaign, r, str(program), str(r.instance.path), version, args.grace
                ),
                r.instance.path,
                r.instance.companion,
            )
            for r in pending
        ]
        progress = Progress(len(jobs), args.progress, TOOL)

        def submitted(job_id: str) -> None:
            assert holder is not None
            holder.slurm_job = job_id
            writer.record_holder(holder.text())

        if jobs:
            if args.slurm:
                run_slurm(
                    jobs,
                    writer,
                    args.block or 1,
                    args.throttle,
                    args.sbatch_arg,
                    submitted_job=submitted,
                )
            elif args.ssh:
                run_ssh(
                    jobs,
                    writer,
                    args.ssh,
                    args.ssh_command,
                    args.transfer,
                    progress,
                )
            else:
                run_local(jobs, writer, args.jobs, progress)
    finally:
        if holder is not None:
            left = end_token_processes(holder.token)
            if left:
                print(
                    f"{TOOL}: warning: processes of this run would not end: {describe(left)}",
                    file=sys.stderr,
                )
            else:
                holder.running = False
                writer.record_holder(holder.text())
        writer.close()
        # rewritten also when the run is stopped, so the table matches the records
        write_csv(out, read_records(out).values())
    records = read_records(out)
    keys = {r.key for r in expand_runs(campaign)}
    ours = [records[k] for k in keys if k in records]
    failed = sum(1 for r in ours if r.get("outcome") != "ok")
    missing = len(keys) - len(ours)
    print(
        f"{TOOL}: {campaign.name}: {len(ours)} of {len(keys)} runs recorded, {failed} failed"
        + (f", {missing} not run" if missing else ""),
        file=sys.stderr,
    )
    return 0 if missing == 0 else 1


def command_report(args: argparse.Namespace) -> int:
    from .report import write_report

    write_report(args.dir, args.campaign, args.alpha, args.all_records)
    print(
        f"{TOOL}: wrote {args.dir / 'report.md'}, {args.dir / 'report.html'}, {args.dir / 'summary.csv'}, "
        f"{args.dir / 'summary.tex'} and {args.dir / 'plots'}/"
    )
    return 0


class Stopped(Exception):
    """SIGTERM or SIGHUP: the tool ends through its finally blocks, which stop what it started."""

    def __init__(self, signum: int) -> None:
        super().__init__(signal.Signals(signum).name)
        self.signum = signum


def _stop(signum: int, _frame: object) -> None:
    raise Stopped(signum)


def main(argv: list[str] | None = None) -> int:
    args = _parser().parse_args(argv)
    signal.signal(signal.SIGTERM, _stop)
    signal.signal(signal.SIGHUP, _stop)
    try:
        if args.command == "run":
            return command_run(args)
        return command_report(args)
    except CampaignError as error:
        print(f"{TOOL}: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print(f"{TOOL}: interrupted; the finished runs are recorded", file=sys.stderr)
        return 130
    except Stopped as stop:
        print(
            f"{TOOL}: stopped by {stop}; the finished runs are recorded",
            file=sys.stderr,
        )
        return 128 + stop.signum
