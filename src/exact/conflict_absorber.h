#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/clique_cover.h"
#include "exact/ranked_problem.h"

namespace robust_mis {

// The absorption step of a branch-and-bound node: candidates that a cover
// within the budget left uncovered may still be paid for by the cliques
// already in it, when taking them cannot go together with what those cliques
// claim.
//
// Take an uncovered candidate b with residual r: its cliques hold, and its
// neighbours among the candidates are out. Unit propagation over the cliques
// of capacity at least r that do not hold a taken vertex: a clique with one
// member left forces that member in, which puts its neighbours out in turn.
// When a clique loses its last member, b and the cliques of the chain (those
// that forced a member, and the emptied one) cannot all contribute their
// capacity to one independent set: slicing r off each of their capacities
// pays for b, and the bound stays. b is absorbed: its residual becomes 0.
class ConflictAbsorber {
 public:
  explicit ConflictAbsorber(const RankedProblem& ranked);

  // Tries every candidate of cover.uncovered() in increasing rank, with the
  // capacities as the absorptions before it left them; absorbed candidates
  // leave cover.uncovered(). `row` holds the candidates of the cover, which
  // must have kept its cliques.
  void absorbUncovered(const std::uint64_t* row, CliqueCover& cover);

 private:
  static constexpr std::size_t kNoClique = ~std::size_t{0};

  // The cliques of each candidate: cliqueOf_[cliqueOfStart_[r] ..
  // cliqueOfEnd_[r]).
  void indexCliques(const std::uint64_t* row, const CliqueCover& cover);
  bool absorb(std::int32_t b, CliqueCover& cover);

  const RankedProblem& ranked_;
  std::vector<std::size_t> cliqueOf_;
  std::vector<std::size_t> cliqueOfStart_;
  std::vector<std::size_t> cliqueOfEnd_;
  // The candidates in at least one clique, `words` words.
  std::vector<std::uint64_t> inCliques_;
  // The propagation's bookkeeping, per clique: its members neither out nor
  // taken (read only while it is open), and whether it is open (it can pay
  // for the residual, holds no taken member and has not forced one in). A
  // clique's entries count only when stamped with the propagation's epoch,
  // so that a propagation sets up only the cliques it meets: on large sparse
  // graphs a cover has hundreds of cliques and a propagation meets a few.
  std::vector<std::int32_t> live_;
  std::vector<char> open_;
  std::vector<std::uint64_t> stamp_;
  std::uint64_t epoch_ = 0;
  // Per candidate in a clique, the largest capacity of its cliques: no
  // absorption raises a capacity.
  std::vector<std::int64_t> largestCapacity_;
  // The candidates taken or out in the current propagation, `words` words.
  std::vector<std::uint64_t> marked_;
  std::vector<std::size_t> queue_;
  std::vector<std::size_t> chain_;
};

}  // namespace robust_mis
