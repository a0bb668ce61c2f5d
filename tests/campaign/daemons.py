"""Services a test starts for itself and stops by process id, also when it fails: a one-node Slurm
cluster on the loopback address with its own munge key, and an sshd on a loopback port."""

from __future__ import annotations

import contextlib
import os
import signal
import socket
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Iterator


_ports_given: set[int] = set()


def free_port() -> int:
    """A loopback port free when asked, and not given before by this process (a cluster takes two)."""
    while True:
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        if port not in _ports_given:
            _ports_given.add(port)
            return port


def wait_for(
    what: str,
    ready: Callable[[], bool],
    processes: list[subprocess.Popen],
    timeout: float = 30,
) -> None:
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for process in processes:
            if process.poll() is not None:
                raise RuntimeError(
                    f"{what}: {process.args[0]} exited with status {process.returncode}"
                )
        if ready():
            return
        time.sleep(0.1)
    raise RuntimeError(f"{what}: not ready after {timeout} s")


def stop(process: subprocess.Popen) -> None:
    """Stops one started process by its id: SIGTERM, then SIGKILL after 10 s."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


@dataclass
class SlurmCluster:
    env: dict[str, str]  # the environment that points sbatch, squeue and scancel at it
    folder: Path


SLURM_CONF = """ClusterName=campaigntest
SlurmctldHost={host}(127.0.0.1)
SlurmctldPort={ctld_port}
SlurmdPort={d_port}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={folder}/munge.socket
StateSaveLocation={folder}/ctld
SlurmdSpoolDir={folder}/d
SlurmctldPidFile={folder}/ctld.pid
SlurmdPidFile={folder}/d.pid
SlurmctldLogFile={folder}/ctld.log
SlurmdLogFile={folder}/d.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
ReturnToService=2
MpiDefault=none
MinJobAge=2
NodeName=campaignnode NodeAddr=127.0.0.1 CPUs={cpus} State=UNKNOWN
PartitionName=main Nodes=campaignnode Default=YES MaxTime=INFINITE State=UP
"""


@contextlib.contextmanager
def slurm_cluster(folder: Path) -> Iterator[SlurmCluster]:
    """munged, slurmctld and slurmd in the foreground, state under folder; yields once the node is idle."""
    folder.mkdir(parents=True, exist_ok=True)
    for sub in ("ctld", "d"):
        (folder / sub).mkdir(exist_ok=True)
    conf = folder / "slurm.conf"
    conf.write_text(
        SLURM_CONF.format(
            host=socket.gethostname().split(".")[0],
            folder=folder,
            ctld_port=free_port(),
            d_port=free_port(),
            cpus=os.cpu_count() or 1,
        )
    )
    env = dict(os.environ, SLURM_CONF=str(conf))
    key = folder / "munge.key"
    subprocess.run(
        ["mungekey", "--create", f"--keyfile={key}"], check=True, capture_output=True
    )
    key.chmod(0o600)
    started: list[subprocess.Popen] = []
    try:
        munged = subprocess.Popen(
            [
                "munged",
                "--foreground",
                "--force",
                f"--key-file={key}",
                f"--socket={folder}/munge.socket",
                f"--pid-file={folder}/munged.pid",
                f"--log-file={folder}/munged.log",
                f"--seed-file={folder}/munged.seed",
            ],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        started.append(munged)
        wait_for("munged", lambda: (folder / "munge.socket").exists(), started)
        logs = open(folder / "daemons.out", "w")
        started.append(
            subprocess.Popen(
                ["slurmctld", "-D", "-i", "-f", str(conf)],
                env=env,
                stdout=logs,
                stderr=logs,
            )
        )
        started.append(
            subprocess.Popen(
                ["slurmd", "-D", "-N", "campaignnode", "-f", str(conf)],
                env=env,
                stdout=logs,
                stderr=logs,
            )
        )

        def idle() -> bool:
            out = subprocess.run(
                ["sinfo", "--noheader", "--format", "%t"],
                env=env,
                capture_output=True,
                text=True,
            )
            return out.stdout.strip() == "idle"

        wait_for("slurm", idle, started)
        yield SlurmCluster(env, folder)
    finally:
        # running jobs first, or their step daemons outlive slurmd
        if len(started) == 3 and all(p.poll() is None for p in started):
            subprocess.run(
                ["scancel", "--full", "--user", "root"],
                env=env,
                capture_output=True,
                timeout=30,
            )
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                out = subprocess.run(
                    ["squeue", "--noheader"],
                    env=env,
                    capture_output=True,
                    text=True,
                    timeout=30,
                )
                if out.returncode != 0 or not out.stdout.strip():
                    break
                time.sleep(0.2)
        for process in reversed(started):
            stop(process)


@dataclass
class SshServer:
    command: str  # the ssh command line that reaches it (GNU parallel's --ssh)
    login: str  # the login to name (GNU parallel's --sshlogin)


SSHD_CONFIG = """ListenAddress 127.0.0.1:{port}
HostKey {folder}/host_key
PidFile {folder}/sshd.pid
AuthorizedKeysFile {folder}/authorized_keys
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
X11Forwarding no
AllowTcpForwarding no
PermitTTY no
MaxSessions 50
MaxStartups 50
Subsystem sftp internal-sftp
"""


@contextlib.contextmanager
def ssh_server(folder: Path) -> Iterator[SshServer]:
    """An sshd in the foreground on a loopback port, with a host key and a user key made for it.

    It reads no system ssh configuration, nor does the client command it yields.
    """
    folder.mkdir(parents=True, exist_ok=True)
    for key in ("host_key", "user_key"):
        subprocess.run(
            ["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", str(folder / key)],
            check=True,
        )
    (folder / "authorized_keys").write_text((folder / "user_key.pub").read_text())
    # sshd insists on its privilege separation folder
    Path("/run/sshd").mkdir(mode=0o755, exist_ok=True)
    config = folder / "sshd_config"
    # The port is free when chosen, but another test's daemon may take it before sshd binds it:
    # an sshd that exits at once is started again on another port.
    for attempt in range(3):
        port = free_port()
        config.write_text(SSHD_CONFIG.format(port=port, folder=folder))
        log = folder / "sshd.log"
        with open(log, "w") as stderr:
            sshd = subprocess.Popen(
                ["/usr/sbin/sshd", "-D", "-e", "-f", str(config)],
                stdout=subprocess.DEVNULL,
                stderr=stderr,
            )

        def listening() -> bool:
            # its own word, not a connection: another daemon could hold the port
            return f"Server listening on 127.0.0.1 port {port}" in log.read_text()

        try:
            wait_for("sshd", listening, [sshd])
            break
        except RuntimeError as error:
            exited_at_once = sshd.poll() is not None
            stop(sshd)
            if attempt == 2 or not exited_at_once:
                raise RuntimeError(f"{error}; its log: {log.read_text()}") from error
    try:
        command = (
            f"ssh -F /dev/null -p {port} -i {folder}/user_key -o IdentitiesOnly=yes -o BatchMode=yes"
            f" -o StrictHostKeyChecking=no -o UserKnownHostsFile={folder}/known_hosts -o LogLevel=ERROR"
        )
        yield SshServer(command, "root@127.0.0.1")
    finally:
        stop(sshd)
