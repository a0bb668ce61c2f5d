#include "reduce/swap_combination.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace robust_mis {

namespace {

// How often the loops over the whole graph ask the stop.
constexpr std::int32_t kStopEvery = 4096;

class SwapFinder {
 public:
  SwapFinder(const Graph& graph, const std::vector<std::int32_t>& scenarios, const VertexList& set)
      : graph_(graph),
        scenarios_(scenarios),
        inSet_(static_cast<std::size_t>(graph.vertexCount), 0),
        swappable_(static_cast<std::size_t>(graph.vertexCount), -1) {
    for (const std::int32_t v : set) inSet_[static_cast<std::size_t>(v)] = 1;
  }

  bool inSet(std::int32_t v) const { return inSet_[static_cast<std::size_t>(v)] != 0; }

  // The neighbours of v in the set, or none when more than kMostDropped.
  bool droppedBy(std::int32_t v, std::vector<std::int32_t>& dropped) const {
    dropped.clear();
    for (const std::int32_t u : graph_.neighbours.of(v)) {
      if (!inSet(u)) continue;
      if (dropped.size() == kMostDropped) return false;
      dropped.push_back(u);
    }
    return true;
  }

  // Whether v could come in on its own (kMostDropped neighbours in the set at
  // most); counted once per vertex.
  bool swappable(std::int32_t v) {
    std::int8_t& known = swappable_[static_cast<std::size_t>(v)];
    if (known < 0) known = droppedBy(v, scratch_) ? 1 : 0;
    return known == 1;
  }

  // Keeps the swap of `added` when it drops at most kMostDropped and gains
  // somewhere.
  void consider(std::vector<std::int32_t> added) {
    std::vector<std::int32_t> dropped;
    for (const std::int32_t a : added) {
      if (!droppedBy(a, scratch_)) return;
      dropped.insert(dropped.end(), scratch_.begin(), scratch_.end());
    }
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    if (dropped.size() > kMostDropped) return;
    const std::size_t k = scenarios_.size();
    std::vector<std::int64_t> gain(k, 0);
    bool gains = false;
    for (std::size_t s = 0; s < k; ++s) {
      const auto& w = graph_.scenarioWeights[static_cast<std::size_t>(scenarios_[s])];
      for (const std::int32_t a : added) gain[s] += w[static_cast<std::size_t>(a)];
      for (const std::int32_t d : dropped) gain[s] -= w[static_cast<std::size_t>(d)];
      gains = gains || gain[s] > 0;
    }
    if (!gains) return;
    swaps_.push_back({std::move(added), std::move(dropped)});
    gains_.insert(gains_.end(), gain.begin(), gain.end());
  }

  std::vector<Swap>& swaps() { return swaps_; }
  std::vector<std::int64_t>& gains() { return gains_; }

 private:
  const Graph& graph_;
  const std::vector<std::int32_t>& scenarios_;
  std::vector<char> inSet_;
  std::vector<std::int8_t> swappable_;  // per vertex: 1, 0, or -1 not yet known
  std::vector<std::int32_t> scratch_;
  std::vector<Swap> swaps_;
  std::vector<std::int64_t> gains_;
};

// The edges between the `swaps`: those sharing a vertex, and those whose
// added vertices are joined.
std::vector<Edge> clashesOf(const Graph& graph, const std::vector<Swap>& swaps) {
  // (vertex, swap) for every vertex a swap touches, for every vertex it adds,
  // and for every vertex joined to one it adds.
  std::vector<std::pair<std::int32_t, std::int32_t>> touched;
  std::vector<std::pair<std::int32_t, std::int32_t>> added;
  std::vector<std::pair<std::int32_t, std::int32_t>> besideAdded;
  for (std::size_t i = 0; i < swaps.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    for (const std::int32_t a : swaps[i].added) {
      touched.emplace_back(a, index);
      added.emplace_back(a, index);
      for (const std::int32_t b : graph.neighbours.of(a)) besideAdded.emplace_back(b, index);
    }
    for (const std::int32_t d : swaps[i].dropped) touched.emplace_back(d, index);
  }
  std::sort(touched.begin(), touched.end());
  std::vector<Edge> edges;
  for (std::size_t first = 0; first < touched.size();) {
    std::size_t last = first;
    while (last < touched.size() && touched[last].first == touched[first].first) ++last;
    for (std::size_t i = first; i < last; ++i) {
      for (std::size_t j = i + 1; j < last; ++j) {
        edges.emplace_back(touched[i].second, touched[j].second);
      }
    }
    first = last;
  }
  // A vertex next to an added one that another swap adds (it is outside the
  // set: the set's neighbours of an added vertex are dropped by its swap).
  std::sort(added.begin(), added.end());
  for (const auto& [b, i] : besideAdded) {
    auto at = std::lower_bound(added.begin(), added.end(), std::make_pair(b, std::int32_t{-1}));
    for (; at != added.end() && at->first == b; ++at) {
      if (at->second != i) edges.emplace_back(i, at->second);
    }
  }
  return edges;
}

}  // namespace

