#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "model/graph.h"
#include "model/run_stop.h"

namespace robust_mis {

// A connected component of a node's graph as handed to another solver: its
// vertices numbered 0..weights.size()-1, one weight each (after folds a
// weight may be 0 or negative), and its edges (u < v, no repeats).
struct ComponentGraph {
  std::vector<std::int64_t> weights;
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
};

// What the other solver found for a component, above the floor it was given.
struct ComponentSolution {
  // A set worth more than the floor: its weight and its vertices.
  bool found = false;
  std::int64_t value = 0;
  std::vector<std::int32_t> vertices;
  // No independent set of the component is worth more than max(floor, bound).
  std::int64_t bound = 0;
  // The solve ran to its end (it was not stopped).
  bool complete = true;
  // Its nodes, added to the search's own.
  std::uint64_t nodes = 0;
};

// A solver for some connected components of one weight (see
// ReduceOptions::componentSolver).
struct ComponentSolver {
  // Whether a component of this many vertices and edges goes to `solve`.
  std::function<bool(std::int32_t vertices, std::int64_t edges)> takes;
  // The heaviest independent set of the component worth more than `floor`.
  // It polls `stop` with its own nodes (the stop adds the search's) and, once
  // it fires, returns its best set so far with a valid bound. Deterministic.
  std::function<ComponentSolution(const ComponentGraph& component, std::int64_t floor,
                                  RunStop& stop)>
      solve;
};

// What a branch and reduce is asked.
struct ReduceOptions {
  // The scenarios whose minimum is maximised, by number (each in
  // 0..graph.scenarioCount-1, no repeats, at least one).
  std::vector<std::int32_t> scenarios;
  // Sets to start from (original numbers; each independent, no repeats, in
  // range; the caller checks): the best of them, the greedy sets and the
  // empty set is the first incumbent.
  Population startLists;
  // The iterated local search of the first incumbent (improveOnKernel): its
  // seed, and its rounds (negative: kLocalSearchRoundsPerVertex per kernel
  // vertex, at most kMostLocalSearchRounds).
  std::uint64_t localSearchSeed = 1;
  std::int64_t localSearchRounds = -1;
  // Nodes of at least this many vertices branch on a vertex that splits the
  // graph, where one is found (see step 3).
  std::size_t separateFrom = 64;
  // Told the value and the nodes so far each time the whole graph's best
  // set improves while the search runs (not the parts of a graph that fell
  // apart, with one scenario: their sum is known at the end).
  std::function<void(std::int64_t value, std::uint64_t nodes)> onBetterSet;
  // Told the bounds of the root as they are computed (ReduceResult::rootBound,
  // then kernelBound), before the search.
  std::function<void(std::int64_t bound)> onBound;
  // With one scenario, the connected components of a node's graph that it
  // takes are solved by it instead of by this search; none when `solve` is
  // empty. (The weighted solves of several scenarios do not use it.)
  ComponentSolver componentSolver;
};

inline constexpr std::int64_t kLocalSearchRoundsPerVertex = 50;
// The weighting search and the weighted solves of step 2 run for up to this
// many scenarios: each probe weighs every vertex over every scenario, and
// the search's model costs its rounds times the scenarios.
inline constexpr std::size_t kMostWeightedScenarios = 64;
inline constexpr std::int64_t kMostLocalSearchRounds = 100000;

// What it found.
struct ReduceResult {
  // The robust value of `vertices` (original numbers, ascending): the
  // smallest chosen scenario sum, 0 for the empty set.
  std::int64_t value = 0;
  VertexList vertices;
  // No independent set is worth more; equals value when `complete`.
  std::int64_t bound = 0;
  // The split clique cover bound of the whole graph before any reduction,
  // and the bound of the kernel (the graph after the root's reductions:
  // its covers, its edge and clique relaxations and, with several
  // scenarios, its weighted solves), each the smallest over the weightings;
  // at most the sum of positive weights.
  std::int64_t rootBound = 0;
  std::int64_t kernelBound = 0;
  // The search ran to its end: `value` is the optimum.
  bool complete = false;
  std::uint64_t nodes = 0;
  // When the set returned was found: the nodes visited by then.
  std::uint64_t bestNode = 0;
  double bestSeconds = 0;
  // The kernel's size.
  std::int32_t kernelVertices = 0;
  std::int64_t kernelEdges = 0;
  // The components handed to options.componentSolver, over the whole search.
  std::int64_t handedComponents = 0;
};

// Branch and reduce for the robust maximum weight independent set on the
// graph's adjacency arrays (Graph::neighbours; the bit matrix is not used):
//
//   1. The reductions of Reducer until none fires (the kernel).
//   2. First incumbent: the best of the start lists, the empty set and the
//      best greedy set of the kernel under the weightings (weight per
//      degree + 1, heaviest first) improved by improveOnKernel.
//      With two to kMostWeightedScenarios scenarios, then: a weighting of
//      them all whose edge relaxation bounds the kernel best
//      (searchWeighting), and the kernel
//      solved as a single-weight problem under weightings searched from
//      that one (each a search like this one, which with a single weight
//      solves the graph's parts apart; a budget of nodes each, and under a
//      time limit shares of the time left). Each such solve's bound over
//      the weighting's sum bounds every robust value, and its set is a
//      candidate; when the best bound meets the incumbent the search is
//      over. Last, under each weighting, the kernel's clique relaxation
//      (CliqueLpBound) bounds it, and the tightest one's primal point,
//      taken greedily from the largest values and improved by
//      improveOnKernel, is a candidate: on graphs of many triangles (grids with diagonals) both
//      are far better than the covers' and the greedy sets'.
//      With several scenarios, last, the swaps out of the incumbent that
//      gain only together (swapsOutOf) are combined by a search of their
//      own, a few rounds within a share of the time left, while the
//      incumbent is below the kernel's bound (kernels of 64 vertices or
//      more).
//   3. Depth first search. At each node the reductions run on what the last
//      branch changed; the node is cut when its bound is no better than the
//      incumbent. The bound: for each weighting (each scenario, and with two
//      or more their plain sum) the weight of any set under it divided by
//      the weighting's sum is at least its robust value, so the split clique
//      cover bound of the present vertices under it, plus the offset under
//      it, divided and rounded down, bounds the node; the smallest counts.
//      With two or more scenarios the weighting tuned on the relaxation is
//      tried first. With one scenario a node whose graph falls apart solves
//      each connected component on its own (from a greedy set of it,
//      smallest first) and adds the results; a component that
//      options.componentSolver takes goes to that solver instead, its set,
//      value and bound standing for this search's. Otherwise it branches, taking
//      the vertex first, then removing it, on:
//        - from separateFrom vertices on, a vertex of a thin layer of a
//          breadth-first search across the graph (the largest degree in it):
//          once the layer is decided the graph falls apart;
//        - else the vertex of largest degree (ties: larger weight sum, then
//          lower number).
//   4. At every node the stop is polled, and every few thousand vertices or
//      arcs of the work over a whole graph (the reductions, the bounds, the
//      greedy sets, the local search, the components), so that it is
//      answered within milliseconds at millions of vertices; once it fires
//      the search unwinds, each node keeping its bound for the part it left
//      open (a bound cut short is a weaker one, still valid), so the
//      result's bound is valid.
// Single-threaded and deterministic: the result depends on the graph, the
// scenarios and the start lists only (and, when stopped, where).
// Memory: O(n k + m) for the graph and the bounds' scratch, the present
// vertices of each node on the search's path, plus the lists' growth from
// folds. The relaxation's flows that the nodes keep for their children's
// warm start hold at most one arc per vertex and edge end of the graph
// together (at least 2^20), whatever the depth.
ReduceResult solveByReduction(const Graph& graph, const ReduceOptions& options, RunStop& watch);

}  // namespace robust_mis
