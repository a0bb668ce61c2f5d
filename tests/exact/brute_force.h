#pragma once

// Brute-force answers for small instances (at most 24 vertices), to check the
// exact solver and the companion builder against.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/graph.h"
#include "model/random_instance.h"

namespace robust_mis::testing {

inline std::int64_t robustValueOf(const Graph& graph, const VertexList& set,
                                  const std::vector<std::int32_t>& scenarios) {
  std::int64_t value = std::numeric_limits<std::int64_t>::max();
  for (const std::int32_t s : scenarios) {
    std::int64_t sum = 0;
    for (const std::int32_t v : set) sum += graph.scenarioWeights[s][v];
    value = std::min(value, sum);
  }
  return set.empty() ? 0 : value;
}

inline std::vector<std::int32_t> allScenarios(const Graph& graph) {
  std::vector<std::int32_t> scenarios;
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) scenarios.push_back(s);
  return scenarios;
}

// Every independent set of the graph (n <= 24) as a bit mask.
inline std::vector<std::uint32_t> independentSets(const Graph& graph) {
  std::vector<std::uint32_t> sets{0};
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    std::uint32_t neighbours = 0;
    for (std::int32_t u = 0; u < v; ++u) {
      if (graph.adjacency.test(v, u)) neighbours |= 1u << u;
    }
    const std::size_t before = sets.size();
    for (std::size_t i = 0; i < before; ++i) {
      if ((sets[i] & neighbours) == 0) sets.push_back(sets[i] | 1u << v);
    }
  }
  return sets;
}

inline VertexList members(std::uint32_t mask) {
  VertexList list;
  for (std::int32_t v = 0; v < 32; ++v) {
    if ((mask >> v) & 1u) list.push_back(v);
  }
  return list;
}

struct BruteForce {
  std::int64_t optimum = 0;
  // The canonical optimal set: vertices decided in ascending order, each taken
  // when an optimal set of vertices that help in some scenario holds it
  // together with the vertices taken before.
  VertexList canonical;
};

inline BruteForce bruteForce(const Graph& graph, const std::vector<std::int32_t>& scenarios) {
  BruteForce result;
  const auto sets = independentSets(graph);
  std::uint32_t helpful = 0;
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    for (const std::int32_t s : scenarios) {
      if (graph.scenarioWeights[s][v] > 0) helpful |= 1u << v;
    }
  }
  std::vector<std::uint32_t> optimal;
  for (const std::uint32_t set : sets) {
    const std::int64_t value = robustValueOf(graph, members(set), scenarios);
    if (value > result.optimum) {
      result.optimum = value;
      optimal.clear();
    }
    if (value == result.optimum && (set & ~helpful) == 0) optimal.push_back(set);
  }
  std::uint32_t taken = 0;
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    const std::uint32_t below = (1u << v) - 1;
    for (const std::uint32_t set : optimal) {
      if ((set & below) == taken && ((set >> v) & 1u)) {
        taken |= 1u << v;
        break;
      }
    }
  }
  result.canonical = members(taken);
  return result;
}

// A shape of small random instance for the checks against brute force.
struct RandomCase {
  std::int32_t vertices;
  std::int32_t edges;
  std::int32_t scenarios;
  std::int32_t minWeight;
  std::int32_t maxWeight;
};

// Densities from empty to complete, one to five scenarios, weights of both
// signs and zero; each shape is drawn with a few seeds.
inline constexpr RandomCase kSmallRandomCases[] = {
    {12, 0, 2, -5, 20},    {14, 0, 1, 1, 9},     {10, 45, 3, -10, 30},  {8, 28, 1, 1, 5},
    {18, 30, 1, -3, 20},   {18, 60, 2, -10, 40}, {20, 40, 3, 1, 100},   {20, 100, 5, -20, 50},
    {22, 60, 4, -5, 15},   {24, 90, 3, 0, 3},    {24, 150, 5, -50, 60}, {24, 250, 2, 1, 100},
    {16, 110, 5, -30, 30}, {21, 20, 4, -2, 10},
};

// The instance of `c` drawn with `seed`, with its bit matrix.
inline Graph randomCaseGraph(const RandomCase& c, std::uint64_t seed) {
  const InstanceShape shape{c.vertices, c.edges, c.scenarios, c.minWeight, c.maxWeight, seed};
  Graph graph = Graph::fromText(randomInstanceText(shape), "random.txt");
  buildAdjacencyMatrix(graph, "the tests");
  return graph;
}

inline std::string describe(const RandomCase& c, std::uint64_t seed) {
  return std::to_string(c.vertices) + " vertices, " + std::to_string(c.edges) + " edges, " +
         std::to_string(c.scenarios) + " scenarios, weights " + std::to_string(c.minWeight) + ".." +
         std::to_string(c.maxWeight) + ", seed " + std::to_string(seed);
}

}  // namespace robust_mis::testing
