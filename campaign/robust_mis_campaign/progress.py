"""The progress display: one line per finished run, naming its instance, configuration and seed."""

from __future__ import annotations

import sys
import time
from typing import Any, TextIO

MODES = ("auto", "bar", "eta", "none")


def _duration(seconds: float) -> str:
    seconds = round(seconds)
    hours, rest = divmod(seconds, 3600)
    minutes, seconds = divmod(rest, 60)
    if hours:
        return f"{hours}h{minutes:02d}m"
    if minutes:
        return f"{minutes}m{seconds:02d}s"
    return f"{seconds}s"


class Progress:
    """Counts the finished runs and, unless the mode is `none`, writes a line for each.

    `auto` and `bar` write `[3/20] inst/g1.txt ea seed 3: ok, value 375`; `eta` adds the
    estimated time left from the mean time per run so far.
    """

    def __init__(
        self, total: int, mode: str, prefix: str, stream: TextIO | None = None
    ) -> None:
        self.total = total
        self.mode = mode
        self.prefix = prefix
        self.stream = stream if stream is not None else sys.stderr
        self.done = 0
        self.start = time.monotonic()

    def finished(self, record: dict[str, Any]) -> None:
        self.done += 1
        if self.mode == "none":
            return
        what = f"{record.get('instance_file')} {record.get('config')} seed {record.get('seed')}"
        if record.get("outcome") == "ok":
            result = f"ok, value {record.get('value')}"
        else:
            result = f"failed: {record.get('error')}"
        line = f"{self.prefix}: [{self.done}/{self.total}] {what}: {result}"
        if self.mode == "eta" and self.done < self.total:
            left = (
                (time.monotonic() - self.start) / self.done * (self.total - self.done)
            )
            line += f" (about {_duration(left)} left)"
        print(line, file=self.stream, flush=True)
