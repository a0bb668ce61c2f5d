#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "exact/local_search_state.h"
#include "exact/robust_problem.h"

namespace robust_mis {

// What the search tells after each iteration.
struct TabuIteration {
  std::int64_t iteration = 0;    // numbered from 0
  std::int64_t movesScored = 0;  // the candidate moves this iteration scored
  bool improved = false;         // the best has just become strictly better
  // The search's state, whose bestMembers() is the best set met so far (a
  // pass over every vertex: ask only when needed), and the best's score.
  const LocalSearchState* state = nullptr;
  SetScore bestScore;
};

struct TabuSearchOptions {
  // Iterations to run at most.
  std::int64_t iterations = 0;
  // Seed of the search's own SplitMix64 stream (randomDraw is not touched).
  std::uint64_t seed = 1;
  // When positive, the search also ends once the iterations since the best
  // last improved exceed both `patience` and half of the iterations done.
  std::int64_t patience = 0;
  // Checked every 256 iterations; the search returns its best when it says
  // yes.
  std::function<bool()> shouldStop;
  // A vertex that leaves may not come back for tenure to 2 * tenure - 1
  // iterations (at least 1).
  std::int64_t tenure = 7;
  // The iterations without a better set than the last perturbation's best
  // after which the search perturbs its set.
  std::int64_t stallIterations = 4000;
  // The candidates a move is chosen among (see robustTabuSearch): a window of
  // `window` consecutive vertices, and `samples` one-tight vertices and
  // members drawn at random. They bound an iteration's work whatever the
  // size of the graph.
  std::int32_t window = 16;
  std::int32_t samples = 8;
  // When set, called after every iteration (its perturbation included); the
  // search returns its best at once when it says yes. It only watches
  // otherwise: the search is the same with or without it.
  std::function<bool(const TabuIteration&)> afterIteration;
};

// Tabu search for the max-min objective on a RobustProblem, for the long
// improvement phase of a time-limited exact solve: on large instances it
// climbs out of the local optima where the iterated local search stays.
//
// Sets are compared by their robust value (with the problem's fixed vertices),
// ties by the total of all scenario sums. From `start` (an independent set of
// kept vertices), each iteration makes the best move, even a worsening one,
// among the candidates:
//   - add an outside vertex without set neighbours;
//   - swap in an outside vertex with exactly one set neighbour, which leaves;
//   - drop a set vertex.
// The candidates are, in this order: the free vertices (all when there are at
// most `window`, else `window` drawn at random, with repeats); the next
// `window` vertices of a cursor that walks around the vertex numbers from a
// random one (each a drop, add or swap as it can be); `samples` one-tight
// vertices and `samples` members drawn at random; and the outside vertices
// next to those the last move changed that can be added or swapped in. Equal
// moves are chosen among uniformly at random (a repeated candidate counts
// again). A vertex that leaves may
// not come back for `tenure` to 2 * `tenure` - 1 iterations (7 to 13 by
// default), unless that makes a new best. After `stallIterations` (4000)
// iterations without a better set than the last perturbation's best, up to
// three random outside vertices are forced in, their set neighbours out.
// An iteration costs O((window + samples + d) k) for the degrees d of the
// vertices the moves change, whatever the number of vertices.
// Returns the best set met, as kept vertex numbers, ascending. The same
// problem, start and options give the same result.
std::vector<std::int32_t> robustTabuSearch(const RobustProblem& problem,
                                           const std::vector<std::int32_t>& start,
                                           const TabuSearchOptions& options);

}  // namespace robust_mis
