"""The executors: GNU parallel on this machine or over ssh, and Slurm job arrays.

Each executor runs the worker (worker.py) once per pending run and hands every
record line to the RecordWriter as soon as it has it: GNU parallel prints a job's
output when the job ends; a Slurm task appends its records to a file of its own
under DIR/incoming/, merged when the job is done (and at the start of the next
`run`, should the campaign be stopped while the job runs).
"""

from __future__ import annotations

import math
import shlex
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable

from .campaign_file import CampaignError
from .records import INCOMING_DIR, RecordWriter

PYTHON = "/usr/bin/python3"
WORKER = Path(__file__).resolve().parent / "worker.py"
JOB_LOG = "parallel.log"


@dataclass(frozen=True)
class Job:
    """One pending run as an executor sees it."""

    key: str
    task: str  # the worker's argument (runs.task_text)
    # the instance file and its companion (the instance again when it has none); with
    # --ssh --transfer also the worker and the program, as `dir/./name` paths
    files: tuple[str, ...]


def _require(tool: str) -> str:
    path = shutil.which(tool)
    if path is None:
        raise CampaignError(
            f"{tool}: not found (install the Debian package that has it)"
        )
    return path


def _run_parallel(
    command: list[str], jobs: list[Job], writer: RecordWriter, input_file: Path
) -> int:
    """Runs GNU parallel over the jobs' table and records each output line as it comes.

    The table goes in on parallel's standard input, never as a `::::` file: with
    --controlmaster, ssh's master connection shares that file's descriptor and
    reads lines away from it.
    """
    with open(input_file, "w", encoding="utf-8") as stream:
        for job in jobs:
            columns = [job.task, *job.files]
            stream.write("\t".join(columns) + "\n")
    with open(input_file, encoding="utf-8") as table:
        process = subprocess.Popen(
            command, stdin=table, stdout=subprocess.PIPE, text=True
        )
    recorded = 0
    try:
        assert process.stdout is not None
        for line in process.stdout:
            if writer.add_line(line) is not None:
                recorded += 1
    finally:
        if process.poll() is None:
            process.terminate()
        process.wait()
        input_file.unlink(missing_ok=True)
    return recorded


def progress_option(progress: str) -> list[str]:
    if progress == "auto":
        progress = "bar" if sys.stderr.isatty() else "none"
    return {"bar": ["--bar"], "eta": ["--eta"], "none": []}[progress]


def run_local(
    jobs: list[Job], writer: RecordWriter, parallel_jobs: int | None, progress: str
) -> int:
    parallel = _require("parallel")
    command = [
        parallel,
        "--will-cite",
        "--colsep",
        "\t",
        "--joblog",
        "+" + str(writer.directory / JOB_LOG),
    ]
    command += ["--jobs", str(parallel_jobs) if parallel_jobs else "100%"]
    command += progress_option(progress)
    command += [PYTHON, str(WORKER), "{1}"]
    return _run_parallel(command, jobs, writer, writer.directory / "pending.tsv")


def relative_transfer_path(path: Path) -> str:
    """The path as GNU parallel transfers it into the remote working folder: `dir/./name`."""
    return f"{path.parent}/./{path.name}"


def run_ssh(
    jobs: list[Job],
    writer: RecordWriter,
    hosts: str,
    ssh_command: str | None,
    transfer: bool,
    progress: str,
) -> int:
    """Runs the jobs over ssh.

    Without `transfer` the hosts must see the program, the worker and the instances
    at the same paths (a shared file system) and have /usr/bin/python3. With it,
    each job's files (its instance, its companion, the worker and the program, the
    jobs' table columns 2 to 5) are copied into a working folder of the job's own
    on the host (GNU parallel's `--workdir ...`), removed when the job ends.
    """
    parallel = _require("parallel")
    command = [
        parallel,
        "--will-cite",
        "--colsep",
        "\t",
        "--joblog",
        "+" + str(writer.directory / JOB_LOG),
    ]
    command += ["--sshlogin", hosts, "--controlmaster"]
    if ssh_command:
        command += ["--ssh", ssh_command]
    command += progress_option(progress)
    if transfer:
        command += ["--workdir", "..."]
        for column in range(2, 6):
            command += ["--transferfile", f"{{{column}}}"]
        command += ["--cleanup", PYTHON, "worker.py", "{1}"]
    else:
        command += [PYTHON, str(WORKER), "{1}"]
    return _run_parallel(command, jobs, writer, writer.directory / "pending.tsv")


SLURM_SCRIPT = """#!/bin/sh
# One task of a campaign's job array: the runs of its block, one worker each.
set -u
incoming={incoming}
out="$incoming/task-$SLURM_ARRAY_JOB_ID-$SLURM_ARRAY_TASK_ID.jsonl"
first=$((SLURM_ARRAY_TASK_ID * {block} + 1))
last=$((first + {block} - 1))
sed -n "${{first}},${{last}}p" {task_file} | while IFS= read -r task; do
  {python} {worker} "$task" >> "$out"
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
    task_file = slurm_dir / "tasks.txt"
    task_file.write_text("".join(job.task + "\n" for job in jobs), encoding="utf-8")
    tasks = math.ceil(len(jobs) / block)
    script = slurm_dir / "task.sh"
    script.write_text(
        SLURM_SCRIPT.format(
            incoming=shlex.quote(str(incoming)),
            block=block,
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
