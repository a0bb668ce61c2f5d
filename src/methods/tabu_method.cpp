#include "methods/tabu_method.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "exact/kept_numbering.h"
#include "exact/local_search_state.h"
#include "exact/problem_kernel.h"
#include "exact/robust_problem.h"
#include "exact/robust_tabu_search.h"
#include "model/robust_value.h"
#include "model/split_mix64.h"
#include "search/selection.h"

namespace robust_mis {

namespace {

// The set with `count` vertices drawn from `random` forced in.
std::vector<std::int32_t> perturbed(const RobustProblem& problem,
                                    const std::vector<std::int32_t>& set, std::int32_t count,
                                    SplitMix64& random) {
  LocalSearchState state(problem);
  for (const std::int32_t v : set) state.add(v);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto v =
        static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(problem.vertexCount)));
    if (!state.contains(v)) state.forceIn(v);
  }
  return state.members();
}

}  // namespace

MethodResult runTabuMethod(const Graph& graph, const Population& seeds,
                           const TabuMethodOptions& options) {
  MethodRun run(options.limits);
  SplitMix64 random(options.seed);

  // 1. The start. A stop cuts the valuing of the members short after the
  // first one: with many scenarios it is the longest part of the set-up.
  std::vector<std::int32_t> values;
  for (const VertexList& member : seeds) {
    if (!values.empty() && run.stopRequested()) break;
    values.push_back(robustValue(graph, member));
  }
  run.countEvaluations(static_cast<std::int64_t>(values.size()));
  const std::int32_t first = firstBestPosition(values);
  Solution start{{}, robustValue(graph, {})};
  // A member as good as the empty set is the start: the search has more to
  // work on.
  if (first >= 0 && values[static_cast<std::size_t>(first)] >= start.value) {
    start =
        Solution{seeds[static_cast<std::size_t>(first)], values[static_cast<std::size_t>(first)]};
  }
  run.begin(start);
  const std::optional<RobustProblem> built =
      makeProblemKernel(graph, [&run] { return run.stopRequested(); });
  if (!built) return run.finish(0);
  const RobustProblem& problem = *built;
  const KeptNumbering numbering(graph, problem);

  // 2-3. Tabu searches, each from the perturbed best but the first. Handing
  // a better set to the run costs a pass over the graph, so it waits until
  // the iterations since the last one have cost as much (a sixteenth of the
  // vertices), or the search ends: the best found is handed over all the same,
  // with the iteration it was found in.
  const std::int64_t stagnation = options.limits.stagnation;
  const std::int64_t offerGap = std::max<std::int64_t>(1, problem.vertexCount / 16);
  std::int64_t done = 0;
  bool ended = false;
  std::vector<std::int32_t> from = numbering.toKept(start.vertices);
  while (!ended && done < options.iterations && problem.vertexCount > 0) {
    TabuSearchOptions search;
    search.iterations = options.iterations - done;
    search.seed = random.next();
    search.tenure = kTabuMethodTenure;
    search.stallIterations = kTabuMethodStall;
    std::int64_t lastImproved = 0;
    const std::int64_t offset = done;
    // The search's better set not yet handed over: the iteration it was found
    // in, or -1.
    std::int64_t pendingAt = -1;
    std::int64_t lastOffer = done;
    const auto handOver = [&](const LocalSearchState& state) {
      VertexList set = numbering.toOriginal(state.bestMembers());
      const std::int32_t value = robustValue(graph, set);
      run.offer(set, value, pendingAt);
      pendingAt = -1;
      lastOffer = done;
    };
    search.afterIteration = [&](const TabuIteration& step) {
      done = offset + step.iteration + 1;
      run.countEvaluations(step.movesScored);
      if (step.improved) {
        lastImproved = step.iteration;
        if (step.bestScore.value > run.best().value) pendingAt = done;
      }
      // The run's stagnation count must see a better set before it fires.
      const bool stagnates = stagnation > 0 && done - run.bestGeneration() >= stagnation;
      if (pendingAt >= 0 && (done - lastOffer >= offerGap || stagnates)) handOver(*step.state);
      const bool restart =
          options.restartAfter > 0 && step.iteration - lastImproved >= options.restartAfter;
      const bool last = done >= options.iterations;
      if (pendingAt >= 0 && (restart || last)) handOver(*step.state);
      if (run.endsAfter(done)) {
        if (pendingAt >= 0) handOver(*step.state);
        return ended = true;
      }
      return restart;
    };
    const std::int64_t before = done;
    robustTabuSearch(problem, from, search);
    if (done == before) break;
    if (options.onRestart && !ended && done < options.iterations) options.onRestart(done);
    from = perturbed(problem, numbering.toKept(run.best().vertices), kTabuRestartForced, random);
  }
  return run.finish(done);
}

}  // namespace robust_mis
