#include "exact/exact_solver.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "exact/bit_set_components.h"
#include "exact/clique_partition_bound.h"
#include "exact/kept_numbering.h"
#include "exact/parallel_branch_and_bound.h"
#include "exact/problem_kernel.h"
#include "exact/problem_reductions.h"
#include "exact/robust_branch_and_bound.h"
#include "exact/robust_local_search.h"
#include "exact/robust_problem.h"
#include "exact/robust_tabu_search.h"
#include "exact/spectral_bound.h"
#include "exact/weightings.h"
#include "model/bit_row.h"
#include "model/independence.h"
#include "model/robust_value.h"
#include "model/run_stop.h"
#include "model/vertex_set.h"
#include "population/seed_population.h"
#include "reduce/branch_and_reduce.h"

namespace robust_mis {

namespace {

constexpr double kSparseDensity = 0.3;
constexpr double kTabuShare = 0.4;
// The tabu search ends early after this many iterations per vertex without a
// better set (and at least half the iterations done): on large instances
// improvements come seconds apart.
constexpr std::int64_t kTabuPatience = 10000;
constexpr double kProbeShare = 0.1;
// The tabu search before a branch and reduce of several scenarios (tabuStart).
constexpr std::int64_t kReduceTabuIterationsPerVertex = 200;
constexpr std::int64_t kMostReduceTabuIterations = 1000000;
constexpr double kReduceTabuShare = 0.1;
constexpr double kSpectralShare = 0.25;
// A cautious speed for the n^3 / 3 operations of a factorisation, to plan
// whether the eigenvalue bound gets its share of a time limit (it times its
// own factorisations once it runs): Eigen's blocked Cholesky ran at 9 to 11
// GFLOP/s for n = 500 to 2000 on a shared two-core development machine, so
// this leaves room for slower ones while letting the bound into time limits
// of about a second.
constexpr double kFlopsPerSecond = 4e9;
// A solve stopped in its set-up may spend this long, plus this share of its
// time limit, on the clique partition bound once the problem is built.
constexpr double kSetUpBoundSeconds = 0.05;
constexpr double kSetUpBoundShare = 0.02;

// The start lists in kept numbering (KeptNumbering::toKept): dropped vertices
// left out (they only lower sums), fixed ones left out (the problem adds them
// anyway).
std::vector<std::vector<std::int32_t>> keptStarts(const Graph& graph, const RobustProblem& problem,
                                                  const Population& lists) {
  const KeptNumbering numbering(graph, problem);
  std::vector<std::vector<std::int32_t>> starts;
  starts.reserve(lists.size());
  for (const VertexList& list : lists) starts.push_back(numbering.toKept(list));
  return starts;
}

void checkStartLists(const Graph& graph, const Population& lists) {
  VertexSet seen(graph.vertexCount);
  for (std::size_t index = 0; index < lists.size(); ++index) {
    const VertexList& list = lists[index];
    const std::string name = "start list " + std::to_string(index);
    seen.clear();
    for (const std::int32_t v : list) {
      if (v < 0 || v >= graph.vertexCount) {
        throw std::invalid_argument(name + ": vertex " + std::to_string(v) + " is out of range");
      }
      if (seen.contains(v)) {
        throw std::invalid_argument(name + ": vertex " + std::to_string(v) + " is listed twice");
      }
      seen.insert(v);
    }
    if (const auto pair = firstAdjacentPair(graph.neighbours, list)) {
      throw std::invalid_argument(name + ": vertices " + std::to_string(list[pair->later]) +
                                  " and " + std::to_string(list[pair->earlier]) + " are adjacent");
    }
  }
}

// Conflict absorption pays on sparse graphs, whose covers consist of small
// cliques, and costs more than it saves on dense ones.
bool sparse(const RobustProblem& problem) {
  const std::size_t ends = problem.neighbourTargets.size();
  const double pairs = static_cast<double>(problem.vertexCount) *
                       static_cast<double>(std::max(problem.vertexCount - 1, 1));
  return static_cast<double>(ends) < kSparseDensity * pairs;
}

// Whether `seconds` are worth giving to the eigenvalue bound: at least twice
// what its certificate (up to nine factorisations of n^3 / 3 operations) is
// reckoned to take, so that about half is left for its steps. The bound times
// its factorisations itself once it runs.
bool spectralFits(const RobustProblem& problem, double seconds) {
  if (problem.vertexCount > kSpectralMaxVertices) return false;
  const double n = problem.vertexCount;
  const double certificate = 3 * n * n * n / kFlopsPerSecond;
  return seconds >= 2 * certificate;
}

std::int64_t scenarioValue(const RobustProblem& problem, const std::vector<std::int32_t>& set) {
  std::vector<std::int64_t> sums = problem.fixedSums;
  for (const std::int32_t v : set) {
    const std::int64_t* weights = problem.weightsOf(v);
    for (std::size_t s = 0; s < sums.size(); ++s) sums[s] += weights[s];
  }
  return sums.empty() ? 0 : *std::min_element(sums.begin(), sums.end());
}

// Every kept vertex, as a bit row.
std::vector<std::uint64_t> allVertices(const RobustProblem& problem) {
  std::vector<std::uint64_t> all(problem.words, 0);
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) bits::set(all.data(), v);
  return all;
}

// The best set known, kept vertices, with its robust value.
struct Incumbent {
  std::vector<std::int32_t> set;
  std::int64_t value = 0;
};

// The canonical optimal set (see ExactOptions::canonicalTies), from an
// optimal set `witness` of value `optimum`. Stops early, keeping an optimal
// set, when the watch fires.
std::vector<std::int32_t> canonicalSet(const RobustProblem& problem, const Weightings& weightings,
                                       RobustBranchAndBound& search, RunStop& watch,
                                       std::vector<std::int32_t> witness, std::int64_t optimum) {
  const std::int32_t n = problem.vertexCount;
  const std::size_t words = problem.words;
  const auto k = static_cast<std::size_t>(problem.scenarioCount);
  std::vector<std::int32_t> byOriginal(static_cast<std::size_t>(n));
  for (std::int32_t v = 0; v < n; ++v) byOriginal[static_cast<std::size_t>(v)] = v;
  std::sort(byOriginal.begin(), byOriginal.end(), [&](std::int32_t a, std::int32_t b) {
    return problem.originalVertex[static_cast<std::size_t>(a)] <
           problem.originalVertex[static_cast<std::size_t>(b)];
  });
  std::vector<char> inWitness(static_cast<std::size_t>(n), 0);
  for (const std::int32_t v : witness) inWitness[static_cast<std::size_t>(v)] = 1;

  std::vector<std::int32_t> taken;
  std::vector<std::int64_t> takenSums = problem.fixedSums;
  // Undecided vertices that are not adjacent to a taken one.
  std::vector<std::uint64_t> open = allVertices(problem);
  std::vector<std::uint64_t> candidates(words);
  std::vector<std::int64_t> sums(k);
  std::vector<std::int64_t> baseSums(static_cast<std::size_t>(weightings.count));

  for (const std::int32_t v : byOriginal) {
    if (!bits::test(open.data(), v)) continue;
    bits::clear(open.data(), v);
    bool take = inWitness[static_cast<std::size_t>(v)] != 0;
    if (!take) {
      if (watch.fired(search.nodes())) break;
      const std::int64_t* weights = problem.weightsOf(v);
      for (std::size_t s = 0; s < k; ++s) sums[s] = takenSums[s] + weights[s];
      weightings.weigh(sums.data(), baseSums.data());
      const std::uint64_t* adjacent = problem.adjacencyRow(v);
      for (std::size_t i = 0; i < words; ++i) candidates[i] = open[i] & ~adjacent[i];
      const auto outcome =
          search.search(candidates.data(), baseSums.data(), optimum - 1, true, watch);
      if (!outcome.complete) break;
      if (search.found()) {
        take = true;
        witness = taken;
        witness.push_back(v);
        witness.insert(witness.end(), search.bestSet().begin(), search.bestSet().end());
        std::fill(inWitness.begin(), inWitness.end(), 0);
        for (const std::int32_t u : witness) inWitness[static_cast<std::size_t>(u)] = 1;
      }
    }
    if (!take) continue;
    taken.push_back(v);
    const std::int64_t* weights = problem.weightsOf(v);
    for (std::size_t s = 0; s < k; ++s) takenSums[s] += weights[s];
    const std::uint64_t* adjacent = problem.adjacencyRow(v);
    for (std::size_t i = 0; i < words; ++i) open[i] &= ~adjacent[i];
  }
  if (watch.status() != RunStatus::kRunning) return witness;
  return taken;
}

// Step 2: the best of `lists` (the start lists, then the greedy seeds) and the
// empty set, improved by the iterated local search. The lists are let go once
// read: with many scenarios they take much memory.
Incumbent firstIncumbent(const Graph& graph, const RobustProblem& problem, Population lists,
                         const ExactOptions& options, RunStop& watch) {
  LocalSearchOptions localSearch;
  localSearch.seed = options.localSearchSeed;
  localSearch.rounds =
      options.localSearchRounds >= 0 ? options.localSearchRounds : problem.vertexCount;
  localSearch.shouldStop = [&watch] { return watch.fired(); };
  Incumbent incumbent;
  std::vector<std::vector<std::int32_t>> starts = keptStarts(graph, problem, lists);
  Population().swap(lists);
  incumbent.set = robustLocalSearch(problem, starts, localSearch);
  incumbent.value = scenarioValue(problem, incumbent.set);
  return incumbent;
}

// How the branch and bound ended, with the eigenvalue bound when one was
// computed.
struct SearchEnd {
  RobustBranchAndBound::Outcome outcome;
  std::optional<std::int64_t> spectral;
};

// Step 4, for a time limit of `limit` seconds on `watch`: the branch and bound
// for a tenth of the time; when that does not settle it, a tabu search from
// the incumbent (seeded with `seed` + 1) until its patience runs out or 40% of
// the time has passed, keeping its set when better; then the branch and bound
// resumes where it stopped, above the incumbent's value, until the time
// limit or, when the eigenvalue bound fits into the last quarter, until that
// quarter, which then goes to the eigenvalue bound if the search is still
// not finished.
template <class RunBranchAndBound, class TellImproved>
SearchEnd searchInPhases(const RobustProblem& problem, std::uint64_t seed, double limit,
                         RunStop& watch, Incumbent& incumbent, RunBranchAndBound& runBranchAndBound,
                         TellImproved tellImproved) {
  SearchEnd end;
  RunStop probe(watch, kProbeShare * limit);
  end.outcome = runBranchAndBound(probe, false);
  if (end.outcome.complete || watch.fired()) return end;

  TabuSearchOptions tabu;
  tabu.iterations = std::numeric_limits<std::int64_t>::max();
  tabu.patience = kTabuPatience * problem.vertexCount;
  tabu.shouldStop = [&watch, limit] {
    return watch.fired() || watch.seconds() >= kTabuShare * limit;
  };
  tabu.seed = seed + 1;
  std::vector<std::int32_t> improved = robustTabuSearch(problem, incumbent.set, tabu);
  const std::int64_t improvedValue = scenarioValue(problem, improved);
  if (improvedValue > incumbent.value) {
    incumbent = {std::move(improved), improvedValue};
    tellImproved(improvedValue);
  }

  const bool spectralInTime = spectralFits(problem, kSpectralShare * limit);
  RunStop main(watch,
               std::max((spectralInTime ? 1 - kSpectralShare : 1) * limit - watch.seconds(), 1e-9));
  end.outcome = runBranchAndBound(main, true);
  if (!end.outcome.complete && spectralInTime && !watch.fired()) {
    // Within the time left, however little: the bound was planned for (see
    // spectralFits), and a search that ran a little over its share should
    // not lose it. Only the stop flag cuts it short: it keeps to its time by
    // timing its own factorisations, and at worst overruns them by the few
    // that its certificate cannot do without.
    end.spectral = spectralRobustBound(problem, limit - watch.seconds(), [&watch] {
      return watch.fired() && watch.status() == RunStatus::kInterrupted;
    });
  }
  return end;
}

// The smallest over the chosen scenarios of the sum of their positive weights:
// no set is worth more. (Over the problem it is the same: the vertices dropped
// have no positive weight, the fixed ones no negative one.) One pass over the
// weights, so it is not cut short: every later bound is kept below it.
std::int64_t positiveSumBound(const Graph& graph, const std::vector<std::int32_t>& chosen) {
  std::int64_t bound = std::numeric_limits<std::int64_t>::max();
  for (const std::int32_t s : chosen) {
    std::int64_t sum = 0;
    for (const std::int32_t w : graph.scenarioWeights[static_cast<std::size_t>(s)]) {
      sum += std::max<std::int64_t>(w, 0);
    }
    bound = std::min(bound, sum);
  }
  return chosen.empty() ? 0 : bound;
}

// The robust value of a list of original vertices under the chosen scenarios
// (0 for the empty list).
std::int64_t chosenValue(const Graph& graph, const std::vector<std::int32_t>& chosen,
                         const VertexList& list) {
  std::int64_t value = std::numeric_limits<std::int64_t>::max();
  for (const std::int32_t s : chosen) {
    const auto& weights = graph.scenarioWeights[static_cast<std::size_t>(s)];
    std::int64_t sum = 0;
    for (const std::int32_t v : list) sum += weights[static_cast<std::size_t>(v)];
    value = std::min(value, sum);
  }
  return chosen.empty() ? 0 : value;
}

// The lists of step 2: the start lists and, for all scenarios, the greedy
// seeds, in that order. The best of them and of the empty set is kept in
// original numbers (ascending) as they come, so that a solve stopped before
// its first incumbent still has an answer. The watch is asked before each list
// but the first start list.
struct Candidates {
  Population lists;
  VertexList best;
  std::int64_t bestValue = 0;
};

Candidates startCandidates(const Graph& graph, const std::vector<std::int32_t>& chosen,
                           const ExactOptions& options, RunStop& watch) {
  Candidates candidates;
  const auto offer = [&](VertexList list) {
    const std::int64_t value = chosenValue(graph, chosen, list);
    if (value > candidates.bestValue) {
      candidates.bestValue = value;
      candidates.best = list;
      std::sort(candidates.best.begin(), candidates.best.end());
    }
    candidates.lists.push_back(std::move(list));
  };
  for (std::size_t i = 0; i < options.startLists.size(); ++i) {
    if (i > 0 && watch.fired()) return candidates;
    offer(options.startLists[i]);
  }
  if (options.scenarios.empty()) {
    for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
      if (watch.fired()) return candidates;
      offer(seedByWeight(graph, s));
    }
    for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
      if (watch.fired()) return candidates;
      offer(seedByWeightPerDegree(graph, s));
    }
  }
  return candidates;
}

