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

}  // namespace

Population seedsByWeight(const Graph& graph) {
  Population seeds;
  const VertexList candidates = allVertices(graph);
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    seeds.push_back(
        rankedGreedy(graph, candidates, graph.scenarioWeights[static_cast<std::size_t>(s)]));
  }
  return seeds;
}

Population seedsByWeightPerDegree(const Graph& graph) {
  Population seeds;
  const VertexList candidates = allVertices(graph);
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    std::vector<std::int32_t> keys = graph.scenarioWeights[static_cast<std::size_t>(s)];
    for (std::size_t v = 0; v < keys.size(); ++v)
      keys[v] = weightPerDegreeKey(keys[v], graph.degree[v]);
    seeds.push_back(rankedGreedy(graph, candidates, std::move(keys)));
  }
  return seeds;
}

Population buildSeedPopulation(const Graph& graph, const std::string& standardSolutionsFile) {
  return buildSeedPopulation(graph, loadStandardSolutions(graph, standardSolutionsFile));
}

Population buildSeedPopulation(const Graph& graph, Population companionLists) {
  Population population = std::move(companionLists);
  Population perDegree = seedsByWeightPerDegree(graph);
  population.insert(population.begin(), perDegree.begin(), perDegree.end());
  Population byWeight = seedsByWeight(graph);
  population.insert(population.begin(), byWeight.begin(), byWeight.end());
  return population;
}

Population buildSeedPopulation(const Graph& graph) {
  return buildSeedPopulation(graph, standardSolutionsFileName(graph.fileName));
}

}  // namespace robust_mis
