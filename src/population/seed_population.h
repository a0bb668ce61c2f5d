#pragma once

#include <string>

#include "model/graph.h"

namespace robust_mis {

// One rankedGreedy list per scenario s (position s), over the candidates
// 0..n-1 keyed by their weight in s. Makes no random draw.
Population seedsByWeight(const Graph& graph);

// As seedsByWeight, but a vertex is keyed by weightPerDegreeKey of its weight
// in s and its degree: the weight over the degree, rounded as
// (int)(double(weight) / double(degree) + 0.5); for degree 0 the plain weight.
Population seedsByWeightPerDegree(const Graph& graph);

// The initial population, 3 x scenarioCount members in this order:
//   positions 0..k-1:   seedsByWeight, scenario 0 first;
//   positions k..2k-1:  seedsByWeightPerDegree, scenario 0 first;
//   positions 2k..:     the companion file's lists, in file order.
// The companion file is read (and checked) first: if it cannot be read, no
// seed is built. Makes no random draw. The default seedHook of the search's
// operator set.
Population buildSeedPopulation(const Graph& graph, const std::string& standardSolutionsFile);
Population buildSeedPopulation(const Graph& graph);

// The same population with `companionLists` in place of the companion file's
// lists (a run without a companion file passes scenarioCount empty lists, as
// an empty file gives).
Population buildSeedPopulation(const Graph& graph, Population companionLists);

}  // namespace robust_mis
