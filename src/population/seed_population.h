#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/graph.h"

namespace robust_mis {

// The rankedGreedy list of scenario s over the candidates 0..n-1 keyed by
// their weight in s. Makes no random draw.
VertexList seedByWeight(const Graph& graph, std::int32_t scenario);

// As seedByWeight, but a vertex is keyed by weightPerDegreeKey of its weight
// in s and its degree: the weight over the degree, rounded as
// (int)(double(weight) / double(degree) + 0.5); for degree 0 the plain weight.
VertexList seedByWeightPerDegree(const Graph& graph, std::int32_t scenario);

// seedByWeight of every scenario, scenario s at position s. `shouldStop`, when
// set, is asked before each list; once it says yes no further list is built
// and the lists built so far are returned.
Population seedsByWeight(const Graph& graph, const std::function<bool()>& shouldStop = {});

// seedByWeightPerDegree of every scenario, stopping as seedsByWeight does.
Population seedsByWeightPerDegree(const Graph& graph, const std::function<bool()>& shouldStop = {});

// The initial population, 3 x scenarioCount members in this order:
//   positions 0..k-1:   seedsByWeight, scenario 0 first;
//   positions k..2k-1:  seedsByWeightPerDegree, scenario 0 first;
//   positions 2k..:     the companion file's lists, in file order.
// The companion file is read (and checked) first: if it cannot be read, no
// seed is built. Makes no random draw. The default seedHook of the search's
// operator set.
//
// `shouldStop`, when set, is asked before each greedy list (a long build: 2 x k
// greedy passes over the graph); once it says yes the lists still to be built
// (those by weight first, then those by weight per degree, scenario 0 first)
// are left out: the population then holds the lists built so far and the
// companion lists, in the order above, and has fewer than 3 x k members.
Population buildSeedPopulation(const Graph& graph, const std::string& standardSolutionsFile,
                               const std::function<bool()>& shouldStop = {});
Population buildSeedPopulation(const Graph& graph);

// The same population with `companionLists` in place of the companion file's
// lists (a run without a companion file passes scenarioCount empty lists, as
// an empty file gives).
Population buildSeedPopulation(const Graph& graph, Population companionLists,
                               const std::function<bool()>& shouldStop = {});

}  // namespace robust_mis
