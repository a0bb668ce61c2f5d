#include "population/seed_population.h"

#include <numeric>

#include "construct/ranked_greedy.h"
#include "population/standard_solutions.h"

namespace robust_mis {

namespace {

VertexList allVertices(const Graph& graph) {
  VertexList candidates(static_cast<std::size_t>(graph.vertexCount));
  std::iota(candidates.begin(), candidates.end(), 0);
  return candidates;
}

}  // namespace

std::int32_t weightPerDegreeKey(std::int32_t weight, std::int32_t degree) {
  if (degree == 0) return weight;
  // The rounding rule is part of the keys' definition (ties and negative
  // quotients included), so it is kept as written rather than std::lround.
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  return static_cast<std::int32_t>(static_cast<double>(weight) / static_cast<double>(degree) + 0.5);
}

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
  Population population = loadStandardSolutions(graph, standardSolutionsFile);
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
