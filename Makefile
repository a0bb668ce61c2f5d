# Thin wrapper over CMake: `make run` and `make test` do all the set-up.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake make g++ libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libssl-dev libeigen3-dev
# The campaign tool (tools/robust-mis-campaign) and its tests: Debian's Python with its
# analysis packages, GNU parallel, a Slurm cluster and an sshd the tests start, and Chromium.
CAMPAIGN_PACKAGES := python3 python3-tomli python3-pandas python3-scipy python3-matplotlib python3-pytest \
	parallel rsync openssh-client openssh-server slurm-wlm munge chromium \
	flake8 python3-pep8-naming black
# The Python module (make python) and its tests: Debian's interpreter, pybind11,
# NumPy, SciPy and NetworkX, pytest, pip, venv and wheel for the install test, and the linters.
PYTHON_PACKAGES := python3 python3-dev pybind11-dev python3-pybind11 python3-numpy python3-scipy \
	python3-networkx python3-pytest python3-pip python3-venv python3-setuptools python3-wheel \
	flake8 python3-pep8-naming black
ARGS ?=
MAKEFLAGS += --no-print-directory

.PHONY: all deps campaign-deps python-deps python configure build run test bench fuzz lint format format-check clean

all: build

deps:
	@scripts/ensure-packages.sh $(PACKAGES)

campaign-deps:
	@scripts/ensure-packages.sh $(CAMPAIGN_PACKAGES)

python-deps:
	@scripts/ensure-packages.sh $(PYTHON_PACKAGES)

# Builds the Python module into $(BUILD_DIR)/python (PYTHONPATH=$(BUILD_DIR)/python
# imports it); the build directory keeps it on from then on.
python: deps python-deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DROBUST_MIS_PYTHON=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target robust_mis_python

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds the program and every tool, then runs the program on the bundled
# default instance, in data/.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target programs
	@cd data && ../$(BUILD_DIR)/src/robust-mis $(ARGS)

test: python campaign-deps
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@scripts/ensure-packages.sh hyperfine time
	@cmake -S . -B $(BUILD_DIR)-bench -DCMAKE_BUILD_TYPE=Release -DROBUST_MIS_BENCH=ON -DROBUST_MIS_TESTS=OFF >/dev/null
	@cmake --build $(BUILD_DIR)-bench -j $(JOBS)

# Builds the libFuzzer targets with clang in a build directory of their own and
# runs each for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := instance_reader_fuzzer companion_reader_fuzzer search_fuzzer exact_fuzzer \
	dimacs_reader_fuzzer metis_reader_fuzzer edge_list_reader_fuzzer weight_rows_reader_fuzzer
fuzz:
	@scripts/ensure-packages.sh $(PACKAGES) clang libclang-rt-14-dev
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)-fuzz -DCMAKE_BUILD_TYPE=Release \
		-DROBUST_MIS_FUZZ=ON -DROBUST_MIS_TESTS=OFF >/dev/null
	@cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@scripts/run-fuzzers.sh $(FUZZ_SECONDS) $(BUILD_DIR)-fuzz/fuzz $(FUZZ_TARGETS)

# Static analysis of src/ with clang-tidy (checks and naming rules in
# .clang-tidy); fails on any finding.
lint: configure
	@scripts/ensure-packages.sh clang-tidy
	@scripts/lint.sh $(BUILD_DIR) $(JOBS)

# Formats the sources with clang-format (.clang-format); format-check only
# reports, and fails on any file that differs.
format:
	@scripts/ensure-packages.sh clang-format
	@scripts/format.sh

format-check:
	@scripts/ensure-packages.sh clang-format
	@scripts/format.sh --check

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(BUILD_DIR)-asan $(BUILD_DIR)-fuzz
