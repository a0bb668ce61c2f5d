/*
 * Builds the starting population from greedy lists and precomputed companion lists. Both greedy
 * families rank all vertices by a key per scenario and differ only in that key; one shared loop
 * runs them over the scenarios and handles the stop. The companion lists are loaded before any
 * greedy pass and appended last, even after a stop.
 */
#include "population/seed_population.h"

#include <numeric>
#include <utility>

#include "construct/ranked_greedy.h"
#include "construct/weight_per_degree.h"
#include "population/standard_solutions.h"

namespace robust_mis {

namespace {

VertexList allVertices(const Graph& graph) {
  VertexList candidates(static_cast<std::size_t>(graph.vertexCount));
  std::iota(candidates.begin(), candidates.end(), 0);
  return candidates;
}

// make(s) for every scenario s, asking shouldStop (when set) before each.
template <class Make>
Population perScenario(const Graph& graph, const std::function<bool()>& shouldStop, Make make) {
  Population seeds;
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    if (shouldStop && shouldStop()) break;
    // Lists go in without gaps, so index s is scenario s even in a shortened result.
    seeds.push_back(make(s));
  }
  return seeds;
}

}  // namespace

VertexList seedByWeight(const Graph& graph, std::int32_t scenario) {
  return rankedGreedy(graph, allVertices(graph),
                      graph.scenarioWeights[static_cast<std::size_t>(scenario)]);
}

VertexList seedByWeightPerDegree(const Graph& graph, std::int32_t scenario) {
  // A copy, because the loop overwrites each weight with its key and the graph must keep its
  // weights.
  std::vector<std::int32_t> keys = graph.scenarioWeights[static_cast<std::size_t>(scenario)];
  for (std::size_t v = 0; v < keys.size(); ++v) {
    keys[v] = weightPerDegreeKey(keys[v], graph.degree[v]);
  }
  return rankedGreedy(graph, allVertices(graph), std::move(keys));
}

Population seedsByWeight(const Graph& graph, const std::function<bool()>& shouldStop) {
  return perScenario(graph, shouldStop,
                     [&graph](std::int32_t s) { return seedByWeight(graph, s); });
}

Population seedsByWeightPerDegree(const Graph& graph, const std::function<bool()>& shouldStop) {
  return perScenario(graph, shouldStop,
                     [&graph](std::int32_t s) { return seedByWeightPerDegree(graph, s); });
}

Population buildSeedPopulation(const Graph& graph, const std::string& standardSolutionsFile,
                               const std::function<bool()>& shouldStop) {
  // The load is an argument, so it finishes or throws before the other overload's body starts.
  return buildSeedPopulation(graph, loadStandardSolutions(graph, standardSolutionsFile),
                             shouldStop);
}

Population buildSeedPopulation(const Graph& graph, Population companionLists,
                               const std::function<bool()>& shouldStop) {
  const std::function<bool()>& stop = shouldStop;
  Population population = seedsByWeight(graph, stop);
  // A short result is how a stop shows here: with 3 scenarios and a stop before the third list,
  // the size is 2, and the second family is skipped without asking shouldStop again. A stop that
  // comes only after the last list by weight is noticed by the second family's own first question.
  const bool stopped = population.size() < static_cast<std::size_t>(graph.scenarioCount);
  Population perDegree = stopped ? Population{} : seedsByWeightPerDegree(graph, stop);
  population.insert(population.end(), std::make_move_iterator(perDegree.begin()),
                    std::make_move_iterator(perDegree.end()));
  population.insert(population.end(), std::make_move_iterator(companionLists.begin()),
                    std::make_move_iterator(companionLists.end()));
  return population;
}

Population buildSeedPopulation(const Graph& graph) {
  return buildSeedPopulation(graph, standardSolutionsFileName(graph.fileName));
}

}  // namespace robust_mis
