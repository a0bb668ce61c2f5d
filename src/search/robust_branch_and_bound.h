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
// At each node the candidates are covered greedily by cliques of the graph:
// a clique is grown from the first free candidate in the node's numbering,
// adding every later candidate adjacent to all of the clique. An independent
// set takes at most one vertex of a clique, so under weighting j the clique
// adds at most its largest positive weight; the bound of a prefix of the
// cover order is the smallest over the weightings of
//   floor((node's sum under j + sum of those clique maxima) / divisor of j).
// Vertices are branched on from the end of the cover order; once the bound of
// the remaining prefix cannot beat the incumbent, the node is done.
//
// Numberings: with the memory to spare (at most 64 MiB), each weighting has
// its own numbering of the vertices, heaviest under it first, with its own
// bit rows. A child node is covered in the numbering of the weighting that
// gave its parent's bound at the child's position, so that its cliques gather
// the vertices that are heavy under the weighting that is binding there.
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
  struct Numbering {
    std::vector<std::int32_t> vertexAt;  // rank -> kept vertex
    std::vector<std::int32_t> rankOf;    // kept vertex -> rank
    std::vector<std::uint64_t> adjacency;
    std::vector<std::int64_t> weights;  // [rank * weightings + j]
  };
  struct Frame {
    std::size_t offset = 0;
    std::int32_t count = 0;
    std::int32_t pos = 0;
    std::int32_t numbering = 0;
  };

  void buildNumberings();
  std::uint64_t* candidateRow(std::size_t depth) { return candidates_.data() + depth * words_; }
  std::int64_t* sumRow(std::size_t depth) { return sums_.data() + depth * w_; }
  void ensureDepth(std::size_t depth);
  void record(std::size_t depth);
  // Writes the kept vertices of `row` (numbering `from`) into `out` in
  // numbering `to`; returns false when the row is empty.
  bool translate(const std::uint64_t* row, std::int32_t from, std::int32_t to, std::uint64_t* out);
  void cover(std::size_t depth);
  Outcome interrupted(std::size_t depth) const;

  const RobustProblem& problem_;
  const Weightings& weightings_;
  StopWatch& watch_;
  std::size_t words_;
  std::size_t w_;
  std::size_t k_;
  std::vector<Numbering> numberings_;
  // The numbering used for a node whose binding weighting is j.
  std::vector<std::int32_t> numberingOf_;
  std::int32_t rootNumbering_ = 0;
  std::vector<Frame> frames_;
  std::vector<std::int32_t> path_;
  std::vector<std::uint64_t> candidates_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int32_t> order_;
  std::vector<std::int64_t> prefix_;
  std::vector<std::int32_t> binding_;
  std::vector<std::uint64_t> scratch_;
  std::vector<std::int64_t> closed_;
  std::vector<std::int64_t> cliqueMax_;
  std::int64_t best_ = 0;
  bool found_ = false;
  std::vector<std::int32_t> bestSet_;
  std::uint64_t nodes_ = 0;
};

}  // namespace robust_mis
