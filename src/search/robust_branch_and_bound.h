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
// Node.
//   1. Choose the weighting: the one whose node sum plus a share of the
//      candidates' positive weights is smallest (the cover bound is roughly
//      such a share).
//   2. Cover within the budget that keeps the bound at the incumbent's value:
//      grow a clique greedily from the first candidate still to cover, in the
//      search's numbering, give it the smallest
//      residual weight among its members as capacity and take that off each
//      member's residual; repeat until every candidate is covered or the
//      budget is spent.
//   3. The candidates left with residual weight are the branching list: no
//      better set lies among the covered ones alone, so every better set holds
//      a listed vertex. The list is ordered by residual, smallest first; the
//      bound of a prefix of it adds the residuals of its vertices.
//   4. Branch on the listed vertices from the last, each with the candidates
//      before it that are not its neighbours; once the bound of the remaining
//      prefix cannot beat the incumbent, the node is done.
//
// Numbering: fewest neighbours first (see buildNumbering).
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
    std::size_t chosen = 0;  // the node's set: chosen_[0 .. chosen)
    std::size_t offset = 0;  // of the branching list in order_ and prefix_
    std::int32_t count = 0;
    std::int32_t pos = 0;
  };

  void buildNumbering();
  std::uint64_t* candidateRow(std::size_t depth) { return candidates_.data() + depth * words_; }
  std::int64_t* sumRow(std::size_t depth) { return sums_.data() + depth * w_; }
  void ensureDepth(std::size_t depth);
  void record(std::size_t depth);
  // Takes the candidates without candidate neighbours whose weights are all
  // 0 or more: some best extension holds them all.
  void takeIsolated(std::size_t depth);
  // Looks for cliques of the cover that, with listed vertex b taken, cannot
  // all contribute (unit propagation); on success slices the smallest of
  // their capacities and b's residual off them and returns true.
  bool absorbConflict(std::int32_t b, const std::uint64_t* row, std::int64_t minCapacity);
  void indexCliques(const std::uint64_t* row);
  // Step 1 for the node at `depth`: the weightings of the lowest and the
  // second lowest estimate.
  void rankWeightings(std::size_t depth);
  // Steps 2 and 3 under weighting j (plus weighting `also`, unless kNone):
  // writes the branching list and its prefix bounds at `offset` and returns
  // its length.
  std::size_t coverWith(std::size_t depth, std::size_t j, std::size_t also, std::size_t offset);
  static constexpr std::size_t kNone = ~std::size_t{0};
  std::size_t firstChoice_ = 0;
  std::size_t secondChoice_ = 0;
  // Steps 1 to 3 for the node at `depth`.
  void expand(std::size_t depth);
  Outcome interrupted(std::size_t depth) const;

  const RobustProblem& problem_;
  const Weightings& weightings_;
  StopWatch& watch_;
  std::size_t words_;
  std::size_t w_;
  std::size_t k_;
  // The search's numbering of the kept vertices, with bit rows and weights
  // (weights_[rank * weightings + j]) in it.
  std::vector<std::int32_t> vertexAt_;
  std::vector<std::int32_t> rankOf_;
  std::vector<std::uint64_t> adjacency_;
  std::vector<std::int64_t> weights_;
  // By rank: no scenario weight is negative.
  std::vector<char> harmless_;
  bool reduce_ = true;
  bool absorb_ = true;
  // The cliques of the node's cover: members and remaining capacities.
  std::vector<std::uint64_t> cliqueBits_;
  std::vector<std::int64_t> cliqueCapacity_;
  std::size_t cliques_ = 0;
  std::vector<std::size_t> chain_;
  std::vector<std::size_t> queue_;
  static constexpr char kOpen = 0;
  static constexpr char kOutOfPlay = 1;
  static constexpr char kChained = 2;
  static constexpr std::size_t kNoClique = ~std::size_t{0};
  struct CliqueMark {
    std::uint64_t stamp = 0;
    std::int32_t live = 0;
    char state = kOpen;
  };
  std::vector<CliqueMark> cliqueMarks_;
  std::vector<std::size_t> memberStart_;
  std::vector<std::int32_t> memberList_;
  std::vector<std::size_t> cliqueOf_;
  std::vector<std::size_t> cliqueOfStart_;
  std::vector<std::size_t> cliqueOfEnd_;
  std::vector<std::uint64_t> mark_;
  std::uint64_t epoch_ = 0;
  std::vector<Frame> frames_;
  std::vector<std::int32_t> chosen_;
  std::vector<std::uint64_t> candidates_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int32_t> order_;
  std::vector<std::int64_t> prefix_;
  std::vector<std::uint64_t> scratch_;
  std::vector<std::int64_t> residual_;  // by rank
  std::vector<std::int32_t> members_;
  std::vector<std::int64_t> totals_;
  double coverShare_ = 0.3;
  std::int64_t best_ = 0;
  bool found_ = false;
  std::vector<std::int32_t> bestSet_;
  std::uint64_t nodes_ = 0;
};

}  // namespace robust_mis