// The bound of a solve stopped once the problem is built but before the
// branch and bound: the clique partition bound when it is had within a short
// grace (see kSetUpBoundSeconds), else the sum bound.
std::int64_t setUpBound(const RobustProblem& problem, std::int64_t sumBound, double limit) {
  RunStop grace({kSetUpBoundSeconds + kSetUpBoundShare * limit, nullptr, 0});
  const auto bound = cliquePartitionBound(problem, [&grace] { return grace.fired(); });
  return bound ? std::min(*bound, sumBound) : sumBound;
}

// A branch and bound over every vertex of a problem, with what its root
// starts from.
struct ProblemSearch {
  ProblemSearch(const RobustProblem& problem, Weightings rows)
      : weightings(std::move(rows)),
        search(problem, weightings, sparse(problem)),
        all(allVertices(problem)),
        baseSums(static_cast<std::size_t>(weightings.count)) {
    weightings.weigh(problem.fixedSums.data(), baseSums.data());
  }
  ProblemSearch(const ProblemSearch&) = delete;
  ProblemSearch& operator=(const ProblemSearch&) = delete;

  // The clique-cover bound of the root (see RobustBranchAndBound::coverBound).
  std::int64_t rootBound(const std::function<bool()>& shouldStop) {
    return search.coverBound(all.data(), baseSums.data(), shouldStop);
  }

