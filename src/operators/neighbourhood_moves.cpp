#include "operators/neighbourhood_moves.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/random_draw.h"
#include "model/robust_value.h"
#include "model/vertex_set.h"

namespace robust_mis {

namespace {

// The common body of swapToLighter and swapToHeavier: `replaces(w, b)` says
// whether a vertex of weight w takes the place of a member of weight b.
template <typename Replaces>
VertexList swapByWeight(const Graph& graph, VertexList list, const RepairHook& repair,
                        Replaces replaces) {
  // A draw modulo an empty list's length would be undefined.
  if (list.empty()) return repair(graph, list);
  assert(graph.scenarioCount >= 1);

  // 1-2. Scenario first, then position.
  const auto s = static_cast<std::size_t>(randomDraw() % graph.scenarioCount);
  const std::size_t p = static_cast<std::size_t>(randomDraw()) % list.size();

  // 3. The first vertex in numbering order that qualifies takes position p.
  const std::vector<std::int32_t>& weights = graph.scenarioWeights[s];
  const std::int32_t memberWeight = weights[static_cast<std::size_t>(list.at(p))];
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    if (replaces(weights[static_cast<std::size_t>(v)], memberWeight)) {
      list.at(p) = v;
      break;
    }
  }

  // 4.
  return repair(graph, list);
}

}  // namespace

VertexList swapToLighter(const Graph& graph, VertexList list, const RepairHook& repair) {
  return swapByWeight(graph, std::move(list), repair,
                      [](std::int32_t weight, std::int32_t member) { return weight < member; });
}

VertexList swapToHeavier(const Graph& graph, VertexList list, const RepairHook& repair) {
  return swapByWeight(graph, std::move(list), repair,
                      [](std::int32_t weight, std::int32_t member) { return weight > member; });
}

VertexList exchangeRandomVertex(const Graph& graph, VertexList list, const RepairHook& repair) {
  const std::int32_t n = graph.vertexCount;
  VertexSet members(n);
  for (const std::int32_t v : list) members.insert(v);

  // The redraw of b ends only if the vertices a draw can reach hold both a
  // member and a non-member; otherwise take no draw at all.
  const std::int32_t reachable = std::min(n, kRandomDrawMax + 1);
  std::int32_t reachableMembers = 0;
  for (std::int32_t v = 0; v < reachable; ++v) {
    if (members.contains(v)) ++reachableMembers;
  }
  if (reachableMembers == 0 || reachableMembers == reachable) {
    return repair(graph, list);
  }

  // 1-2. a is drawn once; only b is redrawn until exactly one is a member.
  const std::int32_t a = randomDraw() % n;
  std::int32_t b = randomDraw() % n;
  while (members.contains(a) == members.contains(b)) b = randomDraw() % n;

  // 3. The member leaves from its first position, the other joins at the end.
  const auto [leaving, joining] = members.contains(a) ? std::pair{a, b} : std::pair{b, a};
  list.erase(std::find(list.begin(), list.end(), leaving));
  list.push_back(joining);

  // 4.
  return repair(graph, list);
}

VertexList improveWeakestVertex(const Graph& graph, VertexList list, const RepairHook& repair) {
  // An empty list has no lightest member.
  if (list.empty()) return repair(graph, list);
  const std::int32_t n = graph.vertexCount;

  // 1. The best value starts at 0, not at the base value.
  const std::int32_t baseValue = robustValue(graph, list);
  VertexList best;
  std::int32_t bestValue = 0;

  // For each vertex, the number of list positions that hold a neighbour of it.
  // A neighbour of the member d has d as its only neighbour in the list
  // exactly when its count is 1; the count is the same in every scenario.
  std::vector<std::int32_t> neighboursInList(static_cast<std::size_t>(n), 0);
  for (std::int32_t j = 0; j < n; ++j) {
    for (const std::int32_t u : list) {
      if (graph.adjacency.test(j, u)) ++neighboursInList[static_cast<std::size_t>(j)];
    }
  }

  // 2. One variant per scenario, each differing from the input in one position.
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    const std::vector<std::int32_t>& weights = graph.scenarioWeights[static_cast<std::size_t>(s)];
    const auto weightOf = [&weights](std::int32_t v) {
      return weights[static_cast<std::size_t>(v)];
    };

    // a. The lightest member; a later one must be strictly lighter.
    std::size_t q = 0;
    std::int32_t threshold = weightOf(list[0]);
    for (std::size_t i = 1; i < list.size(); ++i) {
      if (weightOf(list[i]) < threshold) {
        q = i;
        threshold = weightOf(list[i]);
      }
    }
    const std::int32_t d = list[q];

    // b. The heaviest replacement; a later one must be strictly heavier, so
    // the lowest-numbered of equally heavy ones stays.
    std::int32_t x = d;
    for (std::int32_t j = 0; j < n; ++j) {
      if (graph.adjacency.test(j, d) && weightOf(j) > threshold &&
          neighboursInList[static_cast<std::size_t>(j)] == 1) {
        x = j;
        threshold = weightOf(j);
      }
    }

    // c. Evaluate the variant in place and restore the input afterwards, so
    // that only an improving variant is copied.
    list[q] = x;
    const std::int32_t value = robustValue(graph, list);
    if (value > bestValue) {
      best = list;
      bestValue = value;
    }
    list[q] = d;
  }

  // 3.
  if (bestValue > baseValue) list = repair(graph, best);

  // 4.
  return repair(graph, list);
}

}  // namespace robust_mis
