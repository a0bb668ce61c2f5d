#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "exact/exact_solver.h"

namespace robust_mis {

// The --exact-engine option, the same in the program and in solve-exact.

// Adds --exact-engine NAME to `app`, its text kept in `text` for
// exactEngineNamed.
CLI::Option* addExactEngine(CLI::App& app, std::string& text);

// The engine `text` names: "auto", "bitset" or "reduce" (exactEngineName's
// names). Anything else is a UsageError:
//   --exact-engine: "<text>" is not an engine (auto, bitset, reduce)
ExactEngine exactEngineNamed(const std::string& text);

}  // namespace robust_mis
