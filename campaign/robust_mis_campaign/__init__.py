"""Campaigns of robust-mis runs: instances x seeds x configurations, their records and report."""

__version__ = "1.0.0"
