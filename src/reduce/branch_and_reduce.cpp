#include "reduce/branch_and_reduce.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "reduce/clique_lp_bound.h"
#include "reduce/edge_lp_bound.h"
#include "reduce/kernel_local_search.h"
#include "reduce/reducible_graph.h"
#include "reduce/reduction_rules.h"
#include "reduce/split_clique_cover.h"
#include "reduce/swap_combination.h"
#include "reduce/weighting_search.h"

namespace robust_mis {

namespace {

// floor(a / d) for d > 0 (C++ rounds towards zero): bounds on negative sums
// stay valid.
std::int64_t floorDiv(std::int64_t a, std::int64_t d) {
  const std::int64_t q = a / d;
  return (a % d != 0 && a < 0) ? q - 1 : q;
}

// A weighting: a multiplier per scenario (0 or 1 here) and their sum.
struct Weighting {
  std::vector<std::int64_t> multipliers;
  std::int64_t divisor = 1;
};

std::vector<Weighting> weightingsFor(std::size_t k) {
  std::vector<Weighting> rows;
  for (std::size_t s = 0; s < k; ++s) {
    Weighting row{std::vector<std::int64_t>(k, 0), 1};
    row.multipliers[s] = 1;
    rows.push_back(std::move(row));
  }
  if (k > 1) rows.push_back({std::vector<std::int64_t>(k, 1), static_cast<std::int64_t>(k)});
  return rows;
}

// From this many vertices a greedy set of the whole graph comes before the
// root's bounds.
constexpr std::int32_t kEarlyGreedyFrom = std::int32_t{1} << 20;
// Probes of the weighting search at the root.
constexpr std::int32_t kWeightingRounds = 24;
// The weighted solves at the root: how many, and the nodes of each (at
// least; a node per two kernel vertices on larger kernels, whose parts are
// many and small).
constexpr std::int32_t kWeightedSolves = 16;
constexpr std::uint64_t kWeightedSolveNodes = 20000;
// Under a time limit, the shares of the time left that the tuning and then
// the weighted solves may take: on the largest graphs a relaxation takes
// seconds. The weighted solves get most of what is left: with several
// scenarios their bounds are the tight ones, and on large graphs the search
// after them gains little.
constexpr double kTuningShare = 0.1;
constexpr double kWeightedShare = 0.8;
// What copying a kernel for a weighted solve takes, per vertex and edge end,
// with room to spare (measured: 0.47 s for a grid of 10^6 vertices and
// 8 10^6 edge ends).
constexpr double kSecondsPerCopiedArc = 1e-7;
// Rounds of the clique relaxation's method on the kernel.
constexpr std::int32_t kCliqueLpRounds = 200;
// The combinations of swaps out of the incumbent (several scenarios): at
// most this many rounds (each from the set the last one found), each a
// search of at most kSwapSearchNodes nodes, all within kSwapShare of the
// time left; only on kernels of kSwapsFrom vertices or more, as smaller ones
// the search settles sooner than the swaps' own search would.
constexpr std::int32_t kSwapRounds = 4;
constexpr std::uint64_t kSwapSearchNodes = 200000;
constexpr double kSwapShare = 0.2;
constexpr std::size_t kSwapsFrom = 64;

// A node's maximum flows of the edge relaxation, one per weighting (empty
// where it was not computed), for its children to start from.
using Flows = std::vector<std::vector<EdgeLpBound::ArcFlow>>;

// The arcs held for warm starts by all the nodes of the search's path
// together: at least kFewestHeldArcs, else one per vertex and edge end of the
// graph (16 bytes each: about the memory of the graph's own arrays).
inline constexpr std::size_t kFewestHeldArcs = std::size_t{1} << 20;

// A node's flows held for its children while the arcs held on the path stay
// within `most`; past it they are dropped and the children start from the
// nearest ancestor's (any flow is a valid start, and an ancestor's graph
// differs little on a large one), so memory does not grow with the depth.
// The bounds do not depend on the start: a maximum flow's value, and what
// its residual network reaches, are the same for every maximum flow.
class HeldFlows {
 public:
  HeldFlows(Flows& own, const Flows* ancestors, std::size_t& held, std::size_t most) : held_(held) {
    std::size_t arcs = 0;
    for (const auto& row : own) arcs += row.size();
    if (held + arcs <= most) {
      arcs_ = arcs;
      held_ += arcs;
      start_ = &own;
    } else {
      Flows().swap(own);
      start_ = ancestors;
    }
  }
  HeldFlows(const HeldFlows&) = delete;
  HeldFlows& operator=(const HeldFlows&) = delete;
  ~HeldFlows() { held_ -= arcs_; }

  // What the node's children start from (null: nothing).
  const Flows* start() const { return start_; }

 private:
  std::size_t& held_;
  std::size_t arcs_ = 0;
  const Flows* start_ = nullptr;
};

// An incomplete outcome's bound when the part was left before it was
// bounded: the caller's own bound holds for it.
inline constexpr std::int64_t kNotBounded = std::numeric_limits<std::int64_t>::max();

// With several scenarios, the connected components a node's graph fell
// into that wait while the search decides another one: their vertices, and
// twice their bound under each weighting (the smaller of the cover's and the
// relaxation's), which the search's nodes add to their own as a constant
// (the components share no edge, so their bounds add).
struct Waiting {
  std::vector<std::int32_t> vertices;
  std::vector<std::int64_t> twiceBounds;
};

// The smallest sum of `list`'s weights over the `scenarios` of `graph`.
std::int64_t valueIn(const Graph& graph, const std::vector<std::int32_t>& scenarios,
                     const VertexList& list) {
  std::int64_t value = std::numeric_limits<std::int64_t>::max();
  for (const std::int32_t s : scenarios) {
    std::int64_t sum = 0;
    for (const std::int32_t v : list) {
      sum += graph.scenarioWeights[static_cast<std::size_t>(s)][static_cast<std::size_t>(v)];
    }
    value = std::min(value, sum);
  }
  return value;
}

// Vertices and edge ends of a graph, for the bound on the flows held.
std::size_t arcsOf(const ReducibleGraph& graph) {
  std::size_t arcs = static_cast<std::size_t>(graph.size());
  for (std::int32_t v = 0; v < graph.size(); ++v) arcs += graph.listOf(v).size();
  return arcs;
}

class Search {
 public:
  Search(const Graph& graph, const ReduceOptions& options, RunStop& watch)
      : Search(ReducibleGraph(graph, options.scenarios), options, watch) {}
  // A search of a graph of its own; `options.scenarios` only gives the
  // scenario count.
  Search(ReducibleGraph graph, const ReduceOptions& options, RunStop& watch)
      : graph_(std::move(graph)),
        reducer_(graph_),
        cover_(graph_.size()),
        watch_(watch),
        options_(options),
        k_(options.scenarios.size()),
        rows_(weightingsFor(k_)),
        y_(static_cast<std::size_t>(graph_.size())),
        component_(static_cast<std::size_t>(graph_.size()), -1),
        distance_(static_cast<std::size_t>(graph_.size()), -1),
        blocked_(static_cast<std::size_t>(graph_.size()), 0),
        mostHeldArcs_(std::max(kFewestHeldArcs, arcsOf(graph_))) {
    // A bound of a large graph takes a while: it stops with the run (and
    // with a share of it).
    lp_.stopWhen([this] { return stopping() || (slice_ != nullptr && slice_->fired(nodes_)); });
    cover_.stopWhen([this] { return stopping(); });
    cliqueLp_.stopWhen([this] { return stopping(); });
  }

