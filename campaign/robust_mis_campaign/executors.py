"""The executors: GNU parallel on this machine or over ssh, and Slurm job arrays.

Each executor runs the worker (worker.py) once per pending run and hands every
record line to the RecordWriter as soon as it has it: GNU parallel prints a job's
output when the job ends; a Slurm task appends its records to a file of its own
under DIR/incoming/, merged when the job is done (and at the start of the next
`run`, should the campaign be stopped while the job runs).
"""

from __future__ import annotations

import base64
import json
import math
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Callable

from .campaign_file import CampaignError
from .progress import Progress
from .records import INCOMING_DIR, RecordWriter
from .run_lock import RUN_TOKEN, end_token_processes

PYTHON = "/usr/bin/python3"
WORKER = Path(__file__).resolve().parent / "worker.py"
JOB_LOG = "parallel.log"
TASKS_FILE = "tasks.jsonl"
TABLE_FILE = "pending.tsv"
STAGE_DIR = "transfer"


@dataclass(frozen=True)
class Job:
    """One pending run as an executor sees it: its worker task, and the files --transfer copies."""

    key: str
    task: dict[str, Any]  # runs.worker_task, with this machine's paths
    instance: Path
    companion: Path | None


def _require(tool: str) -> str:
    path = shutil.which(tool)
    if path is None:
        raise CampaignError(
            f"{tool}: not found (install the Debian package that has it)"
        )
    return path


def write_tasks(path: Path, jobs: list[Job]) -> None:
    """One JSON object a line (control characters escaped, so a name cannot start a line), for `--task-file`."""
    with open(path, "w", encoding="ascii") as stream:
        for job in jobs:
            stream.write(json.dumps(job.task, separators=(",", ":")) + "\n")


def _run_parallel(
    command: list[str],
    table: list[str],
    writer: RecordWriter,
    progress: Progress,
) -> int:
    """Runs GNU parallel over the jobs' table and records each output line as it comes.

    Every line of the table is made of characters no shell, ssh or GNU parallel splits or
    interprets (digits, base64, tabs between such columns), and the command is passed with
    `-q`, so paths in it reach the worker as they are.

    The table goes in on parallel's standard input, never as a `::::` file: with
    --controlmaster, ssh's master connection shares that file's descriptor and
    reads lines away from it. When the tool is stopped, everything this run started
    (found by its token, see run_lock) is ended: GNU parallel would wait for its running jobs.
    """
    input_file = writer.directory / TABLE_FILE
    with open(input_file, "w", encoding="ascii") as stream:
        stream.write("".join(line + "\n" for line in table))
    with open(input_file, encoding="ascii") as stdin:
        process = subprocess.Popen(
            command, stdin=stdin, stdout=subprocess.PIPE, text=True
        )
    recorded = 0
    try:
        assert process.stdout is not None
        for line in process.stdout:
            record = writer.add_line(line)
            if record is not None:
                recorded += 1
                progress.finished(record)
    finally:
        if process.poll() is None:
            token = os.environ.get(RUN_TOKEN)
            if token:
                end_token_processes(token)
            else:
                process.terminate()
        process.wait()
        input_file.unlink(missing_ok=True)
    return recorded


def _parallel_command(writer: RecordWriter) -> list[str]:
    return [
        _require("parallel"),
        "--will-cite",
        "-q",
        "--joblog",
        "+" + str(writer.directory / JOB_LOG),
    ]


def run_local(
    jobs: list[Job], writer: RecordWriter, parallel_jobs: int | None, progress: Progress
) -> int:
    """Runs the jobs here: the table holds run indexes into DIR/tasks.jsonl."""
    tasks = writer.directory / TASKS_FILE
    write_tasks(tasks, jobs)
    command = _parallel_command(writer)
    command += ["--jobs", str(parallel_jobs) if parallel_jobs else "100%"]
    command += [PYTHON, str(WORKER), "--task-file", str(tasks), "{}"]
    try:
        return _run_parallel(
            command, [str(i) for i in range(len(jobs))], writer, progress
        )
    finally:
        tasks.unlink(missing_ok=True)


def safe_name(name: str) -> str:
    """A file name of letters, digits and `._+-` only, for the copies --transfer sends."""
    safe = re.sub(r"[^A-Za-z0-9._+-]", "_", name)
    return safe if safe and safe[0] not in ".-" else "_" + safe


def _link_or_copy(source: Path, target: Path) -> None:
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)


def stage_files(jobs: list[Job], stage: Path) -> dict[Path, tuple[str, str]]:
    """Links (or copies) each instance and its companion under stage/iN/ by safe names.

    Returns, per instance, the `iN/./name` paths (relative to stage) of the instance and of its
    companion (the instance again when it has none): GNU parallel copies the part after `/./`.
    """
    shutil.rmtree(stage, ignore_errors=True)
    stage.mkdir(parents=True)
    staged: dict[Path, tuple[str, str]] = {}
    for job in jobs:
        if job.instance in staged:
            continue
        folder = stage / f"i{len(staged)}"
        folder.mkdir()
        name = safe_name(job.instance.name)
        _link_or_copy(job.instance, folder / name)
        companion = name
        if job.companion is not None:
            companion = f"G_standard_solutions_{name}"
            _link_or_copy(job.companion, folder / companion)
        staged[job.instance] = (
            f"{folder.name}/./{name}",
            f"{folder.name}/./{companion}",
        )
    return staged


def encoded_task(task: dict[str, Any]) -> str:
    """The task as URL-safe base64 of its JSON: letters, digits, `-`, `_` and `=` only."""
    return base64.urlsafe_b64encode(
        json.dumps(task, separators=(",", ":")).encode()
    ).decode()