  Weightings weightings;
  RobustBranchAndBound search;
  std::vector<std::uint64_t> all;
  std::vector<std::int64_t> baseSums;
};

// Tells the observer, when there is one, how the solve goes, and keeps when
// the incumbent was last improved.
class SolveReporter {
 public:
  SolveReporter(const RunObserver& observer, const RunStop& watch, std::int64_t bound)
      : observer_(observer), watch_(watch), bound_(bound) {}

  void start(std::int64_t value) {
    best_ = value;
    tell(RunProgress::Event::kStart, 0);
  }
  void improved(std::int64_t value, std::uint64_t nodes, ExactResult& result) {
    if (value <= best_) return;
    best_ = value;
    result.bestSeconds = watch_.seconds();
    result.bestNode = nodes;
    tell(RunProgress::Event::kImprovement, nodes);
  }
  // No set left is worth more than `bound` or the best so far.
  void tighten(std::int64_t bound) { bound_ = std::min(bound_, std::max(best_, bound)); }
  std::int64_t bound() const { return bound_; }
  void tick(std::uint64_t nodes) {
    if (!observer_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(250)) return;
    tell(RunProgress::Event::kTick, nodes);
  }
  void end(const ExactResult& result) {
    best_ = result.value;
    bound_ = std::min(bound_, result.bound);
    tell(RunProgress::Event::kEnd, result.nodes);
  }