  // `original`: the graph of the start lists, or null for none.
  ReduceResult run(const Graph* original);
  // Node numbers from `first` on; at most `budget` nodes (0: no budget) of
  // its own, after which it unwinds as when stopped.
  void countNodes(std::uint64_t first, std::uint64_t budget) {
    nodes_ = first;
    nodeEnd_ = budget == 0 ? 0 : first + budget;
  }

 private:
  struct Outcome {
    bool found = false;  // a set worth more than the floor
    std::int64_t value = 0;
    std::vector<std::int32_t> set;  // at the level of the caller's record mark
    // No set of the part searched is worth more than max(floor, bound).
    std::int64_t bound = 0;
    bool complete = true;
  };

  // The robust value of a set of present vertices: the smallest scenario
  // sum of the offset and its weights.
  std::int64_t robustValueOf(const std::vector<std::int32_t>& set) const {
    std::vector<std::int64_t> sums = graph_.offset();
    for (const std::int32_t v : set) {
      for (std::size_t s = 0; s < k_; ++s) sums[s] += graph_.weightsOf(v)[s];
    }
    return *std::min_element(sums.begin(), sums.end());
  }
  // The rounds of improveOnKernel on `kernel`.
  std::int64_t localSearchRounds(const std::vector<std::int32_t>& kernel) const {
    return options_.localSearchRounds >= 0
               ? options_.localSearchRounds
               : std::min(kMostLocalSearchRounds,
                          kLocalSearchRoundsPerVertex * static_cast<std::int64_t>(kernel.size()));
  }
  // The smallest scenario sum of the offset less `entry`.
  std::int64_t valueSince(const std::vector<std::int64_t>& entry) const {
    std::int64_t value = std::numeric_limits<std::int64_t>::max();
    for (std::size_t s = 0; s < k_; ++s) value = std::min(value, graph_.offset()[s] - entry[s]);
    return value;
  }
  // The smallest over the weightings of the split clique cover bound and of
  // the edge relaxation's, of the present `vertices` plus the offset less
  // `entry`; it stops at the first at or below `floor`.
  std::int64_t upperBound(const std::vector<std::int32_t>& vertices,
                          const std::vector<std::int64_t>& entry,
                          std::int64_t floor = std::numeric_limits<std::int64_t>::min(),
                          bool relaxation = true, const Flows* start = nullptr,
                          Flows* keep = nullptr, const Waiting* waiting = nullptr);
  // Twice the bound of `vertices` alone under each weighting.
  std::vector<std::int64_t> twiceRowBounds(const std::vector<std::int32_t>& vertices,
                                           const Flows* start);
  std::int64_t weigh(const Weighting& row, const std::int64_t* w) const {
    std::int64_t sum = 0;
    for (std::size_t s = 0; s < k_; ++s) sum += row.multipliers[s] * w[s];
    return sum;
  }
  // y_ of each of `vertices`: its weight under `row`.
  void weighVertices(const std::vector<std::int32_t>& vertices, const Weighting& row) {
    for (const std::int32_t v : vertices) {
      y_[static_cast<std::size_t>(v)] = weigh(row, graph_.weightsOf(v));
    }
  }
  // The best greedy set of `vertices` over the weightings, with the smallest
  // scenario sum of `base` plus its weights (once the stop fires: the best
  // of those made so far, the empty set at least).
  std::pair<std::vector<std::int32_t>, std::int64_t> greedy(
      const std::vector<std::int32_t>& vertices, const std::vector<std::int64_t>& base);
  // The vertices of `order` taken one by one, each unless a neighbour was
  // taken before it; the marks are cleared over `vertices` (which hold
  // `order`) after. Once the stop fires the set so far.
  std::vector<std::int32_t> takeInOrder(const std::vector<std::int32_t>& order,
                                        const std::vector<std::int32_t>& vertices);
  // The present `vertices` taken greedily by their value in x (x[i] for
  // vertices[i]; ties: the larger y_), those of y_ 0 or less left out.
  std::vector<std::int32_t> roundedSet(const std::vector<std::int32_t>& vertices,
                                       const std::vector<double>& x);
  // The connected components of the present `vertices`; none once the stop
  // fires.
  std::vector<std::vector<std::int32_t>> components(const std::vector<std::int32_t>& vertices);
  // With several scenarios: the multipliers whose edge relaxation bounds the
  // kernel best (searchWeighting), tried first at every node from then on;
  // within kTuningShare of the time left.
  // Returns the multipliers found, or nothing.
  std::vector<std::int64_t> tuneWeighting(const std::vector<std::int32_t>& kernel,
                                          std::int64_t target);
  // With several scenarios: the kernel solved under single weightings by a
  // search of its own (each a maximum-weight independent set problem, which
  // splits into components and so goes far faster than the maximin), the
  // weightings chosen by searchWeighting from `start` with the sets' scenario
  // sums as subgradients. The smallest bound over them bounds the maximin
  // (weightedBound_); their sets are candidates (weightedSet_). At most
  // kWeightedSolves solves of kWeightedSolveNodes nodes each (or half the
  // kernel's vertices, when more), within kWeightedShare of the time left.
  void weightedSolves(const std::vector<std::int32_t>& kernel, std::int64_t target,
                      const std::vector<std::int64_t>& start);
  // With several scenarios: the swaps out of `set` (of `original`) that
  // gain only together, found by a search of their own (swapsOutOf), until
  // the set reaches `bound` or no combination improves it; within
  // kSwapShare of the time left. Improves `set` and `value` in place.
  void combineSwaps(const Graph& original, std::int64_t bound, VertexList& set,
                    std::int64_t& value);
  std::int32_t branchVertex(const std::vector<std::int32_t>& vertices);
  // The vertex of largest degree (ties: larger weight sum, then the first).
  std::int32_t largestDegree(std::span<const std::int32_t> vertices) const;
  // A vertex of a thin middle layer of a breadth-first search across the
  // connected `vertices` (from a far end, so the layers cut across the
  // graph), whose layer parts the graph in two once decided; -1 when no
  // layer is thin enough.
  std::int32_t separatingVertex(const std::vector<std::int32_t>& vertices);
  // Layers from `start` over the present vertices (distance_ holds each
  // one's, reset by the caller); the vertices in order of distance.
  const std::vector<std::int32_t>& layers(std::int32_t start);
  // Polls the stop; the loops over a whole graph call it every few thousand
  // vertices, the bounds through their stopWhen.
  bool stopping() {
    if (!stopped_ && watch_.fired(nodes_)) stopped_ = true;
    return stopped_;
  }
  bool poll() {
    if (stopped_) return true;
    // Every node: a node costs a bound, far more than a look at the clock.
    ++nodes_;
    if (nodeEnd_ != 0 && nodes_ >= nodeEnd_) stopped_ = true;
    return stopping();
  }
  // `flows`: the parent's relaxation flows to start from, or null.
  Outcome explore(const std::vector<std::int32_t>& candidates,
                  const std::vector<std::int64_t>& entry, std::size_t recordMark,
                  std::int64_t floor, bool whole, const Flows* flows = nullptr,
                  const Waiting* waiting = nullptr);
  Outcome splitSearch(std::vector<std::vector<std::int32_t>> parts,
                      const std::vector<std::int64_t>& entry, std::size_t recordMark,
                      std::int64_t floor, const Flows* flows);
  // Whether options.componentSolver takes the connected `part`.
  bool handsOver(const std::vector<std::int32_t>& part) const;
  // The connected `part` solved by options.componentSolver above `floor`,
  // as explore would give it (its set at the present record count).
  Outcome solveApart(const std::vector<std::int32_t>& part, std::int64_t floor);
  // `flows` cut into the parts': the arcs leaving each part's vertices, in
  // their order, so that each part's start costs its own arcs only.
  std::vector<Flows> flowsOfParts(const std::vector<std::vector<std::int32_t>>& parts,
                                  const Flows* flows);

