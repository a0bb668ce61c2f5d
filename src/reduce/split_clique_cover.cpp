/*
 * Bounds the weight of an independent set from above by paying for vertex weights with cliques.
 * Each vertex starts with its weight as residual, and cliques grown greedily from the vertices in
 * order lower the residuals of their members while their amounts add up to the bound. The caller's
 * order therefore affects the result.
 */
#include "reduce/split_clique_cover.h"

#include <algorithm>
#include <cstddef>

namespace robust_mis {

SplitCliqueCover::SplitCliqueCover(std::int32_t size)
    : residual_(static_cast<std::size_t>(size), 0), marks_(static_cast<std::size_t>(size), 0) {}

std::int64_t SplitCliqueCover::bound(const ReducibleGraph& graph,
                                     const std::vector<std::int32_t>& vertices,
                                     const std::vector<std::int64_t>& y) {
  // Only the given vertices are reset; other entries keep values from earlier calls. This is why
  // every present neighbour of a given vertex must be given too.
  for (const std::int32_t v : vertices) {
    residual_[static_cast<std::size_t>(v)] =
        std::max<std::int64_t>(y[static_cast<std::size_t>(v)], 0);
  }
  const auto residual = [this](std::int32_t v) -> std::int64_t& {
    return residual_[static_cast<std::size_t>(v)];
  };
  std::int64_t total = 0;
  cliqueStart_.assign(1, 0);
  members_.clear();
  amounts_.clear();
  for (std::size_t at = 0; at < vertices.size(); ++at) {
    if ((at & 1023U) == 1023U && shouldStop_ && shouldStop_()) {
      // The vertex at this position has not been handled yet, so it is included. Residuals already
      // exclude what earlier cliques paid, so nothing is charged twice.
      for (std::size_t rest = at; rest < vertices.size(); ++rest) {
        total += std::max<std::int64_t>(residual(vertices[rest]), 0);
      }
      return total;
    }
    const std::int32_t v = vertices[at];
    // On a path a-b-c with weights 2, 5, 4, a pays 2 together with b, b pays its remaining 3
    // together with c, and c pays its last 1. The total 6 equals the set {a, c}.
    while (residual(v) > 0) {
      candidates_.clear();
      for (const std::int32_t u : graph.listOf(v)) {
        if (graph.present(u) && residual(u) > 0) candidates_.push_back(u);
      }
      clique_.assign(1, v);
      std::int64_t amount = residual(v);
      while (!candidates_.empty()) {
        const auto heaviest = std::max_element(
            candidates_.begin(), candidates_.end(),
            [&](std::int32_t a, std::int32_t b) { return residual(a) < residual(b); });
        const std::int32_t picked = *heaviest;
        clique_.push_back(picked);
        amount = std::min(amount, residual(picked));
        *heaviest = candidates_.back();
        candidates_.pop_back();
        if (candidates_.empty()) break;
        if (++stamp_ == 0) {
          std::fill(marks_.begin(), marks_.end(), 0);
          stamp_ = 1;
        }
        for (const std::int32_t x : graph.listOf(picked)) {
          if (graph.present(x)) marks_[static_cast<std::size_t>(x)] = stamp_;
        }
        // The candidates were already adjacent to all earlier members, so testing them against the
        // newest one keeps the clique valid.
        std::erase_if(candidates_, [&](std::int32_t x) {
          return marks_[static_cast<std::size_t>(x)] != stamp_;
        });
      }
      for (const std::int32_t u : clique_) residual(u) -= amount;
      total += amount;
      members_.insert(members_.end(), clique_.begin(), clique_.end());
      cliqueStart_.push_back(members_.size());
      amounts_.push_back(amount);
    }
  }
  // The residuals are now 0 or below: -residual is how far a vertex is
  // covered beyond its weight. A clique all of whose members are covered
  // beyond their weight pays the smallest such excess less.
  for (std::size_t c = 0; c < amounts_.size(); ++c) {
    std::int64_t excess = amounts_[c];
    for (std::size_t i = cliqueStart_[c]; i < cliqueStart_[c + 1]; ++i) {
      excess = std::min(excess, -residual(members_[i]));
    }
    if (excess <= 0) continue;
    for (std::size_t i = cliqueStart_[c]; i < cliqueStart_[c + 1]; ++i) {
      residual(members_[i]) += excess;
    }
    total -= excess;
  }
  return total;
}

}  // namespace robust_mis
