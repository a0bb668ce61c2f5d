#pragma once

#include <cstdint>

#include "model/run_stop.h"
#include "reduce/branch_and_reduce.h"

namespace robust_mis {

// The components of one weight that the automatic engine choice hands from
// the branch and reduce to the bit-set search (ExactEngine::kAuto, see
// chooseExactEngine): at most kMostBitSetComponentVertices vertices and an
// average degree of at least kLeastBitSetComponentDegree. Measured on three
// dense clusters in a sparse geometric graph (bench/component_engines.sh,
// bench/exact_engines_results.md): clusters of 150 to 600 vertices of
// average degree 10 and more were proven several times faster, or proven
// where the branch and reduce alone was not, or bounded tighter; at degree
// 6 the two were even; clusters of 1000 vertices gained under 1% of bound.
inline constexpr std::int32_t kMostBitSetComponentVertices = 600;
inline constexpr double kLeastBitSetComponentDegree = 6;
bool bitSetTakesComponent(std::int32_t vertices, std::int64_t edges);

// The heaviest independent set of `component` worth more than `floor`, by the
// bit-set branch and bound (RobustBranchAndBound) on one thread: vertices of
// weight 0 or less are left out (they lower the weight of any set holding
// them), isolated ones taken. Polls `stop` every 1024 nodes; once it fires
// the solution holds the best set found and the bound of the parts left open
// (see RobustBranchAndBound::search). Deterministic when not stopped.
// Costs the component's vertices squared / 8 bytes for its bit rows.
ComponentSolution solveComponentByBitSet(const ComponentGraph& component, std::int64_t floor,
                                         RunStop& stop);

// bitSetTakesComponent and solveComponentByBitSet, for ReduceOptions.
ComponentSolver bitSetComponentSolver();

}  // namespace robust_mis