  ReducibleGraph graph_;
  Reducer reducer_;
  SplitCliqueCover cover_;
  EdgeLpBound lp_;
  CliqueLpBound cliqueLp_;
  RunStop& watch_;
  const ReduceOptions& options_;
  std::size_t k_;
  std::vector<Weighting> rows_;
  std::vector<std::int64_t> y_;
  std::vector<std::int32_t> component_;
  std::vector<std::int32_t> distance_;
  std::vector<std::int32_t> reached_;
  std::vector<char> blocked_;  // greedy's scratch, all 0 between calls
  std::size_t heldArcs_ = 0;
  std::size_t mostHeldArcs_;
  std::vector<std::int32_t> ones_;
  std::vector<std::int32_t> zeros_;
  std::uint64_t nodes_ = 0;
  std::uint64_t nodeEnd_ = 0;
  // A share of the run's time that the relaxation also stops at, or null.
  RunStop* slice_ = nullptr;
  // With several scenarios, the smallest bound of the weighted solves
  // (weightedSolves), and the best set they found, as a kernel set.
  std::int64_t weightedBound_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t weightedValue_ = std::numeric_limits<std::int64_t>::min();
  std::vector<std::int32_t> weightedSet_;
  std::uint64_t bestNode_ = 0;
  double bestSeconds_ = 0;
  std::int64_t handed_ = 0;
  bool stopped_ = false;
};

std::int64_t Search::upperBound(const std::vector<std::int32_t>& vertices,
                                const std::vector<std::int64_t>& entry, std::int64_t floor,
                                bool withRelaxation, const Flows* start, Flows* keep,
                                const Waiting* waiting) {
  if (keep != nullptr) keep->assign(rows_.size(), {});
  std::vector<std::int64_t> offset(k_);
  for (std::size_t s = 0; s < k_; ++s) offset[s] = graph_.offset()[s] - entry[s];
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  // The cheap covers first; the relaxation only where they do not cut.
  for (const bool relaxation : {false, true}) {
    if (relaxation && !withRelaxation) break;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const Weighting& row = rows_[r];
      weighVertices(vertices, row);
      // Twice the offset under the row, and the waiting components' bound.
      const std::int64_t base =
          2 * weigh(row, offset.data()) + (waiting != nullptr ? waiting->twiceBounds[r] : 0);
      std::int64_t bound = 0;
      if (relaxation) {
        const auto* from = start != nullptr && r < start->size() ? &(*start)[r] : nullptr;
        auto* into = keep != nullptr ? &(*keep)[r] : nullptr;
        bound = floorDiv(base + lp_.twiceBound(graph_, vertices, y_, from, into), 2 * row.divisor);
      } else {
        bound = floorDiv(base + 2 * cover_.bound(graph_, vertices, y_), 2 * row.divisor);
      }
      best = std::min(best, bound);
      if (best <= floor || stopped_) return best;
    }
  }
  return best;
}

std::vector<std::int64_t> Search::twiceRowBounds(const std::vector<std::int32_t>& vertices,
                                                 const Flows* start) {
  std::vector<std::int64_t> bounds(rows_.size());
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    weighVertices(vertices, rows_[r]);
    const auto* from = start != nullptr && r < start->size() ? &(*start)[r] : nullptr;
    bounds[r] = std::min(2 * cover_.bound(graph_, vertices, y_),
                         lp_.twiceBound(graph_, vertices, y_, from, nullptr));
  }
  return bounds;
}