 private:
  void tell(RunProgress::Event event, std::uint64_t nodes) {
    if (!observer_) return;
    last_ = std::chrono::steady_clock::now();
    RunProgress progress;
    progress.event = event;
    progress.seconds = watch_.seconds();
    progress.nodes = nodes;
    progress.best = best_;
    progress.bound = bound_;
    observer_(progress);
  }

  const RunObserver& observer_;
  const RunStop& watch_;
  std::int64_t best_ = 0;
  std::int64_t bound_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// With two to kMostWeightedScenarios scenarios, before the branch and
// reduce: a tabu search on the kernel of every scenario's rules, from the
// best start list, for kReduceTabuIterationsPerVertex iterations per vertex (at most
// kMostReduceTabuIterations), and under a time limit within kReduceTabuShare
// of the time left. The branch and reduce's own first sets are greedy ones
// improved by a local search; on graphs of several scenarios the tabu search
// finds better ones in a fraction of a second, and every node is cut against
// them. Returns its best set in original numbers, or nothing when it was
// stopped before it began.
std::optional<VertexList> tabuStart(const Graph& graph, const ExactOptions& options,
                                    RunStop& watch) {
  RunStop share(watch, watch.timeLimited() ? kReduceTabuShare * watch.secondsLeft() : 0);
  const std::function<bool()> stopped = [&share] { return share.fired(); };
  const std::optional<RobustProblem> problem = makeProblemKernel(graph, stopped);
  if (!problem || problem->vertexCount == 0) return std::nullopt;
  const KeptNumbering numbering(graph, *problem);
  std::vector<std::int32_t> from;
  std::int64_t fromValue = std::numeric_limits<std::int64_t>::min();
  for (const VertexList& list : options.startLists) {
    const std::int64_t value = robustValue(graph, list);
    if (value > fromValue) {
      fromValue = value;
      from = numbering.toKept(list);
    }
  }
  TabuSearchOptions tabu;
  tabu.iterations =
      std::min(kMostReduceTabuIterations, kReduceTabuIterationsPerVertex * problem->vertexCount);
  tabu.seed = options.localSearchSeed + 1;
  tabu.shouldStop = stopped;
  return numbering.toOriginal(robustTabuSearch(*problem, from, tabu));
}

// The solve by branch and reduce (solveByReduction), told to the observer as
// the bit-set search tells its own.
ExactResult solveByReducing(const Graph& graph, const ExactOptions& options,
                            const std::vector<std::int32_t>& chosen, RunStop& watch) {
  ExactResult result;
  result.engine = ExactEngine::kReduce;
  result.sumBound = positiveSumBound(graph, chosen);
  SolveReporter reporter(options.observer, watch, result.sumBound);
  bool started = false;
  ReduceOptions reduce;
  reduce.scenarios = chosen;
  reduce.startLists = options.startLists;
  const bool everyScenario = static_cast<std::int32_t>(chosen.size()) == graph.scenarioCount;
  if (everyScenario && chosen.size() > 1 && chosen.size() <= kMostWeightedScenarios) {
    if (std::optional<VertexList> found = tabuStart(graph, options, watch)) {
      reduce.startLists.push_back(std::move(*found));
    }
  }
  reduce.localSearchSeed = options.localSearchSeed;
  reduce.localSearchRounds = options.localSearchRounds;
  // Left to choose, the small dense components go to the bit-set search.
  if (options.engine == ExactEngine::kAuto) reduce.componentSolver = bitSetComponentSolver();
  reduce.onBetterSet = [&](std::int64_t value, std::uint64_t nodes) {
    if (!started) {
      started = true;
      reporter.start(value);
      result.bestSeconds = watch.seconds();
      return;
    }
    reporter.improved(value, nodes, result);
  };
  reduce.onBound = [&](std::int64_t bound) { reporter.tighten(bound); };
  watch.onCheck([&](std::uint64_t nodes) { reporter.tick(nodes); });
  const ReduceResult reduced = solveByReduction(graph, reduce, watch);
  if (!started) {
    reporter.start(reduced.value);
    result.bestSeconds = watch.seconds();
  }
  // With one scenario the parts of a graph that fell apart add up at the end.
  reporter.improved(reduced.value, reduced.nodes, result);
  result.rootBound = std::min(result.sumBound, reduced.rootBound);
  result.reducedBound = std::min(result.rootBound, reduced.kernelBound);
  result.value = reduced.value;
  result.vertices = reduced.vertices;
  result.bound = std::max(reduced.value, std::min(reduced.bound, result.reducedBound));
  result.status = reduced.complete                        ? RunStatus::kOptimal
                  : watch.status() != RunStatus::kRunning ? watch.status()
                                                          : RunStatus::kTimeLimit;
  result.nodes = reduced.nodes;
  result.kernelVertices = reduced.kernelVertices;
  result.kernelEdges = reduced.kernelEdges;
  result.bitSetComponents = reduced.handedComponents;
  result.seconds = watch.seconds();
  reporter.end(result);
  return result;
}

}  // namespace

