#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "exact/robust_problem.h"
#include "exact/stop_watch.h"
#include "exact/weightings.h"

namespace robust_mis {

// Depth-first branch and bound for the max-min objective over the independent
// subsets of a candidate set, on bit rows.
//
// Bound. Under a weighting j (see Weightings) with divisor D, cliques C_i of
// the graph with capacities d_i >= 0 cover a candidate set when every
// candidate's positive weight is at most the sum of the capacities of the
// cliques holding it. An independent set meets each clique at most once, so
// its weight is at most the sum of the capacities, and its robust value at
// most floor((node's sum under j + that sum) / D).
//
// Node (expand):
//   1. Candidates without a candidate neighbour and without a negative weight
//      join the set at once: some best extension holds them all.
//   2. The weighting: the one whose node sum plus 0.3 times the candidates'
//      positive weights (roughly what a cover costs) is smallest.
//   3. Cover within the budget that keeps the bound at the incumbent's value:
//      grow a clique greedily from the first candidate still to cover, in the
//      search's numbering, give it the smallest residual weight among its
//      members as capacity and take that off each member's residual; repeat
//      until every candidate is covered or the budget is spent.
//   4. Optionally (absorbConflicts), each candidate left with residual weight
//      r may still be absorbed: taking it, unit propagation over the cliques
//      of capacity at least r (a clique with one member left that is not a
//      neighbour of a taken vertex forces that member) may empty a clique.
//      Then that candidate and the cliques of the chain cannot all contribute,
//      and r is sliced off each of their capacities: the bound stays.
//   5. The candidates still left are the branching list: no better set lies
//      among the others alone, so every better set holds a listed vertex. The
//      list is ordered by residual, smallest first; the bound of a prefix of
//      it adds the residuals of its vertices.
//   6. Branch on the listed vertices from the last, each with the candidates
//      before it that are not its neighbours; once the bound of the remaining
//      prefix cannot beat the incumbent, the node is done.
//
// Numbering: fewest neighbours first, then heaviest over all scenarios. The
// cliques grow from the first vertices, so vertices with many neighbours tend
// to be listed, and branching on them leaves few candidates.
class RobustBranchAndBound {
 public:
  RobustBranchAndBound(const RobustProblem& problem, const Weightings& weightings,
                       bool absorbConflicts);

  struct Outcome {
    bool complete = true;
    // When not complete: no set of the searched part has a larger value.
    std::int64_t bound = std::numeric_limits<std::int64_t>::min();
  };

  // Searches the sets base + T, T an independent subset of `candidates` (a
  // bit row over the kept vertices), for one whose robust value exceeds
  // `floor`; `baseSums` are the base's sums under the weightings (the first
  // scenarioCount of them its scenario sums). Each better set found raises the
  // floor; the last is bestSet() (the members of T). With stopAtFirst the
  // search ends at the first. Checks the watch every 1024 nodes; when it has
  // fired, the outcome's bound covers every part left unexplored.
  Outcome search(const std::uint64_t* candidates, const std::int64_t* baseSums, std::int64_t floor,
                 bool stopAtFirst, StopWatch& watch);
  // Goes on with the last search where the watch cut it short, as if it had
  // not been stopped, now for sets whose value exceeds `floor` and the best
  // found so far; bestSet() and found() then concern what it finds from now
  // on. Complete at once when the last search was not cut short.
  Outcome resume(std::int64_t floor, StopWatch& watch);

  std::int64_t bestValue() const { return best_; }
  bool found() const { return found_; }
  const std::vector<std::int32_t>& bestSet() const { return bestSet_; }
  // Nodes over all searches so far.
  std::uint64_t nodes() const { return nodes_; }

 private:
  struct Frame {
    std::size_t chosen = 0;  // the node's set is chosen_[0 .. chosen)
    std::size_t offset = 0;  // of the branching list in order_ and prefix_
    std::int32_t count = 0;
    std::int32_t pos = 0;
  };
  // Per clique, valid in one propagation only when stamped with its epoch.
  struct CliqueMark {
    std::uint64_t stamp = 0;
    std::int32_t live = 0;
    char state = 0;
  };
  static constexpr char kOpen = 0;
  static constexpr char kOutOfPlay = 1;
  static constexpr char kChained = 2;
  static constexpr std::size_t kNoClique = ~std::size_t{0};