std::pair<std::vector<std::int32_t>, std::int64_t> Search::greedy(
    const std::vector<std::int32_t>& vertices, const std::vector<std::int64_t>& base) {
  std::pair<std::vector<std::int32_t>, std::int64_t> best{
      {}, *std::min_element(base.begin(), base.end())};
  std::vector<std::int64_t> sums(k_);
  std::vector<std::pair<double, std::int32_t>> keyed;
  keyed.reserve(vertices.size());
  std::vector<std::int32_t> order;
  for (const Weighting& row : rows_) {
    if (stopping()) break;
    // Heaviest per degree + 1 first (ties: the order given).
    keyed.clear();
    for (const std::int32_t v : vertices) {
      keyed.emplace_back(static_cast<double>(weigh(row, graph_.weightsOf(v))) /
                             static_cast<double>(graph_.degreeOf(v) + 1),
                         v);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    order.clear();
    for (const auto& [key, v] : keyed) {
      if (key > 0) order.push_back(v);
    }
    std::vector<std::int32_t> set = takeInOrder(order, vertices);
    sums = base;
    for (const std::int32_t v : set) {
      const std::int64_t* w = graph_.weightsOf(v);
      for (std::size_t s = 0; s < k_; ++s) sums[s] += w[s];
    }
    const std::int64_t value = *std::min_element(sums.begin(), sums.end());
    if (value > best.second) best = {std::move(set), value};
  }
  return best;
}

std::vector<std::int32_t> Search::takeInOrder(const std::vector<std::int32_t>& order,
                                              const std::vector<std::int32_t>& vertices) {
  std::vector<std::int32_t> set;
  std::size_t looked = 0;
  for (const std::int32_t v : order) {
    // A set cut short is still independent: it counts as it is.
    if ((++looked & 4095U) == 0 && stopping()) break;
    if (blocked_[static_cast<std::size_t>(v)] != 0) continue;
    set.push_back(v);
    blocked_[static_cast<std::size_t>(v)] = 1;
    for (const std::int32_t u : graph_.listOf(v)) blocked_[static_cast<std::size_t>(u)] = 1;
  }
  for (const std::int32_t v : vertices) {
    blocked_[static_cast<std::size_t>(v)] = 0;
    for (const std::int32_t u : graph_.listOf(v)) blocked_[static_cast<std::size_t>(u)] = 0;
  }
  return set;
}

std::vector<std::int32_t> Search::roundedSet(const std::vector<std::int32_t>& vertices,
                                             const std::vector<double>& x) {
  std::vector<std::size_t> sorted(vertices.size());
  std::iota(sorted.begin(), sorted.end(), std::size_t{0});
  // Largest value first; ties by weight under the row, then the order given.
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
    if (x[a] != x[b]) return x[a] > x[b];
    return y_[static_cast<std::size_t>(vertices[a])] > y_[static_cast<std::size_t>(vertices[b])];
  });
  std::vector<std::int32_t> order;
  for (const std::size_t i : sorted) {
    if (y_[static_cast<std::size_t>(vertices[i])] > 0) order.push_back(vertices[i]);
  }
  return takeInOrder(order, vertices);
}

std::vector<std::vector<std::int32_t>> Search::components(
    const std::vector<std::int32_t>& vertices) {
  std::vector<std::vector<std::int32_t>> parts;
  std::size_t reached = 0;
  for (const std::int32_t start : vertices) {
    if (component_[static_cast<std::size_t>(start)] >= 0) continue;
    const auto number = static_cast<std::int32_t>(parts.size());
    std::vector<std::int32_t> part{start};
    component_[static_cast<std::size_t>(start)] = number;
    for (std::size_t i = 0; i < part.size(); ++i) {
      if ((++reached & 4095U) == 0 && stopping()) {
        parts.clear();
        break;
      }
      for (const std::int32_t u : graph_.listOf(part[i])) {
        if (!graph_.present(u) || component_[static_cast<std::size_t>(u)] >= 0) continue;
        component_[static_cast<std::size_t>(u)] = number;
        part.push_back(u);
      }
    }
    if (stopped_) break;
    parts.push_back(std::move(part));
  }
  for (const std::int32_t v : vertices) component_[static_cast<std::size_t>(v)] = -1;
  return parts;
}

std::vector<std::int64_t> Search::tuneWeighting(const std::vector<std::int32_t>& kernel,
                                                std::int64_t target) {
  std::vector<EdgeLpBound::ArcFlow> flow;
  std::vector<EdgeLpBound::ArcFlow> next;
  RunStop slice(watch_, watch_.timeLimited() ? watch_.secondsLeft() * kTuningShare : 0);
  slice_ = &slice;
  const auto probe =
      [&](const std::vector<std::int64_t>& multipliers) -> std::optional<WeightingProbe> {
    if (slice.fired(nodes_)) return std::nullopt;
    const Weighting row{multipliers, 1};
    weighVertices(kernel, row);
    const std::int64_t twiceRelaxed =
        lp_.twiceBound(graph_, kernel, y_, flow.empty() ? nullptr : &flow, &next);
    flow.swap(next);
    std::vector<std::int64_t> twiceSums(k_);
    for (std::size_t s = 0; s < k_; ++s) twiceSums[s] = 2 * graph_.offset()[s];
    const bool whole = lp_.forEachTwiceValue([&](std::int32_t v, std::int32_t twiceX) {
      const std::int64_t* w = graph_.weightsOf(v);
      for (std::size_t s = 0; s < k_; ++s) twiceSums[s] += twiceX * w[s];
    });
    if (!whole) return std::nullopt;
    return WeightingProbe{2 * weigh(row, graph_.offset().data()) + twiceRelaxed,
                          std::move(twiceSums)};
  };
  const WeightingSearchResult found = searchWeighting(k_, target, kWeightingRounds, probe);
  slice_ = nullptr;
  if (found.multipliers.empty()) return {};
  const std::int64_t divisor =
      std::accumulate(found.multipliers.begin(), found.multipliers.end(), std::int64_t{0});
  rows_.insert(rows_.begin(), Weighting{found.multipliers, divisor});
  return found.multipliers;
}

