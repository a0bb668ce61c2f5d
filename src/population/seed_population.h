#pragma once

#include <cstdint>
#include <string>

#include "model/graph.h"

namespace robust_mis {

// One rankedGreedy list per scenario s (position s), over the candidates
// 0..n-1 keyed by their weight in s. Makes no random draw.
Population seedsByWeight(const Graph& graph);

// The key of a vertex for seedsByWeightPerDegree: its weight divided by its
// degree, rounded as (int)(double(weight) / double(degree) + 0.5), or the
// plain weight for degree 0.
std::int32_t weightPerDegreeKey(std::int32_t weight, std::int32_t degree);

// As seedsByWeight, but a vertex of nonzero degree is keyed by its weight
// divided by its degree, rounded: (int)(double(weight) / double(degree) + 0.5).
// A vertex of degree 0 keeps its plain weight as its key.
Population seedsByWeightPerDegree(const Graph& graph);

// The initial population, 3 x scenarioCount members in this order:
//   positions 0..k-1:   seedsByWeight, scenario 0 first;
//   positions k..2k-1:  seedsByWeightPerDegree, scenario 0 first;
//   positions 2k..:     the companion file's lists, in file order.
// The companion file is read (and checked) first: if it cannot be read, no
// seed is built. Makes no random draw. This is what the search installs in
// seedHook.
Population buildSeedPopulation(const Graph& graph, const std::string& standardSolutionsFile);
Population buildSeedPopulation(const Graph& graph);

}  // namespace robust_mis