def run_ssh(
    jobs: list[Job],
    writer: RecordWriter,
    hosts: str,
    ssh_command: str | None,
    transfer: bool,
    progress: Progress,
) -> int:
    """Runs the jobs over ssh; the table holds each run's task in base64.

    Without `transfer` the hosts must see the program, the worker and the instances
    at the same paths (a shared file system) and have /usr/bin/python3. With it,
    each job's files (its instance and companion, linked under DIR/transfer/ by safe
    names, the worker and the program) are copied into a working folder of the job's
    own on the host (GNU parallel's `--workdir ...`), removed when the job ends.
    """
    command = _parallel_command(writer)
    command += ["--sshlogin", hosts, "--controlmaster"]
    if ssh_command:
        command += ["--ssh", ssh_command]
    if not transfer:
        command += [PYTHON, str(WORKER), "--task", "{}"]
        table = [encoded_task(job.task) for job in jobs]
        return _run_parallel(command, table, writer, progress)
    stage = writer.directory / STAGE_DIR
    try:
        staged = stage_files(jobs, stage)
        program = Path(jobs[0].task["program"])
        table = []
        for job in jobs:
            instance, companion = staged[job.instance]
            task = dict(
                job.task,
                program=f"./{program.name}",
                instance=instance.split("/./")[1],
            )
            table.append("\t".join((encoded_task(task), instance, companion)))
        command += ["--colsep", "\t", "--workdir", "..."]
        command += [
            "--transferfile",
            f"{stage}/{{2}}",
            "--transferfile",
            f"{stage}/{{3}}",
        ]
        command += ["--transferfile", f"{WORKER.parent}/./{WORKER.name}"]
        command += ["--transferfile", f"{program.parent}/./{program.name}"]
        command += ["--cleanup", PYTHON, WORKER.name, "--task", "{1}"]
        return _run_parallel(command, table, writer, progress)
    finally:
        shutil.rmtree(stage, ignore_errors=True)


SLURM_SCRIPT = """#!/bin/sh
# One task of a campaign's job array: the runs of its block, one worker each, by their
# indexes into the task file.
set -u
incoming={incoming}
out="$incoming/task-$SLURM_ARRAY_JOB_ID-$SLURM_ARRAY_TASK_ID.jsonl"
index=$((SLURM_ARRAY_TASK_ID * {block}))
last=$((index + {block}))
[ "$last" -le {total} ] || last={total}
while [ "$index" -lt "$last" ]; do
  {python} {worker} --task-file {task_file} "$index" >> "$out"
  index=$((index + 1))
done
"""


def _squeue_states(job_id: str) -> list[str]:
    out = subprocess.run(
        ["squeue", "--noheader", "--array", "--jobs", job_id, "--format", "%T"],
        capture_output=True,
        text=True,
    )
    if out.returncode != 0:
        # squeue refuses a job id the controller has already purged: nothing is left.
        return []
    return [line.strip() for line in out.stdout.splitlines() if line.strip()]


def _count_lines(directory: Path) -> int:
    total = 0
    for path in directory.glob("*.jsonl"):
        with open(path, "rb") as stream:
            total += stream.read().count(b"\n")
    return total


def run_slurm(
    jobs: list[Job],
    writer: RecordWriter,
    block: int,
    throttle: int | None,
    sbatch_args: list[str],
    poll: float = 1.0,
    submitted_job: Callable[[str], None] = lambda job_id: None,
    report: Callable[[str], None] = lambda line: print(
        line, file=sys.stderr, flush=True
    ),
) -> int:
    """Submits one array task per block of runs with sbatch, follows it with squeue until done.

    The campaign folder must be on a file system the nodes share. Returns the
    records merged.
    """
    sbatch = _require("sbatch")
    _require("squeue")
    directory = writer.directory
    slurm_dir = directory / "slurm"
    slurm_dir.mkdir(exist_ok=True)
    incoming = directory / INCOMING_DIR
    incoming.mkdir(exist_ok=True)
    task_file = slurm_dir / TASKS_FILE
    write_tasks(task_file, jobs)
    tasks = math.ceil(len(jobs) / block)
    script = slurm_dir / "task.sh"
    script.write_text(
        SLURM_SCRIPT.format(
            incoming=shlex.quote(str(incoming)),
            block=block,
            total=len(jobs),
            task_file=shlex.quote(str(task_file)),
            python=PYTHON,
            worker=shlex.quote(str(WORKER)),
        ),
        encoding="utf-8",
    )
    array = f"0-{tasks - 1}" + (f"%{throttle}" if throttle else "")
    command = [
        sbatch,
        "--parsable",
        f"--array={array}",
        "--job-name",
        "robust-mis-campaign",
    ]
    command += [
        "--output",
        str(slurm_dir / "task-%A-%a.out"),
        *sbatch_args,
        str(script),
    ]
    submitted = subprocess.run(command, capture_output=True, text=True)
    if submitted.returncode != 0:
        raise CampaignError(f"sbatch: {submitted.stderr.strip() or 'failed'}")
    job_id = submitted.stdout.strip().split(";")[0]
    submitted_job(job_id)
    report(f"slurm job {job_id}: {tasks} task(s) of up to {block} run(s)")
    try:
        while True:
            states = _squeue_states(job_id)
            done = _count_lines(incoming)
            report(
                f"slurm job {job_id}: {done}/{len(jobs)} runs recorded, {len(states)} task(s) left"
            )
            if not states:
                break
            time.sleep(poll)
    except BaseException:
        # stopped: cancel the job and wait until its tasks are gone, so none writes later
        subprocess.run(["scancel", job_id], capture_output=True)
        deadline = time.monotonic() + 30
        while _squeue_states(job_id) and time.monotonic() < deadline:
            time.sleep(0.2)
        raise
    return writer.merge_incoming()