void Search::weightedSolves(const std::vector<std::int32_t>& kernel, std::int64_t target,
                            const std::vector<std::int64_t>& start) {
  RunStop slice(watch_, watch_.timeLimited() ? watch_.secondsLeft() * kWeightedShare : 0);
  ReduceOptions single;
  single.scenarios = {0};
  single.localSearchSeed = options_.localSearchSeed;
  single.localSearchRounds = options_.localSearchRounds;
  single.separateFrom = options_.separateFrom;
  // Each solve starts with a copy of the kernel, which does not look at the
  // clock: it starts only when the slice has time for that copy.
  double arcs = static_cast<double>(kernel.size());
  for (const std::int32_t v : kernel) arcs += graph_.degreeOf(v);
  const auto probe =
      [&](const std::vector<std::int64_t>& multipliers) -> std::optional<WeightingProbe> {
    if (slice.fired(nodes_) || slice.secondsLeft() < arcs * kSecondsPerCopiedArc) {
      return std::nullopt;
    }
    const Weighting row{multipliers, 1};
    weighVertices(kernel, row);
    Search weighted(ReducibleGraph(graph_, kernel, y_), single, slice);
    weighted.countNodes(nodes_, std::max<std::uint64_t>(kWeightedSolveNodes, kernel.size() / 2));
    const ReduceResult solved = weighted.run(nullptr);
    nodes_ = solved.nodes;
    std::vector<std::int32_t> set;
    std::vector<std::int64_t> sums = graph_.offset();
    for (const std::int32_t i : solved.vertices) {
      const std::int32_t v = kernel[static_cast<std::size_t>(i)];
      set.push_back(v);
      for (std::size_t s = 0; s < k_; ++s) sums[s] += graph_.weightsOf(v)[s];
    }
    // The set is near the top of its weighting but rarely balanced over the
    // scenarios: the local search evens it.
    std::vector<std::int32_t> evened =
        improveOnKernel(graph_, kernel, set, options_.localSearchSeed + 1,
                        localSearchRounds(kernel), [&slice, this] { return slice.fired(nodes_); });
    const std::int64_t value = robustValueOf(evened);
    if (value > weightedValue_) {
      weightedValue_ = value;
      weightedSet_ = std::move(evened);
    }
    const std::int64_t twiceBound = 2 * (weigh(row, graph_.offset().data()) + solved.bound);
    const std::int64_t divisor =
        std::accumulate(multipliers.begin(), multipliers.end(), std::int64_t{0});
    weightedBound_ = std::min(weightedBound_, floorDiv(twiceBound, 2 * divisor));
    for (std::int64_t& sum : sums) sum *= 2;
    return WeightingProbe{twiceBound, std::move(sums)};
  };
  searchWeighting(k_, target, kWeightedSolves, probe, start);
}

void Search::combineSwaps(const Graph& original, std::int64_t bound, VertexList& set,
                          std::int64_t& value) {
  RunStop slice(watch_, watch_.timeLimited() ? watch_.secondsLeft() * kSwapShare : 0);
  ReduceOptions inner;
  inner.scenarios = options_.scenarios;
  inner.localSearchSeed = options_.localSearchSeed;
  inner.localSearchRounds = options_.localSearchRounds;
  inner.separateFrom = options_.separateFrom;
  for (std::int32_t round = 0; round < kSwapRounds && value < bound; ++round) {
    SwapProblem problem =
        swapsOutOf(original, options_.scenarios, set, [&] { return slice.fired(nodes_); });
    if (problem.swaps.empty()) return;
    // A search of its own graph, without start lists: it takes no swaps of
    // its own swaps.
    Search swaps(ReducibleGraph(std::move(problem.clashes), std::move(problem.gains), problem.sums),
                 inner, slice);
    swaps.countNodes(nodes_, kSwapSearchNodes);
    const ReduceResult solved = swaps.run(nullptr);
    nodes_ = solved.nodes;
    if (solved.value <= value) return;
    // The value is taken from the instance, not from the swaps' search.
    VertexList better = afterSwaps(problem, set, solved.vertices);
    const std::int64_t betterValue = valueIn(original, options_.scenarios, better);
    assert(betterValue == solved.value);
    if (betterValue <= value) return;
    set = std::move(better);
    value = betterValue;
  }
}

const std::vector<std::int32_t>& Search::layers(std::int32_t start) {
  reached_.assign(1, start);
  distance_[static_cast<std::size_t>(start)] = 0;
  for (std::size_t i = 0; i < reached_.size(); ++i) {
    const std::int32_t v = reached_[i];
    const std::int32_t next = distance_[static_cast<std::size_t>(v)] + 1;
    for (const std::int32_t u : graph_.listOf(v)) {
      if (!graph_.present(u) || distance_[static_cast<std::size_t>(u)] >= 0) continue;
      distance_[static_cast<std::size_t>(u)] = next;
      reached_.push_back(u);
    }
  }
  return reached_;
}

std::int32_t Search::separatingVertex(const std::vector<std::int32_t>& vertices) {
  // Two sweeps: the last vertex reached from any start is far from most.
  const std::int32_t far = layers(vertices.front()).back();
  for (const std::int32_t v : reached_) distance_[static_cast<std::size_t>(v)] = -1;
  const std::vector<std::int32_t>& order = layers(far);
  // The thinnest layer with at least a quarter of the vertices on each side.
  const std::size_t n = order.size();
  std::size_t bestBegin = 0;
  std::size_t bestSize = n;
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin;
    const std::int32_t level = distance_[static_cast<std::size_t>(order[begin])];
    while (end < n && distance_[static_cast<std::size_t>(order[end])] == level) ++end;
    if (4 * begin >= n && 4 * (n - end) >= n && end - begin < bestSize) {
      bestBegin = begin;
      bestSize = end - begin;
    }
    begin = end;
  }
  // Thin: a layer of more than a tenth of the vertices splits nothing soon.
  const std::int32_t best =
      10 * bestSize <= n ? largestDegree(std::span(order).subspan(bestBegin, bestSize)) : -1;
  for (const std::int32_t v : order) distance_[static_cast<std::size_t>(v)] = -1;
  return best;
}

