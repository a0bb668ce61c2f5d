#!/usr/bin/env bash
# Installs the package from python/ into a fresh virtual environment (with
# Debian's NumPy, SciPy and NetworkX visible) by Debian's pip without any
# download, and solves with the installed module from outside the source tree.
# setup.py builds the extension in the CMake build folder given, which has
# it already: a fresh build folder (the default) takes a whole build of the
# library. Arguments: the source folder, the CMake build folder, a scratch
# folder.
set -euo pipefail
source_dir=$1
export ROBUST_MIS_CMAKE_BUILD_DIR=$2
scratch=$3
export ROBUST_MIS_SOURCE_DIR=$source_dir
# pip builds in the package's folder: a copy, so that the sources stay clean.
rm -rf "$scratch/venv" "$scratch/package"
mkdir -p "$scratch"
cp -r "$source_dir/python" "$scratch/package"
rm -rf "$scratch/package/build" "$scratch/package"/*.egg-info
/usr/bin/python3 -m venv --system-site-packages "$scratch/venv"
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$scratch/venv/bin/pip" install -q --no-build-isolation "$scratch/package"
cd "$scratch"
"$scratch/venv/bin/python" - "$source_dir/CMakeLists.txt" <<'PY'
import re
import sys

import numpy as np

import robust_mis

version = re.search(r"project\(robust-mis VERSION (\S+)", open(sys.argv[1]).read())[1]
assert robust_mis.__version__ == version, (robust_mis.__version__, version)
assert "venv" in robust_mis.__file__, robust_mis.__file__
instance = robust_mis.Instance([[0, 1], [1, 2]], np.array([[5, 1, 5], [4, 9, 4]]))
result = robust_mis.solve(instance, method="exact")
assert result.value == 8 and list(result.vertices) == [0, 2], result.as_dict()
print("installed", robust_mis.__version__, "at", robust_mis.__file__)
PY