const char* exactEngineName(ExactEngine engine) {
  switch (engine) {
    case ExactEngine::kAuto:
      return "auto";
    case ExactEngine::kBitSet:
      return "bitset";
    case ExactEngine::kReduce:
      return "reduce";
  }
  return "auto";
}

ExactEngine chooseExactEngine(const Graph& graph, const ExactOptions& options) {
  if (options.canonicalTies) return ExactEngine::kBitSet;
  if (options.engine != ExactEngine::kAuto) return options.engine;
  if (graph.vertexCount > kMostBitSetVertices) return ExactEngine::kReduce;
  const double degree = graph.vertexCount == 0
                            ? 0
                            : 2 * static_cast<double>(graph.neighbours.edgeCount()) /
                                  static_cast<double>(graph.vertexCount);
  const bool oneScenario =
      options.scenarios.size() == 1 || (options.scenarios.empty() && graph.scenarioCount == 1);
  if (!oneScenario) {
    return degree < kReduceBelowDegreeRobust ? ExactEngine::kReduce : ExactEngine::kBitSet;
  }
  // The median degree: clusters the branch and reduce hands over do not
  // count in it.
  std::vector<std::int32_t> degrees(static_cast<std::size_t>(graph.vertexCount));
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    degrees[static_cast<std::size_t>(v)] = graph.neighbours.degreeOf(v);
  }
  const auto middle = degrees.begin() + static_cast<std::ptrdiff_t>(degrees.size() / 2);
  std::nth_element(degrees.begin(), middle, degrees.end());
  const double median = degrees.empty() ? 0 : *middle;
  return std::min(degree, median) < kReduceBelowDegree ? ExactEngine::kReduce
                                                       : ExactEngine::kBitSet;
}

