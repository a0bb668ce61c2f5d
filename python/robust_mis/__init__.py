"""robust_mis: the robust maximum weight independent set, from Python.

An instance is a graph with k weight scenarios; a set's value is its
smallest total weight over the scenarios. ``solve`` runs the program's
methods on an ``Instance`` made from NumPy, SciPy or NetworkX data or read
from a file, and returns the run record.
"""

from ._robust_mis import __version__
from .checking import Check, check
from .instance import Instance, read, write
from .solving import METHODS, Result, solve, write_solution

__all__ = [
    "METHODS",
    "Check",
    "Instance",
    "Result",
    "__version__",
    "check",
    "read",
    "solve",
    "write",
    "write_solution",
]