SwapProblem swapsOutOf(const Graph& graph, const std::vector<std::int32_t>& scenarios,
                       const VertexList& set, const std::function<bool()>& stop) {
  SwapProblem problem;
  const std::size_t k = scenarios.size();
  problem.sums.assign(k, 0);
  for (std::size_t s = 0; s < k; ++s) {
    const auto& w = graph.scenarioWeights[static_cast<std::size_t>(scenarios[s])];
    for (const std::int32_t v : set) problem.sums[s] += w[static_cast<std::size_t>(v)];
  }
  SwapFinder finder(graph, scenarios, set);
  // One vertex in, its neighbours in the set out.
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    if (v % kStopEvery == 0 && stop()) return SwapProblem{{}, {}, {}, problem.sums};
    if (!finder.inSet(v) && finder.swappable(v)) finder.consider({v});
  }
  // Two vertices in that share a neighbour in the set (two that do not are
  // two swaps of one vertex); each pair once, at the smallest neighbour they
  // share.
  std::vector<std::int32_t> outside;
  std::vector<std::int32_t> dropped;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (i % kStopEvery == 0 && stop()) return SwapProblem{{}, {}, {}, problem.sums};
    const std::int32_t u = set[i];
    outside.clear();
    for (const std::int32_t v : graph.neighbours.of(u)) {
      if (finder.swappable(v)) outside.push_back(v);
    }
    if (outside.size() > kMostPairedNeighbours) continue;
    for (std::size_t a = 0; a < outside.size(); ++a) {
      finder.droppedBy(outside[a], dropped);
      for (std::size_t b = a + 1; b < outside.size(); ++b) {
        if (graph.neighbours.adjacent(outside[a], outside[b])) continue;
        // The smallest vertex of the set next to both.
        std::int32_t shared = u;
        for (const std::int32_t d : dropped) {
          if (d < shared && graph.neighbours.adjacent(d, outside[b])) shared = d;
        }
        if (shared == u) finder.consider({outside[a], outside[b]});
      }
    }
  }

  std::vector<Swap>& swaps = finder.swaps();
  std::vector<std::int64_t>& gains = finder.gains();
  if (swaps.size() > kMostSwaps) {
    std::vector<std::int64_t> total(swaps.size(), 0);
    for (std::size_t i = 0; i < swaps.size(); ++i) {
      for (std::size_t s = 0; s < k; ++s) total[i] += gains[i * k + s];
    }
    std::vector<std::size_t> order(swaps.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return total[a] > total[b]; });
    order.resize(kMostSwaps);
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < order.size(); ++i) {
      swaps[i] = std::move(swaps[order[i]]);
      std::copy_n(gains.begin() + static_cast<std::ptrdiff_t>(order[i] * k), k,
                  gains.begin() + static_cast<std::ptrdiff_t>(i * k));
    }
    swaps.resize(kMostSwaps);
    gains.resize(kMostSwaps * k);
  }
  problem.clashes =
      AdjacencyArrays::fromEdges(static_cast<std::int32_t>(swaps.size()), clashesOf(graph, swaps));
  problem.swaps = std::move(swaps);
  problem.gains = std::move(gains);
  return problem;
}

VertexList afterSwaps(const SwapProblem& problem, const VertexList& set,
                      const std::vector<std::int32_t>& chosen) {
  VertexList out;
  std::vector<std::int32_t> dropped;
  for (const std::int32_t i : chosen) {
    const Swap& swap = problem.swaps[static_cast<std::size_t>(i)];
    out.insert(out.end(), swap.added.begin(), swap.added.end());
    dropped.insert(dropped.end(), swap.dropped.begin(), swap.dropped.end());
  }
  std::sort(dropped.begin(), dropped.end());
  for (const std::int32_t v : set) {
    if (!std::binary_search(dropped.begin(), dropped.end(), v)) out.push_back(v);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace robust_mis
