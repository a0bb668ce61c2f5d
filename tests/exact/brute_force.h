#pragma once

// Brute-force answers for small instances (at most 24 vertices), to check the
// exact solver and the companion builder against.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/graph.h"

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

}  // namespace robust_mis::testing