std::int32_t Search::largestDegree(std::span<const std::int32_t> vertices) const {
  std::int32_t best = -1;
  std::pair<std::int32_t, std::int64_t> bestKey{-1, 0};
  for (const std::int32_t v : vertices) {
    const std::int64_t* w = graph_.weightsOf(v);
    const std::pair<std::int32_t, std::int64_t> key{graph_.degreeOf(v),
                                                    std::accumulate(w, w + k_, std::int64_t{0})};
    if (key > bestKey) {
      best = v;
      bestKey = key;
    }
  }
  return best;
}

std::int32_t Search::branchVertex(const std::vector<std::int32_t>& vertices) {
  if (vertices.size() >= options_.separateFrom) {
    const std::int32_t v = separatingVertex(vertices);
    if (v >= 0) return v;
  }
  return largestDegree(vertices);
}

Search::Outcome Search::explore(const std::vector<std::int32_t>& candidates,
                                const std::vector<std::int64_t>& entry, std::size_t recordMark,
                                std::int64_t floor, bool whole, const Flows* flows,
                                const Waiting* waiting) {
  const std::vector<std::int32_t> vertices = graph_.presentAmong(candidates);
  // The part at hand is decided: on to the components that waited.
  if (vertices.empty() && waiting != nullptr) {
    return explore(waiting->vertices, entry, recordMark, floor, whole, flows, nullptr);
  }
  Outcome out;
  const auto adopt = [&](std::int64_t value, std::vector<std::int32_t> set) {
    out.found = true;
    out.value = value;
    out.set = std::move(set);
    floor = value;
    if (whole) {
      bestNode_ = nodes_;
      bestSeconds_ = watch_.seconds();
      if (options_.onBetterSet) options_.onBetterSet(value, nodes_);
    }
  };
  const std::int64_t taken = valueSince(entry);
  if (taken > floor) adopt(taken, graph_.expand({}, recordMark));
  out.bound = floor;
  if (vertices.empty()) return out;
  // Left open by the stop, with what bounds it.
  const auto leave = [&out](std::int64_t bound) {
    out.complete = false;
    out.bound = bound;
    return out;
  };
  // The stop came while the reductions ran: the caller's bound holds.
  if (stopped_) return leave(kNotBounded);
  Flows kept;
  const std::int64_t bound = upperBound(vertices, entry, floor, true, flows, &kept, waiting);
  if (bound <= floor) return out;
  if (poll()) return leave(bound);
  const HeldFlows held(kept, flows, heldArcs_, mostHeldArcs_);
  const Flows* start = held.start();
  if (k_ == 1) {
    // The relaxation ran (the covers did not cut): fix its integral part.
    lp_.integralPart(ones_, zeros_);
    if (!ones_.empty() || !zeros_.empty()) {
      const std::size_t mark = graph_.logSize();
      for (const std::int32_t v : ones_) {
        if (graph_.present(v)) reducer_.take(v);
      }
      for (const std::int32_t v : zeros_) {
        if (graph_.present(v)) reducer_.remove(v);
      }
      if (!reducer_.run([this] { return stopping(); })) reducer_.clear();
      Outcome fixed = explore(vertices, entry, recordMark, floor, whole, start, waiting);
      graph_.undo(mark);
      if (fixed.found) adopt(fixed.value, std::move(fixed.set));
      out.complete = fixed.complete;
      out.bound = std::max(floor, fixed.complete ? floor : std::min(bound, fixed.bound));
      return out;
    }
    std::vector<std::vector<std::int32_t>> parts = components(vertices);
    if (stopped_) return leave(bound);
    if (parts.size() > 1) {
      Outcome split = splitSearch(std::move(parts), entry, recordMark, floor, start);
      if (split.found) adopt(split.value, std::move(split.set));
      out.complete = split.complete;
      out.bound = std::max(floor, std::min(bound, split.bound));
      return out;
    }
  }

  if (k_ > 1) {
    // Several scenarios: the components cannot be solved apart, but one can
    // be decided at a time, the smallest first, while the others wait with
    // their bounds computed once.
    std::vector<std::vector<std::int32_t>> parts = components(vertices);
    if (stopped_) return leave(bound);
    if (parts.size() > 1) {
      std::stable_sort(parts.begin(), parts.end(),
                       [](const auto& a, const auto& b) { return a.size() < b.size(); });
      Waiting later;
      for (std::size_t i = 1; i < parts.size(); ++i) {
        later.vertices.insert(later.vertices.end(), parts[i].begin(), parts[i].end());
      }
      later.twiceBounds = twiceRowBounds(later.vertices, start);
      if (waiting != nullptr) {
        later.vertices.insert(later.vertices.end(), waiting->vertices.begin(),
                              waiting->vertices.end());
        for (std::size_t r = 0; r < rows_.size(); ++r) {
          later.twiceBounds[r] += waiting->twiceBounds[r];
        }
      }
      Outcome focused = explore(parts.front(), entry, recordMark, floor, whole, start, &later);
      if (focused.found) adopt(focused.value, std::move(focused.set));
      out.complete = focused.complete;
      out.bound = std::max(floor, focused.complete ? floor : std::min(bound, focused.bound));
      return out;
    }
  }

  const std::int32_t x = branchVertex(vertices);
  const std::size_t mark = graph_.logSize();
  for (const bool takeIt : {true, false}) {
    if (takeIt) {
      reducer_.take(x);
    } else {
      reducer_.remove(x);
    }
    if (!reducer_.run([this] { return stopping(); })) reducer_.clear();
    Outcome child = explore(vertices, entry, recordMark, floor, whole, start, waiting);
    graph_.undo(mark);
    if (child.found) adopt(child.value, std::move(child.set));
    if (!child.complete) {
      out.complete = false;
      // The branch not yet searched is bounded by this node's bound only.
      out.bound = std::max(floor, takeIt ? bound : std::min(bound, child.bound));
      return out;
    }
  }
  out.bound = floor;
  return out;
}

