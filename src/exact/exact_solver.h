#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/graph.h"
#include "model/run_clock.h"
#include "model/run_progress.h"
#include "model/run_status.h"

namespace robust_mis {

// The most threads a solve may use (ExactOptions::threads).
inline constexpr std::int32_t kMostExactThreads = 64;

// The two searches of the exact mode: the bit-set branch and bound over
// clique covers (RobustBranchAndBound; strong on small dense graphs) and the
// branch and reduce on the adjacency arrays (solveByReduction; strong on
// sparse ones). kAuto picks one by chooseExactEngine.
enum class ExactEngine { kAuto, kBitSet, kReduce };

// "auto", "bitset" or "reduce", as the command line and the run record name
// them.
const char* exactEngineName(ExactEngine engine);

struct ExactOptions {
  // Wall-clock limit for the whole solve, set-up and local search included; 0
  // means none. The closing bound may overrun it slightly: its refinement
  // takes at most 2 s or 5% of the time searched, and the eigenvalue bound's
  // certificate a few matrix factorisations (about a second in all for 2000
  // vertices).
  double timeLimitSeconds = 0;
  // The run's clock, which the time limit, the progress and the result's
  // seconds read; null: one started when solveExact begins. It must outlive
  // the solve.
  const RunClock* clock = nullptr;
  // When not null, polled during the solve (in the set-up every 64 vertices
  // and before each greedy seed, every 1024 search nodes, every local search
  // round, between the eigenvalue bound's steps); once it reads true the solve
  // stops and reports what it has, for instance from a SIGINT or SIGTERM
  // handler that stores true.
  const std::atomic<bool>* stopFlag = nullptr;
  // Stop after about this many branch-and-bound nodes (checked every 1024);
  // 0 means none. Unlike a time limit, it ends a solve at the same point on
  // every machine.
  std::uint64_t nodeLimit = 0;
  // The scenarios whose minimum is maximised, by number; empty means all. The
  // companion builder solves one scenario at a time.
  std::vector<std::int32_t> scenarios;
  // Further sets for the first incumbent (original vertex numbers), for
  // instance the companion file's lists. Each must be an independent set of
  // distinct vertices in range.
  Population startLists;
  // Seed of the local search's own generator; the randomDraw
  // stream is never touched.
  std::uint64_t localSearchSeed = 1;
  // Perturbation rounds of the first local search; a negative number chooses
  // one round per vertex, and then, under a time limit, a search that has not
  // finished after a tenth of the time gets a tabu search: until its best has
  // not improved for 10000 iterations per vertex and for half its iterations,
  // or 40% of the time limit has passed.
  std::int64_t localSearchRounds = -1;
  // Among the optimal sets, return the one decided vertex by vertex in
  // ascending order, a vertex being taken when some optimal set holds it
  // together with the vertices taken before (only vertices with a positive
  // weight in some chosen scenario are considered). This makes the set
  // independent of the search order, at the price of further searches.
  bool canonicalTies = false;
  // Threads of the branch and bound (1..kMostExactThreads). With 2 or more
  // they share the search in rounds (see ParallelBranchAndBound): the value
  // is the same as with one; the set, the node count and where a node limit
  // stops depend on the thread count but not on the threads' timing, so a
  // solve that is not stopped by the clock or the flag gives the same result
  // on every run. The bound told while the search runs is that of the
  // last round's end, and the closing bound at a time limit is refined less.
  std::int32_t threads = 1;
  // What a solve tells its observer as it goes (RunProgress: nodes, best and
  // bound). The bound: the sum bound at first, then the root's clique-cover
  // bounds (of the whole and of the reduced instance), then, at each tick of the
  // branch and bound, the largest bound of the parts it has left open; the
  // result's at the end. It never rises. Ticks come at checks of the stop (every
  // 1024 nodes, every local search round).
  // Called at the start, on every improvement of the incumbent, now and then
  // while the solve runs, and at the end. It only watches: the solve is the
  // same with or without it.
  RunObserver observer;
  // Which search runs. The branch and reduce finds no canonical set: with
  // canonicalTies the bit-set search runs whatever is asked. It runs on one
  // thread whatever `threads` says (so its result is the same for any
  // count), and ignores localSearchRounds and localSearchSeed.
  ExactEngine engine = ExactEngine::kAuto;
};

struct ExactResult {
  // The robust value of `vertices`: the smallest of its chosen scenario sums
  // (0 for the empty set).
  std::int64_t value = 0;
  // An independent set, original vertex numbers, ascending.
  VertexList vertices;
  // No independent set has a larger robust value. Equals `value` when optimal.
  std::int64_t bound = 0;
  // Where the bound comes from: the smallest over the chosen scenarios of the
  // sum of their positive weights (`sumBound`, always computed in full), and
  // the clique-cover bound of the root of the branch and bound, complete
  // covers of the whole reduced instance under every weighting, before any
  // branching (`rootBound`; the sum bound when the solve stopped before it,
  // and never above it). At any stop
  //   value <= bound <= reducedBound <= rootBound <= sumBound.
  std::int64_t sumBound = 0;
  std::int64_t rootBound = 0;
  // The same bound once the instance is reduced further (see reduceProblem):
  // at most rootBound; rootBound when the solve stopped before it.
  std::int64_t reducedBound = 0;
  // The eigenvalue bound of step 4 (spectralWeightBound), when one was
  // computed: only under a time limit whose search did not finish before its
  // last quarter. The sum bound and the covers need not lie above it.
  std::optional<std::int64_t> spectralBound;
  RunStatus status = RunStatus::kOptimal;
  // Branch-and-bound nodes visited (canonical tie-breaking included).
  std::uint64_t nodes = 0;
  // Wall-clock seconds of the whole solve.
  double seconds = 0;
  // When the set returned was found: seconds since the solve began and the
  // nodes visited by then (0 when it is the first incumbent).
  double bestSeconds = 0;
  std::uint64_t bestNode = 0;
  // The search that ran (kBitSet or kReduce), and for the branch and reduce
  // the vertices and edges left after the reductions of its root, and the
  // connected components it handed to the bit-set search (0 unless the engine
  // was left to choose; see chooseExactEngine).
  ExactEngine engine = ExactEngine::kBitSet;
  std::optional<std::int32_t> kernelVertices;
  std::optional<std::int64_t> kernelEdges;
  std::optional<std::int64_t> bitSetComponents;
};

// (bound - value) / max(|value|, 1): 0 when optimal.
double relativeGap(const ExactResult& result);
// The same for any value and bound, as a solve's progress reports it.
double relativeGap(std::int64_t value, std::int64_t bound);

// The search solveExact runs for `options.engine` on `graph`: kBitSet with
// canonicalTies or when asked; kReduce when asked; for kAuto, kReduce when
// the graph has more than kMostBitSetVertices vertices or an average degree
// below kReduceBelowDegree (one scenario) or kReduceBelowDegreeRobust
// (several), else kBitSet. Measured on random graphs of 500 vertices
// (bench/exact_engines.sh): with one scenario the branch and reduce proves
// average degree 3 and 5 where the bit-set search does not, and has the
// weaker bound from degree 7 on; with three it proves degree 3, has the
// better bound and an equal set at degree 5 (its weighted solves), and the
// far weaker bound from degree 6 on. With one scenario the degree compared
// is the smaller of the average and the median: a sparse graph whose few
// dense clusters lift its average goes to the branch and reduce, which
// hands the clusters to the bit-set search (below) and proves such graphs
// of 2450 to 3900 vertices in 0.6 to 9 s where the bit-set search on the
// whole graph ends 2.7% to 11% above at 30 s. Reads the counts, the degrees
// and the scenarios chosen only.
// Left to choose, a branch and reduce of one scenario hands the connected
// components that fall apart in its search to the bit-set search when they are
// small and dense (bitSetTakesComponent), and uses its set and bound for them.
inline constexpr std::int32_t kMostBitSetVertices = 4096;
inline constexpr double kReduceBelowDegree = 6;
inline constexpr double kReduceBelowDegreeRobust = 5.5;
ExactEngine chooseExactEngine(const Graph& graph, const ExactOptions& options);

// Maximises, over the independent sets S of the graph, the smallest over the
// chosen scenarios of the weight of S (weights summed in 64 bits). A record
// joining a vertex to itself bars nothing, as elsewhere in the system.
//
//   1. Reduce the instance (see RobustProblem): vertices that help in no
//      scenario are dropped, isolated harmless ones fixed in the set.
//   2. First incumbent: the best of the weight and weight-per-degree greedy
//      seeds (all scenarios only), the start lists and the empty set, improved
//      by robustLocalSearch.
//   3. The instance is reduced further (reduceProblem: simplicial vertices,
//      domination), and the clique-cover bounds of the root before and after
//      are taken (rootBound, reducedBound). With canonicalTies the search
//      runs on the reduced instance (step 6 then finds the canonical set on
//      the whole one, so the set is the same either way); otherwise on the
//      whole instance, whose search order decides which optimal set is
//      returned, so that a solve keeps giving the set it gave.
//      Branch and bound (RobustBranchAndBound) for a set better than the
//      incumbent: clique covers within the incumbent's budget under the most
//      promising of the scenarios and their plain sum, conflicts among the
//      cliques on sparse graphs (density below 0.3), branching on what the
//      cover leaves. Each better set found becomes the incumbent.
//   4. Under a time limit (and automatic local search), in phases: when a
//      tenth of the time does not finish the search, a tabu search
//      (robustTabuSearch, seeded with localSearchSeed + 1) improves the
//      incumbent, until it stops improving (see localSearchRounds) or 40% of
//      the time has passed; the branch and bound then resumes where it
//      stopped, above the new incumbent's value, so nothing is searched
//      twice. For up to kSpectralMaxVertices vertices the last 25% of the time
//      is kept for an eigenvalue bound of the whole instance
//      (spectralWeightBound), computed only when the search has not finished
//      by then.
//   5. When the limit, the flag or the node limit ends the search, the bound
//      is the smallest valid one at hand: the open parts of the search,
//      refined best first for a moment (at most 2 s or 5% of the time
//      searched), the eigenvalue bound when there is one, the root bounds
//      and the bound last told to the observer. The value is then the
//      incumbent's.
//   6. With canonicalTies, the canonical optimal set.
//
// The set-up (the sum bound, the start lists and seeds, the reductions, the
// weightings, the search's tables and the root bounds) checks the time limit
// and the flag too: every 64 vertices or rows, at every visit of a vertex by
// the reductions, before each greedy seed, before each weighting's cover of
// the root and between its stages.
// When they end the solve there, the result is the best set known by then (the
// first incumbent once it exists; before it, the best start list or seed, or
// the empty set, in original numbers), with no node searched. Its bound is the
// smallest over the chosen scenarios of the sum of their positive weights
// (computed first, in full: it is cheap), or, once the
// reduced instance is built, a greedy clique partition bound (see
// cliquePartitionBound) when that is had within 0.05 s plus 2% of the time
// limit after the stop, or the root bounds once had. The first start list is
// always weighed. A solve that
// is not stopped gives the same result as without these checks.
//
// With the branch and reduce (see chooseExactEngine) the steps are those of
// solveByReduction instead; the result's fields keep their meaning (rootBound
// is its bound of the whole graph, reducedBound that of its kernel; no
// eigenvalue bound) and the time limit, the flag, the node limit and the
// observer work as above.
//
// Throws std::invalid_argument for a bad scenario number or start list, a
// thread count outside 1..kMostExactThreads, or a bit-set search on a graph
// without its bit matrix (see buildAdjacencyMatrix; the branch and reduce
// needs none).
ExactResult solveExact(const Graph& graph, const ExactOptions& options = {});

}  // namespace robust_mis