double relativeGap(std::int64_t value, std::int64_t bound) {
  const auto denominator = static_cast<double>(std::max<std::int64_t>(std::llabs(value), 1));
  return static_cast<double>(bound - value) / denominator;
}

double relativeGap(const ExactResult& result) { return relativeGap(result.value, result.bound); }

ExactResult solveExact(const Graph& graph, const ExactOptions& options) {
  const RunClock ownClock;
  RunStop watch(options.clock != nullptr ? *options.clock : ownClock,
                {options.timeLimitSeconds, options.stopFlag, options.nodeLimit});
  if (options.threads < 1 || options.threads > kMostExactThreads) {
    throw std::invalid_argument("threads: " + std::to_string(options.threads) + " is not in 1.." +
                                std::to_string(kMostExactThreads));
  }
  checkStartLists(graph, options.startLists);
  const std::vector<std::int32_t> chosen = chosenScenarios(graph, options.scenarios);
  const std::function<bool()> stopped = [&watch] { return watch.fired(); };
  if (chooseExactEngine(graph, options) == ExactEngine::kReduce) {
    return solveByReducing(graph, options, chosen, watch);
  }
  if (!graph.hasAdjacencyMatrix()) {
    throw std::invalid_argument(
        "the bit-set search needs the graph's adjacency bit matrix (buildAdjacencyMatrix), which " +
        graph.fileName + " does not have");
  }

  // A limit too far away for the clock is no limit.
  const double limit = isTimeLimit(options.timeLimitSeconds) ? options.timeLimitSeconds : 0;

  // The set-up (steps 1 and 2, the weightings and the search's own tables)
  // asks the watch as it goes. When it fires there, the solve ends with the
  // best set known and the sum bound, or the clique partition bound once the
  // problem is built.
  const std::int64_t sumBound = positiveSumBound(graph, chosen);
  ExactResult result;
  SolveReporter reporter(options.observer, watch, sumBound);
  const auto start = [&](std::int64_t value) {
    reporter.start(value);
    result.bestSeconds = watch.seconds();
  };
  result.sumBound = sumBound;
  result.rootBound = sumBound;
  result.reducedBound = sumBound;
  const auto endOfSetUp = [&](VertexList vertices, std::int64_t value, std::int64_t bound) {
    result.vertices = std::move(vertices);
    result.value = value;
    result.bound = std::max(value, std::min({bound, result.rootBound, result.reducedBound}));
    result.status = watch.status();
    result.seconds = watch.seconds();
    reporter.end(result);
    return result;
  };

  // 1. The reduced instance, once the start lists and seeds are at hand.
  Candidates candidates = startCandidates(graph, chosen, options, watch);
  std::optional<RobustProblem> reduced;
  if (!watch.fired())
    reduced = makeRobustProblem(graph, options.scenarios, stopped, BitRows::kBuild);
  if (!reduced || watch.fired()) {
    start(candidates.bestValue);
    return endOfSetUp(std::move(candidates.best), candidates.bestValue, sumBound);
  }
  const RobustProblem& problem = *reduced;

  // 2. The first incumbent.
  Incumbent incumbent = firstIncumbent(graph, problem, std::move(candidates.lists), options, watch);
  start(incumbent.value);
  const auto endWithIncumbent = [&] {
    return endOfSetUp(originalSet(problem, incumbent.set), incumbent.value,
                      setUpBound(problem, sumBound, limit));
  };

  // 3. The branch and bound over all kept vertices, above the incumbent, and
  // the bounds at its root: of the whole problem, and of the problem reduced.
  std::optional<ProblemSearch> whole;
  if (std::optional<Weightings> weighted = makeWeightings(problem, stopped)) {
    whole.emplace(problem, std::move(*weighted));
  }
  if (!whole || watch.fired()) return endWithIncumbent();
  result.rootBound = std::min(sumBound, whole->rootBound(stopped));
  // Until the reduced instance has its own, its bound is the root's.
  result.reducedBound = result.rootBound;
  reporter.tighten(result.rootBound);
  if (watch.fired()) return endWithIncumbent();
  std::optional<ProblemReduction> reduction = reduceProblem(problem, stopped);
  if (watch.fired()) return endWithIncumbent();
  std::optional<ProblemSearch> smaller;
  if (reduction->changed()) {
    if (std::optional<Weightings> weighted = makeWeightings(reduction->problem, stopped)) {
      smaller.emplace(reduction->problem, std::move(*weighted));
    }
    if (!smaller || watch.fired()) return endWithIncumbent();
    result.reducedBound = std::min(result.rootBound, smaller->rootBound(stopped));
  }
  reporter.tighten(result.reducedBound);
  if (watch.fired()) return endWithIncumbent();
  // The search runs on the reduced problem when the canonical set is asked
  // for, which step 6 finds on the whole problem whatever set the search
  // found; otherwise on the whole problem, whose search order decides which
  // optimal set is returned.
  // A reduction that is not searched is let go: it is a copy of the problem.
  const bool searchReduced = options.canonicalTies && smaller.has_value();
  if (!searchReduced) {
    smaller.reset();
    reduction.reset();
  }
  ProblemSearch& searched = searchReduced ? *smaller : *whole;
  RobustBranchAndBound& search = searched.search;
  // With several threads they search in its place.
  std::optional<ParallelBranchAndBound> parallel;
  if (options.threads > 1) {
    parallel.emplace(search.rankedProblem(), searched.weightings, problem.scenarioCount,
                     sparse(problem), options.threads);
  }
  const auto nodes = [&] { return search.nodes() + (parallel ? parallel->nodes() : 0); };
  const auto inProblem = [&](const std::vector<std::int32_t>& set) {
    return searchReduced ? expandedSet(*reduction, set) : set;
  };
  // Improvements are reported while the search runs; the canonical tie
  // breaking of step 6 finds no better set.
  const auto improved = [&](std::int64_t value) { reporter.improved(value, nodes(), result); };
  search.onBetterSet(improved);
  if (parallel) parallel->onBetterSet(improved);
  // While the one search is under way (its phases included, not the
  // canonical tie breaking, whose searches have a floor of their own), each
  // check tells the bound of what it has left open.
  bool searching = true;
  watch.onCheck([&](std::uint64_t checked) {
    if (searching) reporter.tighten(parallel ? parallel->openBound() : search.openBound());
    reporter.tick(checked);
  });
  // From the root, or on from where the last run was cut short; a better set
  // found becomes the incumbent.
  const auto runBranchAndBound = [&](RunStop& until, bool resume) {
    if (parallel) {
      const auto outcome = resume ? parallel->resume(incumbent.value, until)
                                  : parallel->search(searched.all.data(), searched.baseSums.data(),
                                                     incumbent.value, until);
      if (parallel->found()) incumbent = {inProblem(parallel->bestSet()), parallel->bestValue()};
      return outcome;
    }
    const auto outcome = resume ? search.resume(incumbent.value, until)
                                : search.search(searched.all.data(), searched.baseSums.data(),
                                                incumbent.value, false, until);
    if (search.found()) incumbent = {inProblem(search.bestSet()), search.bestValue()};
    return outcome;
  };

  // 4. Under a time limit, in phases.
  SearchEnd end;
  if (limit > 0 && options.localSearchRounds < 0) {
    end = searchInPhases(problem, options.localSearchSeed, limit, watch, incumbent,
                         runBranchAndBound, improved);
  } else {
    end.outcome = runBranchAndBound(watch, false);
  }

  // 5. How it ended, and the bound.
  // A search cut short by the share kept for the eigenvalue bound ended, in
  // effect, at the time limit.
  result.status = end.outcome.complete   ? RunStatus::kOptimal
                  : watch.fired(nodes()) ? watch.status()
                                         : RunStatus::kTimeLimit;
  searching = false;
  result.bound = incumbent.value;
  result.spectralBound = end.spectral;
  if (!end.outcome.complete) {
    result.bound = std::max(incumbent.value,
                            std::min({end.outcome.bound, end.spectral.value_or(end.outcome.bound),
                                      sumBound, reporter.bound()}));
  }

  // 6. The canonical one among the optimal sets.
  if (result.status == RunStatus::kOptimal && options.canonicalTies) {
    incumbent.set = canonicalSet(problem, whole->weightings, whole->search, watch, incumbent.set,
                                 incumbent.value);
  }

  result.vertices = originalSet(problem, incumbent.set);
  result.value = incumbent.value;
  result.nodes = nodes() + (searchReduced ? whole->search.nodes() : 0);
  result.seconds = watch.seconds();
  reporter.end(result);
  return result;
}

}  // namespace robust_mis