  void buildNumbering();
  // The loop of search and resume, from the node at `depth`.
  Outcome explore(std::size_t depth, bool stopAtFirst, StopWatch& watch);
  // Notes where a search was cut short, for resume.
  void pause(std::size_t depth, bool expanded, bool stopAtFirst);
  std::uint64_t* candidateRow(std::size_t depth) { return candidates_.data() + depth * words_; }
  std::int64_t* sumRow(std::size_t depth) { return sums_.data() + depth * w_; }
  void ensureDepth(std::size_t depth);
  // The node's set at `depth` as a candidate incumbent.
  void record(std::size_t depth);
  // Steps 1 to 5 for the node at `depth`.
  void expand(std::size_t depth);
  void takeIsolated(std::size_t depth);
  std::size_t chooseWeighting(const std::uint64_t* row, const std::int64_t* sums);
  // Step 3 under weighting j for the candidates `row` with node sum `sum`:
  // leaves the residuals in residual_, the candidates still to cover in
  // `alive`, with keepCliques the cliques (members by memberStart_ and
  // memberList_, capacities in cliqueCapacity_),
  // and returns the capacity used. A negative budget covers nothing; with
  // `budget` at its largest value the cover is complete.
  std::int64_t coverWithin(const std::uint64_t* row, std::size_t j, std::int64_t budget,
                           std::uint64_t* alive, bool keepCliques);
  void indexCliques(const std::uint64_t* row);
  bool absorb(std::int32_t b, const std::uint64_t* row);
  // The bound when the search is cut short with nodes open down to `depth`:
  // the open parts are collected with their complete bounds and refined best
  // first (a part of the largest bound is replaced by its branches) within a
  // budget (in time too when `timed`); the bound is the largest left, or a
  // settled set's value. Deterministic unless the time budget ends it.
  Outcome interrupted(std::size_t depth, bool deepestExpanded, bool timed);
  void addOpen(const std::uint64_t* row, const std::int64_t* sums);
  // Adds the branches of a part whose branching list is `listed`; false when
  // the deadline cut it short (some branches may have been added).
  bool addBranches(const std::uint64_t* row, const std::int64_t* sums, const std::int32_t* listed,
                   std::size_t count, StopWatch::Clock::time_point deadline);
  // The smallest, over the weightings, of the complete cover bound.
  std::int64_t fullBound(const std::uint64_t* row, const std::int64_t* sums);

  const RobustProblem& problem_;
  const Weightings& weightings_;
  const std::size_t words_;
  const std::size_t w_;
  const std::size_t k_;
  const bool absorbConflicts_;

  // The search's numbering of the kept vertices, with bit rows and weights
  // (weights_[rank * weightings + j]) in it; harmless_: no negative weight.
  std::vector<std::int32_t> vertexAt_;
  std::vector<std::int32_t> rankOf_;
  std::vector<std::uint64_t> adjacency_;
  std::vector<std::int64_t> weights_;
  // The same weights by weighting: columns_[j * n + rank].
  std::vector<std::int64_t> columns_;
  std::vector<char> harmless_;

  // The path: per depth a frame, a candidate row and the weighting sums; the
  // branching lists and their prefix bounds of all open nodes, stacked.
  std::vector<Frame> frames_;
  std::vector<std::int32_t> chosen_;
  std::vector<std::uint64_t> candidates_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int32_t> order_;
  std::vector<std::int64_t> prefix_;

  // Scratch of one node: residual weights (by rank), the cover's cliques and
  // the propagation's bookkeeping.
  std::vector<std::uint64_t> scratch_;
  std::vector<std::int64_t> residual_;
  std::vector<std::int32_t> members_;
  std::vector<std::int64_t> totals_;
  std::vector<std::int64_t> cliqueCapacity_;
  std::size_t cliques_ = 0;
  std::vector<std::size_t> memberStart_;
  std::vector<std::int32_t> memberList_;
  std::vector<std::size_t> cliqueOf_;
  std::vector<std::size_t> cliqueOfStart_;
  std::vector<std::size_t> cliqueOfEnd_;
  std::vector<CliqueMark> cliqueMarks_;
  std::vector<std::uint64_t> vertexMark_;
  std::vector<std::size_t> queue_;
  std::vector<std::size_t> chain_;
  std::uint64_t epoch_ = 0;

  // The open parts when a search is cut short: bounds, rows, sums, and a
  // max-heap of their slots.
  std::vector<std::int64_t> openBound_;
  std::vector<std::uint64_t> openRows_;
  std::vector<std::int64_t> openSums_;
  std::vector<std::size_t> openHeap_;
  std::uint64_t refinements_ = 0;
  double secondsSearched_ = 0;

  // Where the last search was cut short, when it was: the node at that depth
  // and whether it was expanded.
  bool paused_ = false;
  std::size_t pausedDepth_ = 0;
  bool pausedExpanded_ = false;
  bool pausedStopAtFirst_ = false;

  std::int64_t best_ = 0;
  bool found_ = false;
  std::vector<std::int32_t> bestSet_;
  std::uint64_t nodes_ = 0;
};

}  // namespace robust_mis
