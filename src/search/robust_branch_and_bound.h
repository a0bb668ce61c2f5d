#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "search/robust_problem.h"
#include "search/stop_watch.h"
#include "search/weightings.h"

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
// Node. The candidates are taken heaviest under j first. Each joins the
// cliques built so far that it is adjacent to throughout, in their order,
// until their capacities cover its weight; what is left opens a new clique,
// as long as the capacities stay within the budget that keeps the bound at
// the incumbent's value. A candidate that would exceed it joins nothing and
// goes to the branching list instead: no better set lies among the covered
// candidates alone, so every better set holds a vertex of the list. The list
// is then covered on top, in order, which gives the bound of every prefix of
// it. Vertices of the list are branched on from the last, each with the
// candidates before it; once the bound of the remaining prefix cannot beat
// the incumbent, the node is done.
class RobustBranchAndBound {
 public:
  RobustBranchAndBound(const RobustProblem& problem, const Weightings& weightings,
                       StopWatch& watch);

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
  // search ends at the first. Checks the watch every 1024 nodes.
  Outcome search(const std::uint64_t* candidates, const std::int64_t* baseSums, std::int64_t floor,
                 bool stopAtFirst);

  std::int64_t bestValue() const { return best_; }
  bool found() const { return found_; }
  const std::vector<std::int32_t>& bestSet() const { return bestSet_; }
  // Nodes over all searches so far.
  std::uint64_t nodes() const { return nodes_; }

 private:
  struct Frame {
    std::size_t offset = 0;  // of the branching list in order_ and prefix_
    std::int32_t count = 0;
    std::int32_t pos = 0;
    std::int32_t weighting = 0;
  };

  std::uint64_t* candidateRow(std::size_t depth) { return candidates_.data() + depth * words_; }
  std::int64_t* sumRow(std::size_t depth) { return sums_.data() + depth * w_; }
  void ensureDepth(std::size_t depth);
  void record(std::size_t depth);
  // Covers the node's candidates and fills its branching list.
  void cover(std::size_t depth);
  // Puts v into the cliques it can join, opening a clique for what is left
  // when `allowed` (the capacity it may add) permits; returns the capacity
  // added, or -1 when it would exceed `allowed` (then v joins nothing).
  std::int64_t place(std::int32_t v, std::int64_t weight, std::int64_t allowed);
  Outcome interrupted(std::size_t depth) const;

  const RobustProblem& problem_;
  const Weightings& weightings_;
  StopWatch& watch_;
  std::size_t words_;
  std::size_t w_;
  std::size_t k_;
  std::int32_t rootWeighting_ = 0;
  std::vector<Frame> frames_;
  std::vector<std::int32_t> path_;
  std::vector<std::uint64_t> candidates_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int32_t> order_;
  std::vector<std::int64_t> prefix_;
  // The cliques of the current cover: capacities and the common neighbours
  // of their members.
  std::vector<std::int64_t> capacity_;
  std::vector<std::uint64_t> common_;
  std::size_t cliques_ = 0;
  std::vector<std::size_t> joined_;
  std::int64_t best_ = 0;
  bool found_ = false;
  std::vector<std::int32_t> bestSet_;
  std::uint64_t nodes_ = 0;
};

}  // namespace robust_mis