std::vector<Flows> Search::flowsOfParts(const std::vector<std::vector<std::int32_t>>& parts,
                                        const Flows* flows) {
  std::vector<Flows> cut(parts.size());
  if (flows == nullptr) return cut;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    cut[i].resize(flows->size());
    for (const std::int32_t v : parts[i]) {
      component_[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(i);
    }
  }
  for (std::size_t r = 0; r < flows->size(); ++r) {
    for (const EdgeLpBound::ArcFlow& arc : (*flows)[r]) {
      const std::int32_t part = component_[static_cast<std::size_t>(arc.u)];
      if (part >= 0) cut[static_cast<std::size_t>(part)][r].push_back(arc);
    }
  }
  for (const auto& part : parts) {
    for (const std::int32_t v : part) component_[static_cast<std::size_t>(v)] = -1;
  }
  return cut;
}

bool Search::handsOver(const std::vector<std::int32_t>& part) const {
  const ComponentSolver& solver = options_.componentSolver;
  if (!solver.solve || !solver.takes) return false;
  std::int64_t ends = 0;
  for (const std::int32_t v : part) ends += graph_.degreeOf(v);
  return solver.takes(static_cast<std::int32_t>(part.size()), ends / 2);
}

Search::Outcome Search::solveApart(const std::vector<std::int32_t>& part, std::int64_t floor) {
  // The part renumbered in its order; its present neighbours all lie in it.
  ComponentGraph component;
  component.weights.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    component_[static_cast<std::size_t>(part[i])] = static_cast<std::int32_t>(i);
    component.weights.push_back(graph_.weightsOf(part[i])[0]);
  }
  for (std::size_t i = 0; i < part.size(); ++i) {
    for (const std::int32_t u : graph_.listOf(part[i])) {
      const std::int32_t j = graph_.present(u) ? component_[static_cast<std::size_t>(u)] : -1;
      if (j > static_cast<std::int32_t>(i)) {
        component.edges.emplace_back(static_cast<std::int32_t>(i), j);
      }
    }
  }
  for (const std::int32_t v : part) component_[static_cast<std::size_t>(v)] = -1;
  // A list may hold a neighbour twice once edges were joined to it.
  std::sort(component.edges.begin(), component.edges.end());
  component.edges.erase(std::unique(component.edges.begin(), component.edges.end()),
                        component.edges.end());

  ++handed_;
  RunStop stop(watch_, 0, nodes_);
  ComponentSolution solved = options_.componentSolver.solve(component, floor, stop);
  nodes_ += solved.nodes;
  if (!solved.complete) stopped_ = true;
  Outcome out;
  out.complete = solved.complete;
  out.bound = solved.complete ? floor : std::max(floor, solved.bound);
  if (solved.found && solved.value > floor) {
    out.found = true;
    out.value = solved.value;
    for (const std::int32_t i : solved.vertices) {
      out.set.push_back(part[static_cast<std::size_t>(i)]);
    }
  }
  return out;
}

Search::Outcome Search::splitSearch(std::vector<std::vector<std::int32_t>> parts,
                                    const std::vector<std::int64_t>& entry, std::size_t recordMark,
                                    std::int64_t floor, const Flows* flows) {
  // One scenario: the offset and the parts' values add up.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a.size() < b.size(); });
  const std::size_t count = parts.size();
  const std::vector<std::int64_t> here = graph_.offset();
  const std::vector<std::int64_t> zero(k_, 0);
  std::vector<std::int64_t> bounds(count);
  std::vector<std::int64_t> values(count);
  std::vector<std::vector<std::int32_t>> sets(count);
  std::vector<Flows> partFlows = flowsOfParts(parts, flows);
  std::int64_t boundSum = valueSince(entry);
  Outcome out;
  for (std::size_t i = 0; i < count; ++i) {
    if (stopping()) {
      // Left before every part was bounded: the caller bounds the node.
      out.complete = false;
      out.bound = kNotBounded;
      return out;
    }
    auto [set, value] = greedy(parts[i], zero);
    sets[i] = std::move(set);
    values[i] = value;
    // Each part starts from its share of the node's flows, then keeps its own.
    Flows start = std::move(partFlows[i]);
    bounds[i] = std::max(value, upperBound(parts[i], here, value, true, &start, &partFlows[i]));
    boundSum += bounds[i];
  }
  // The offset, the parts solved, and the greedy sets or the bounds of the rest.
  std::int64_t solved = valueSince(entry);
  bool complete = true;
  std::int64_t openBound = 0;
  std::size_t i = 0;
  for (; i < count; ++i) {
    if (boundSum <= floor) break;
    // The part must beat its greedy set, and enough for the whole to beat
    // the floor: a part that cannot cuts the node.
    const std::int64_t needed = floor - (boundSum - bounds[i]);
    const std::int64_t partFloor = std::max(values[i], needed);
    if (partFloor >= bounds[i]) {
      if (partFloor > values[i]) break;
    } else {
      Outcome part = handsOver(parts[i]) ? solveApart(parts[i], partFloor)
                                         : explore(parts[i], here, graph_.recordCount(), partFloor,
                                                   false, &partFlows[i]);
      Flows().swap(partFlows[i]);
      if (part.found) {
        values[i] = part.value;
        sets[i] = std::move(part.set);
      }
      if (!part.complete) {
        complete = false;
        openBound = std::max(values[i], std::min(bounds[i], part.bound));
        break;
      }
      if (!part.found && partFloor > values[i]) break;
    }
    boundSum += values[i] - bounds[i];
    solved += values[i];
  }
  if (!complete) {
    out.complete = false;
    out.bound = solved + openBound;
    for (std::size_t j = i + 1; j < count; ++j) out.bound += bounds[j];
    for (std::size_t j = i; j < count; ++j) solved += values[j];
  } else if (i < count) {
    // Cut: the rest cannot lift the total above the floor.
    out.bound = floor;
    return out;
  } else {
    out.bound = std::max(floor, solved);
  }
  if (solved > floor) {
    std::vector<std::int32_t> all;
    for (const auto& set : sets) all.insert(all.end(), set.begin(), set.end());
    out.found = true;
    out.value = solved;
    out.set = graph_.expand(all, recordMark);
  }
  return out;
}

