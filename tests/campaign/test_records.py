"""The records file: a line cut by a kill, a key recorded twice, batch tasks' files, the CSV."""

from __future__ import annotations

import csv
import json
from pathlib import Path

import pytest

import robust_mis_campaign.records as records_module
from robust_mis_campaign.records import (
    FolderInUse,
    RecordWriter,
    read_records,
    select_records,
    write_csv,
)


def line(key: str, value: int, **more: object) -> str:
    return json.dumps({"key": key, "value": value, "outcome": "ok", **more}) + "\n"


def test_a_cut_line_is_skipped_and_cut_before_the_next_record(tmp_path: Path) -> None:
    (tmp_path / "runs.jsonl").write_text(line("k/a/1", 5) + line("k/a/2", 6)[:20])
    assert list(read_records(tmp_path)) == ["k/a/1"]
    writer = RecordWriter(tmp_path)
    writer.add({"key": "k/a/2", "value": 7, "outcome": "ok"})
    writer.close()
    lines = (tmp_path / "runs.jsonl").read_text().splitlines()
    assert [json.loads(x)["value"] for x in lines] == [5, 7]


def test_the_later_record_of_a_key_wins(tmp_path: Path) -> None:
    (tmp_path / "runs.jsonl").write_text(
        line("k/a/1", 0, outcome="failed")
        + line("k/a/2", 3)
        + "not json\n"
        + line("k/a/1", 9)
    )
    records = read_records(tmp_path)
    assert list(records) == ["k/a/2", "k/a/1"]
    assert records["k/a/1"]["value"] == 9


def test_traces_go_to_their_own_files_and_batch_files_are_merged_once(
    tmp_path: Path,
) -> None:
    incoming = tmp_path / "incoming"
    incoming.mkdir()
    (incoming / "task-7-0.jsonl").write_text(
        json.dumps(
            {"key": "abc/ea/1", "value": 4, "trace_csv": "seconds,best\n0.1,4\n"}
        )
        + "\n"
        + "{cut"
    )
    (incoming / "task-7-1.jsonl").write_text(line("abc/ea/2", 5))
    writer = RecordWriter(tmp_path)
    assert writer.merge_incoming() == 2
    assert writer.merge_incoming() == 0
    writer.close()
    assert not list(incoming.iterdir())
    records = read_records(tmp_path)
    assert records["abc/ea/1"]["trace"] == "traces/abc-ea-1.csv"
    assert "trace_csv" not in records["abc/ea/1"]
    assert (tmp_path / "traces/abc-ea-1.csv").read_text() == "seconds,best\n0.1,4\n"
    assert records["abc/ea/2"]["trace"] is None


def test_csv_rows_flatten_lists_and_nulls(tmp_path: Path) -> None:
    records = [
        {
            "key": "k/a/1",
            "config": "a",
            "seed": 1,
            "outcome": "ok",
            "value": 5,
            "vertices": [1, 4],
            "fill": False,
            "bound": None,
        },
        {
            "key": "k/a/2",
            "config": "a",
            "seed": 2,
            "outcome": "failed",
            "error": "killed by SIGKILL",
        },
    ]
    write_csv(tmp_path, records)
    with open(tmp_path / "runs.csv", newline="") as stream:
        rows = list(csv.DictReader(stream))
    assert (
        rows[0]["vertices"] == "1 4"
        and rows[0]["fill"] == "false"
        and rows[0]["bound"] == ""
    )
    assert (
        rows[1]["error"] == "killed by SIGKILL"
        and rows[1]["value"] == ""
        and rows[1]["vertices"] == ""
    )
    assert list(rows[0])[:7] == [
        "campaign",
        "config",
        "instance_file",
        "seed",
        "outcome",
        "error",
        "value",
    ]


def test_one_writer_at_a_time(tmp_path: Path) -> None:
    first = RecordWriter(tmp_path)
    with pytest.raises(
        FolderInUse, match=f"^{tmp_path}: in use by another run of a campaign$"
    ):
        RecordWriter(tmp_path)
    first.close()
    RecordWriter(tmp_path).close()


def kept(
    key: str,
    config: str = "ea",
    instance: str = "a.txt",
    version: str = "robust-mis 1.0.0",
    commit: str = "c1",
) -> dict:
    return {
        "key": key,
        "config": config,
        "instance_file": instance,
        "project_version": version,
        "project_commit": commit,
    }


SELECTIONS = [
    # (records, the campaign's current keys or None, --all-records, configurations shown, left out)
    (
        [kept("s/ea/1/old"), kept("s/ea/1/new"), kept("s/ea/2/new")],
        {"s/ea/1/new", "s/ea/2/new"},
        False,
        ["ea", "ea"],
        1,
    ),
    (
        [kept("s/ea/1/old"), kept("s/ea/1/new")],
        {"s/ea/1/new"},
        True,
        ["ea [settings old]", "ea"],
        0,
    ),
    # without the campaign file: the settings of the last record of each instance entry and configuration
    (
        [
            kept("s/ea/1/old"),
            kept("s/ea/2/old"),
            kept("s/tabu/1/t", "tabu"),
            kept("s/ea/1/new"),
        ],
        None,
        False,
        ["tabu", "ea"],
        2,
    ),
    # a record of the tool's first keys, without settings
    (
        [kept("s/ea/1"), kept("s/ea/1/new")],
        {"s/ea/1/new"},
        True,
        ["ea [settings unknown]", "ea"],
        0,
    ),
    # two program versions: never pooled in one row
    (
        [kept("s/ea/1/k"), kept("s/ea/2/k", version="robust-mis 1.1.0")],
        {"s/ea/1/k", "s/ea/2/k"},
        False,
        ["ea [robust-mis 1.0.0]", "ea [robust-mis 1.1.0]"],
        0,
    ),
    # the same version text, built from two commits
    (
        [
            kept("s/ea/1/k", commit="aaaaaaaaaaaaaaaa"),
            kept("s/ea/2/k", commit="bbbbbbbbbbbbbbbb"),
        ],
        {"s/ea/1/k", "s/ea/2/k"},
        False,
        ["ea [robust-mis 1.0.0 aaaaaaaaaaaa]", "ea [robust-mis 1.0.0 bbbbbbbbbbbb]"],
        0,
    ),
]


@pytest.mark.parametrize(
    "rows,current,every,configs,left_out",
    SELECTIONS,
    ids=[
        "current only",
        "all records apart",
        "no campaign file",
        "first keys",
        "two versions",
        "two commits",
    ],
)
def test_a_report_shows_the_current_settings_and_never_pools_settings_or_versions(
    rows: list[dict],
    current: set[str] | None,
    every: bool,
    configs: list[str],
    left_out: int,
) -> None:
    selection = select_records(rows, current, every)
    assert [r["config"] for r in selection.records] == configs
    assert selection.left_out == left_out
    assert all(r["config"] in ("ea", "tabu") for r in rows)


def test_each_record_is_on_disk_as_soon_as_it_is_added(
    tmp_path: Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    # a report read mid-campaign sees every finished run: flushed and fsync'd at each append
    synced: list[int] = []
    real_fsync = records_module.os.fsync
    monkeypatch.setattr(
        records_module.os, "fsync", lambda fd: (synced.append(fd), real_fsync(fd))
    )
    writer = RecordWriter(tmp_path)
    try:
        for seed in (1, 2):
            writer.add({"key": f"k/a/{seed}", "value": seed, "outcome": "ok"})
            assert list(read_records(tmp_path)) == [
                f"k/a/{s}" for s in range(1, seed + 1)
            ]
            assert synced.count(writer.stream.fileno()) == seed
    finally:
        writer.close()
