#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "exact/robust_problem.h"

namespace robust_mis {

struct LocalSearchOptions {
  // Perturbation rounds after the first descent; 0 runs the descent only.
  std::int64_t rounds = 0;
  // Seed of the search's own SplitMix64 stream (randomDraw is not touched).
  std::uint64_t seed = 1;
  // Checked before every round; the search returns its best when it says yes.
  std::function<bool()> shouldStop;
  // The order in which the first descent tries the vertices, cyclically from
  // a random position: a permutation of the problem's vertices (for instance
  // heaviestFirst(problem)), or null for their numbers' order. It must
  // outlive the search.
  const std::vector<std::int32_t>* sweepOrder = nullptr;
};

// Iterated local search for the max-min objective on a RobustProblem.
//
// Sets are compared by their robust value (the smallest scenario sum, with
// the problem's fixed vertices), ties by the total of all scenario sums. From
// the best of the `starts` (independent sets of kept vertices; an empty list
// of starts means the empty set):
//   1. descent: repeatedly apply an improving move until there is none. A move
//      puts in a vertex outside the set that has at most two neighbours in it
//      and takes those neighbours out (an add, a 1-1 swap or a 1-2 swap).
//      Candidates are tried in a cyclic order (options.sweepOrder) from a
//      random start, and the first improving one is taken; a move made
//      queues the vertices around the ones it changed, to be tried again.
//      With more than one scenario a move can also change which scenario
//      binds, so a sweep that made a move is followed by another one, until
//      a sweep makes none;
//   2. each round forces one or two outside vertices (equally likely) into
//      the set, dropping their neighbours, and descends again; a forced
//      vertex is the one with fewest set neighbours among four drawn at
//      random. The descent then tries the vertices around the ones forced
//      in and out only, so a round costs the neighbourhoods it touches, not
//      a pass over the graph; on problems of up to 16384 vertices and on
//      dense ones (average degree at least a sixteenth of the vertices) it
//      goes in cycles over all the vertices instead, from a random one,
//      until a cycle makes no move. The round's result is kept when its
//      robust value is at most 8% below the best value met (threshold accepting), otherwise undone.
// Returns the best set met, as kept vertex numbers, ascending. The same
// problem, starts and options give the same result.
// The problem's vertices by total weight over its scenarios, heaviest first
// (ties: lower number first): the sweep order that makes the first descent
// take heavy vertices first. O(n log n).
std::vector<std::int32_t> heaviestFirst(const RobustProblem& problem);

std::vector<std::int32_t> robustLocalSearch(const RobustProblem& problem,
                                            const std::vector<std::vector<std::int32_t>>& starts,
                                            const LocalSearchOptions& options);

}  // namespace robust_mis