ReduceResult Search::run(const Graph* original) {
  ReduceResult result;
  const std::vector<std::int64_t> zero(k_, 0);
  std::vector<std::int32_t> all(static_cast<std::size_t>(graph_.size()));
  std::iota(all.begin(), all.end(), 0);

  // The first incumbent: the start lists and the empty set (worth the
  // offset, which only a search of a graph of its own has).
  std::int64_t bestValue = valueSince(zero);
  std::vector<std::int32_t> bestSet;
  const Population noLists;
  for (const VertexList& list : original != nullptr ? options_.startLists : noLists) {
    const std::int64_t value = valueIn(*original, options_.scenarios, list);
    if (value > bestValue) {
      bestValue = value;
      bestSet = list;
    }
  }

  // On the largest graphs the root's covers below take seconds each: a
  // greedy set first, so that a stop during them still has one.
  if (graph_.size() >= kEarlyGreedyFrom) {
    auto [early, earlyValue] = greedy(all, graph_.offset());
    if (earlyValue > bestValue) {
      bestValue = earlyValue;
      bestSet = std::move(early);
      if (options_.onBetterSet) options_.onBetterSet(bestValue, 0);
    }
  }

  // The sum bound, and the bound of the whole graph before reductions.
  std::int64_t sumBound = std::numeric_limits<std::int64_t>::max();
  for (std::size_t s = 0; s < k_; ++s) {
    std::int64_t sum = graph_.offset()[s];
    for (const std::int32_t v : all) sum += std::max<std::int64_t>(graph_.weightsOf(v)[s], 0);
    sumBound = std::min(sumBound, sum);
  }
  // The covers only: the relaxation is for the kernel.
  result.rootBound =
      std::min(sumBound, upperBound(all, zero, std::numeric_limits<std::int64_t>::min(), false));
  result.kernelBound = result.rootBound;
  result.bound = result.rootBound;
  if (options_.onBound) options_.onBound(result.rootBound);

  // 1. The kernel.
  bool reduced = false;
  if (!stopping()) {
    for (const std::int32_t v : all) reducer_.push(v);
    reduced = reducer_.run([this] { return stopping(); });
  }
  const std::vector<std::int32_t> kernel = graph_.presentAmong(all);
  result.kernelVertices = static_cast<std::int32_t>(kernel.size());
  for (const std::int32_t v : kernel) result.kernelEdges += graph_.degreeOf(v);
  result.kernelEdges /= 2;

  if (reduced && !stopping()) {
    // 2. The greedy sets of the kernel.
    auto [greedySet, greedyValue] = greedy(kernel, graph_.offset());
    const std::vector<std::int32_t> set =
        improveOnKernel(graph_, kernel, greedySet, options_.localSearchSeed,
                        localSearchRounds(kernel), [this] { return stopping(); });
    const std::int64_t value = robustValueOf(set);
    if (value > bestValue) {
      bestValue = value;
      bestSet = graph_.expand(set, 0);
    }
    if (k_ > 1 && k_ <= kMostWeightedScenarios) {
      weightedSolves(kernel, bestValue, tuneWeighting(kernel, bestValue));
      if (weightedValue_ > bestValue) {
        bestValue = weightedValue_;
        bestSet = graph_.expand(weightedSet_, 0);
      }
    }
    result.kernelBound = std::min({result.rootBound, upperBound(kernel, zero), weightedBound_});
    // The primal point of the tightest row is rounded into a set: one local
    // search, not one per row.
    std::size_t tightest = rows_.size();
    std::int64_t tightestBound = std::numeric_limits<std::int64_t>::max();
    std::vector<double> primal;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      // With very many scenarios, their sum only: a relaxation costs far
      // more than a cover.
      if (stopping()) break;
      if (k_ > kMostWeightedScenarios && r + 1 < rows_.size()) continue;
      const Weighting& row = rows_[r];
      weighVertices(kernel, row);
      const std::int64_t bound =
          floorDiv(2 * weigh(row, graph_.offset().data()) +
                       2 * cliqueLp_.bound(graph_, kernel, y_, kCliqueLpRounds),
                   2 * row.divisor);
      result.kernelBound = std::min(result.kernelBound, bound);
      if (bound < tightestBound && cliqueLp_.primal().size() == kernel.size()) {
        tightest = r;
        tightestBound = bound;
        primal = cliqueLp_.primal();
      }
    }
    if (tightest < rows_.size() && !stopping()) {
      weighVertices(kernel, rows_[tightest]);
      const std::vector<std::int32_t> rounded =
          improveOnKernel(graph_, kernel, roundedSet(kernel, primal), options_.localSearchSeed + 2,
                          localSearchRounds(kernel), [this] { return stopping(); });
      const std::int64_t value = robustValueOf(rounded);
      if (value > bestValue) {
        bestValue = value;
        bestSet = graph_.expand(rounded, 0);
      }
    }
    if (k_ > 1 && original != nullptr && kernel.size() >= kSwapsFrom && !stopping()) {
      combineSwaps(*original, result.kernelBound, bestSet, bestValue);
    }
    if (options_.onBound) options_.onBound(result.kernelBound);
    if (options_.onBetterSet) options_.onBetterSet(bestValue, 0);

    // 3. The search.
    // The weighted solves may have settled it.
    Outcome outcome;
    if (result.kernelBound > bestValue) outcome = explore(kernel, zero, 0, bestValue, true);
    if (outcome.found) {
      bestValue = outcome.value;
      bestSet = std::move(outcome.set);
    }
    result.complete = outcome.complete;
    result.bound = outcome.complete
                       ? bestValue
                       : std::max(bestValue, std::min(outcome.bound, result.kernelBound));
  } else {
    result.bound = std::max(bestValue, result.rootBound);
  }
  std::sort(bestSet.begin(), bestSet.end());
  result.value = bestValue;
  result.vertices = std::move(bestSet);
  result.nodes = nodes_;
  result.bestNode = bestNode_;
  result.bestSeconds = bestSeconds_;
  result.handedComponents = handed_;
  return result;
}

}  // namespace

ReduceResult solveByReduction(const Graph& graph, const ReduceOptions& options, RunStop& watch) {
  Search search(graph, options, watch);
  return search.run(&graph);
}

}  // namespace robust_mis
