// The fast forms of the sort, the repair and the crossover must give exactly
// what their plain step-by-step forms give, draw for draw. The plain forms are
// written out here, as directly as possible, and compared on random inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "construct/keyed_sort.h"
#include "construct/repair.h"
#include "model/random_draw.h"
#include "operators/weighted_crossover.h"
#include "test_support.h"

namespace robust_mis {
namespace {

// Plain partition and recursive sort.
int plainPartition(VertexList& list, std::vector<std::int32_t>& keys, int lo, int hi) {
  // The pivot is the key at the lower middle. It is parked at lo so that the two scans can work on
  // lo + 1 to hi without moving it.
  const int mid = lo + (hi - lo) / 2;
  const std::int32_t pivot = keys.at(mid);
  std::swap(keys.at(lo), keys.at(mid));
  std::swap(list.at(lo), list.at(mid));
  int j = lo + 1;
  int r = hi;
  // Keys before j are not below the pivot and keys after r are below it; each exchange puts one
  // misplaced key on either side right.
  while (j <= r) {
    while (j <= r && keys.at(j) >= pivot) ++j;
    if (j > r) break;
    while (j <= r && keys.at(r) < pivot) --r;
    if (j < r) {
      std::swap(keys.at(j), keys.at(r));
      std::swap(list.at(j), list.at(r));
    }
  }
  // The scan leaves j just past the last key that is not below the pivot, so the pivot belongs at
  // j - 1. This holds for a full range of equal keys too, where j is hi + 1 and the pivot goes to
  // hi.
  const int p = j - 1;
  std::swap(keys.at(lo), keys.at(p));
  std::swap(list.at(lo), list.at(p));
  return p;
}

// Recurses into the left part and loops on the right one. An empty list arrives with hi = -1 and
// returns at once. Equal keys leave the whole rest on the left, so the depth can reach the list
// length, which stays under 300 here.
void plainSort(VertexList& list, std::vector<std::int32_t>& keys, int lo, int hi) {
  while (lo < hi) {
    const int p = plainPartition(list, keys, lo, hi);
    plainSort(list, keys, lo, p - 1);
    lo = p + 1;
  }
}

TEST(ReferenceEquivalence, KeyedQuicksortOnManyTies) {
  std::mt19937 rng(12);
  for (int trial = 0; trial < 3000; ++trial) {
    const int length = static_cast<int>(rng() % 300);
    // At most six different keys, from -2 to 3, are spread over up to 299 entries, so that ties
    // are common and their order is really tested.
    const int distinct = 1 + static_cast<int>(rng() % 6);
    VertexList list(static_cast<std::size_t>(length));
    std::vector<std::int32_t> keys(list.size());
    for (int i = 0; i < length; ++i) {
      list[static_cast<std::size_t>(i)] = i;
      keys[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(rng() % distinct) - 2;
    }
    VertexList plainList = list;
    std::vector<std::int32_t> plainKeys = keys;
    plainSort(plainList, plainKeys, 0, length - 1);
    keyedQuicksort(list, keys);
    ASSERT_EQ(list, plainList) << "trial " << trial;
    ASSERT_EQ(keys, plainKeys);
  }
}

// Plain repair: fresh arrays, linear searches, one draw at a time.
VertexList plainRepair(const Graph& graph, VertexList list) {
  // The key of a vertex is the sum of its weights over the scenarios, so the vertex with the
  // largest total is tried first.
  std::vector<std::int32_t> totals(list.size(), 0);
  for (int s = 0; s < graph.scenarioCount; ++s) {
    for (std::size_t i = 0; i < list.size(); ++i) totals[i] += graph.scenarioWeights[s][list[i]];
  }
  plainSort(list, totals, 0, static_cast<int>(list.size()) - 1);
  VertexList result;
  // The first loop turns away a neighbour of a taken vertex, the second a repeated entry, which
  // the adjacency test alone would let through.
  const auto tryVertex = [&](std::int32_t v) {
    for (const std::int32_t u : result) {
      if (graph.adjacency.test(v, u)) return;
    }
    for (const std::int32_t u : result) {
      if (u == v) return;
    }
    result.push_back(v);
  };
  for (const std::int32_t v : list) tryVertex(v);
  std::vector<std::int32_t> order(static_cast<std::size_t>(graph.vertexCount));
  for (int v = 0; v < graph.vertexCount; ++v) order[static_cast<std::size_t>(v)] = v;
  // The vertex at position t changes places with one from 0 to t. A position is drawn even when it
  // turns out to be t itself; only position 0 needs no draw. The fast form has to make the same
  // draws.
  for (int t = 1; t < graph.vertexCount; ++t) {
    const int u = uniformPosition(t + 1);
    if (u != t) std::swap(order[static_cast<std::size_t>(t)], order[static_cast<std::size_t>(u)]);
  }
  // Trying every vertex makes the set maximal: one that is still outside has a neighbour inside.
  for (const std::int32_t v : order) tryVertex(v);
  return result;
}

// Plain crossover: a draw per vertex, the comparisons of x as written.
VertexList plainCrossover(const Graph& graph, const VertexList& a, const VertexList& b) {
  // A mark is -1 for a vertex in a only, 2 in b only, 1 in both and 0 in neither. Testing for 1 as
  // well keeps a shared vertex shared when b repeats it.
  std::vector<int> marks(static_cast<std::size_t>(graph.vertexCount), 0);
  for (const std::int32_t v : a) marks.at(static_cast<std::size_t>(v)) = -1;
  for (const std::int32_t v : b) {
    int& mark = marks.at(static_cast<std::size_t>(v));
    mark = (mark == -1 || mark == 1) ? 1 : 2;
  }
  // The sum is divided by one degree after another, in the order of the parent's list. Rounding
  // depends on that order, so another order could change a share and with it a choice. Degree 0 is
  // skipped, as it would divide by zero.
  const auto score = [&](const VertexList& parent) {
    double total = 0.0;
    for (int s = 0; s < graph.scenarioCount; ++s) {
      for (const std::int32_t u : parent) total += static_cast<double>(graph.scenarioWeights[s][u]);
    }
    for (const std::int32_t u : parent) {
      if (graph.degree[u] != 0) total /= static_cast<double>(graph.degree[u]);
    }
    return total;
  };
  const double scoreA = score(a);
  const double scoreB = score(b);
  const double shareA = scoreA / (scoreA + scoreB);
  const double shareB = scoreB / (scoreA + scoreB);
  VertexList child;
  for (int v = 0; v < graph.vertexCount; ++v) {
    const int mark = marks[static_cast<std::size_t>(v)];
    if (mark == 1) {
      child.push_back(v);
      continue;
    }
    // A vertex in neither parent still uses up a draw, while a shared one does not. Both matter,
    // because each later choice depends on how many draws came before.
    const double x = randomDraw() / 32767.0;
    bool chooseA = true;
    // Two empty parents both score 0, and 0 / 0 is not a number; the choice then falls on a.
    if (std::isnan(shareA) || std::isnan(shareB)) {
      chooseA = true;
    } else if (shareA <= shareB) {
      // The draw is compared with the smaller share. With shares 0.25 and 0.75, a is chosen when x
      // is below 0.25; with the shares exchanged, b is chosen when x is below 0.25.
      chooseA = x < shareA;
    } else {
      chooseA = !(x < shareB);
    }
    if ((chooseA && mark == -1) || (!chooseA && mark == 2)) child.push_back(v);
  }
  // The child can hold adjacent vertices that came from different parents, so it has to be
  // repaired, with draws that continue the same sequence.
  return plainRepair(graph, child);
}

TEST(ReferenceEquivalence, RepairAndCrossoverDrawForDraw) {
  std::mt19937 rng(77);
  for (int instance = 0; instance < 24; ++instance) {
    const int n = 1 + static_cast<int>(rng() % 150);
    // The second argument runs from 0.05 to 0.95 in six steps of 0.18, and the scenario count from
    // 1 to 4.
    const Graph graph = testing::graphFromText(testing::randomInstance(
        n, 0.05 + 0.9 * (instance % 6) / 5.0, 1 + instance % 4, static_cast<unsigned>(rng())));
    for (int trial = 0; trial < 20; ++trial) {
      VertexList a;
      VertexList b;
      for (int v = 0; v < n; ++v) {
        if (rng() % 4 == 0) a.push_back(v);
        if (rng() % 5 == 0) b.push_back(v);
      }
      std::shuffle(a.begin(), a.end(), rng);
      const std::uint32_t seed = static_cast<std::uint32_t>(rng());
      seedRandomDraw(seed);
      const VertexList expected = plainCrossover(graph, a, b);
      const std::uint32_t expectedState = randomDrawState();
      seedRandomDraw(seed);
      ASSERT_EQ(weightedCrossover(graph, a, b, repairAndComplete), expected)
          << "instance " << instance;
      // Comparing the generator states finds an extra or missing draw even when the set happens to
      // be the same.
      ASSERT_EQ(randomDrawState(), expectedState);

      seedRandomDraw(seed);
      const VertexList plain = plainRepair(graph, a);
      const std::uint32_t plainState = randomDrawState();
      seedRandomDraw(seed);
      VertexList list = a;
      ASSERT_EQ(repairAndComplete(graph, list), plain);
      ASSERT_EQ(randomDrawState(), plainState);
    }
  }
}

TEST(ReferenceEquivalence, SkippedDrawsLandWhereDrawsWould) {
  // A skip of 0 has to leave the state alone; the other counts include both sides of 64 and one
  // long jump.
  for (std::uint32_t count : {0u, 1u, 2u, 7u, 64u, 65u, 1000u, 123457u}) {
    seedRandomDraw(99);
    for (std::uint32_t i = 0; i < count; ++i) randomDraw();
    const std::uint32_t expected = randomDrawState();
    seedRandomDraw(99);
    skipRandomDraws(count);
    EXPECT_EQ(randomDrawState(), expected) << count;
  }
}

}  // namespace
}  // namespace robust_mis
