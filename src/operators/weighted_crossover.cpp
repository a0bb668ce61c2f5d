#include "operators/weighted_crossover.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "model/random_draw.h"

namespace robust_mis {

namespace {

// Which parents list a vertex.
enum Mark : std::int8_t { kNeither = 0, kOnlyA = -1, kOnlyB = 2, kBoth = 1 };

double parentScore(const Graph& graph, const VertexList& parent) {
  double score = 0.0;
  for (const auto& weights : graph.scenarioWeights) {
    for (const std::int32_t u : parent) {
      score += static_cast<double>(weights[static_cast<std::size_t>(u)]);
    }
  }
  for (const std::int32_t u : parent) {
    const std::int32_t degree = graph.degree[static_cast<std::size_t>(u)];
    if (degree != 0) score /= static_cast<double>(degree);
  }
  return score;
}

// The smallest draw d with d / 32767.0 >= share, or 32768 when there is none.
std::int32_t firstDrawNotBelow(double share) {
  if (!(share > 0.0)) return 0;
  if (share > 1.0) return kRandomDrawMax + 1;
  std::int32_t d = static_cast<std::int32_t>(share * kRandomDrawMax);
  while (d > 0 && (d - 1) / 32767.0 >= share) --d;
  while (d <= kRandomDrawMax && d / 32767.0 < share) ++d;
  return d;
}

void checkInRange(const Graph& graph, const VertexList& parent) {
  for (const std::int32_t v : parent) {
    if (v < 0 || v >= graph.vertexCount) {
      throw std::out_of_range("weightedCrossover: vertex " + std::to_string(v) +
                              " is outside the graph");
    }
  }
}

}  // namespace

VertexList weightedCrossover(const Graph& graph, const VertexList& parentA,
                             const VertexList& parentB, const RepairHook& repair) {
  checkInRange(graph, parentA);
  checkInRange(graph, parentB);

  // 1. Marks, kept only for the vertices of the parents: every other vertex
  // has mark 0, takes its draw and is never inherited.
  thread_local std::vector<std::int8_t> marks;
  thread_local VertexList listed;
  marks.resize(static_cast<std::size_t>(graph.vertexCount), kNeither);
  listed.clear();
  for (const std::int32_t v : parentA) {
    if (marks[static_cast<std::size_t>(v)] == kNeither) listed.push_back(v);
    marks[static_cast<std::size_t>(v)] = kOnlyA;
  }
  for (const std::int32_t v : parentB) {
    std::int8_t& mark = marks[static_cast<std::size_t>(v)];
    if (mark == kNeither) listed.push_back(v);
    mark = (mark == kOnlyA || mark == kBoth) ? kBoth : kOnlyB;
  }
  std::sort(listed.begin(), listed.end());

  // 2-3. Scores and shares.
  const double scoreA = parentScore(graph, parentA);
  const double scoreB = parentScore(graph, parentB);
  const double sum = scoreA + scoreB;
  const double shareA = scoreA / sum;
  const double shareB = scoreB / sum;

  // The choice depends on the draw only through x = draw / 32767.0, which grows
  // with the draw, so each comparison with a share is a threshold on the draw.
  const bool noShares = std::isnan(shareA) || std::isnan(shareB);
  const bool aOwnsTheLowDraws = shareA <= shareB;
  const std::int32_t threshold = firstDrawNotBelow(aOwnsTheLowDraws ? shareA : shareB);
  const auto choosesA = [&](std::int32_t draw) {
    if (noShares) return true;
    return aOwnsTheLowDraws ? draw < threshold : draw >= threshold;
  };

  // 4. Vertex loop in increasing order. The draws of the unlisted vertices in
  // between are skipped over in one step each.
  VertexList child;
  std::int32_t next = 0;  // the first vertex whose draw is not yet accounted for
  for (const std::int32_t v : listed) {
    skipRandomDraws(static_cast<std::uint32_t>(v - next));
    next = v + 1;
    std::int8_t& mark = marks[static_cast<std::size_t>(v)];
    if (mark == kBoth) {
      child.push_back(v);
    } else {
      const bool chooseA = choosesA(randomDraw());
      if ((chooseA && mark == kOnlyA) || (!chooseA && mark == kOnlyB)) child.push_back(v);
    }
    mark = kNeither;
  }
  skipRandomDraws(static_cast<std::uint32_t>(graph.vertexCount - next));

  // 5. Repair.
  return repair(graph, child);
}

}  // namespace robust_mis
