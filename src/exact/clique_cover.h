#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/ranked_problem.h"
#include "exact/weightings.h"

namespace robust_mis {

// The clique-cover bound of the branch and bound, over candidate sets given as
// bit rows of ranks.
//
// Under a weighting j (see Weightings) with divisor D, cliques C_i of the
// graph with capacities d_i >= 0 cover a candidate set when every candidate's
// positive weight is at most the sum of the capacities of the cliques holding
// it. An independent set meets each clique at most once, so its weight is at
// most the sum of the capacities, and its robust value at most
// floor((node's sum under j + that sum) / D).
//
// A cover is grown greedily, one clique at a time among the candidates still
// to cover (positive residual weight): from the lowest rank, each next member
// the lowest rank adjacent to all members so far. Its capacity is the
// smallest residual among its members (or what is left of the budget), taken
// off each member's residual. Deterministic; the object keeps the last cover
// for the absorption step (see ConflictAbsorber).
class CliqueCover {
 public:
  CliqueCover(const RankedProblem& ranked, const Weightings& weightings);

  // The weighting to cover under: the one whose node sum plus 0.3 times the
  // candidates' positive weights (roughly what a cover costs), divided by its
  // divisor, is smallest; the first on ties.
  std::size_t cheapestWeighting(const std::uint64_t* row, const std::int64_t* sums);

  // Covers the candidates `row` under weighting j with total capacity up to
  // `budget` and returns the capacity used: cliques are added until every
  // candidate is covered or the budget is spent. A negative budget covers
  // nothing; the largest int64 covers everything. Afterwards uncovered()
  // holds the candidates still to cover (the positive residuals) and
  // residual(r) each candidate's residual; with keepCliques the cliques stay
  // for cliqueCount(), membersBegin() and capacity().
  std::int64_t cover(const std::uint64_t* row, std::size_t j, std::int64_t budget,
                     bool keepCliques);

  // The smallest, over the weightings, of the bound of a complete cover of
  // `row`, for a node with weighting sums `sums`.
  std::int64_t fullBound(const std::uint64_t* row, const std::int64_t* sums);

  std::uint64_t* uncovered() { return uncovered_.data(); }
  std::int64_t& residual(std::int32_t rank) { return residual_[static_cast<std::size_t>(rank)]; }
  std::int64_t residual(std::int32_t rank) const {
    return residual_[static_cast<std::size_t>(rank)];
  }
  // The kept cliques: members of clique c at memberList()[memberStart()[c] ..
  // memberStart()[c + 1]).
  std::size_t cliqueCount() const { return cliques_; }
  const std::size_t* memberStart() const { return memberStart_.data(); }
  const std::int32_t* memberList() const { return memberList_.data(); }
  std::int64_t* capacity() { return capacity_.data(); }
  const std::int64_t* capacity() const { return capacity_.data(); }

 private:
  const RankedProblem& ranked_;
  const Weightings& weightings_;
  std::vector<std::uint64_t> uncovered_;
  std::vector<std::uint64_t> clique_;
  std::vector<std::int64_t> residual_;
  std::vector<std::int32_t> members_;
  std::vector<std::int64_t> totals_;
  std::size_t cliques_ = 0;
  std::vector<std::int64_t> capacity_;
  std::vector<std::size_t> memberStart_;
  std::vector<std::int32_t> memberList_;
};

}  // namespace robust_mis
