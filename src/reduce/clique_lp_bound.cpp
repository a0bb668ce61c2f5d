#include "reduce/clique_lp_bound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace robust_mis {

namespace {

// The amounts are evaluated on a grid of 2^-kMostFixedPointBits weight
// units at finest: fine enough that rounding them down costs a fraction of a
// unit in all, coarse enough for 64-bit sums on the weights met in practice.
constexpr int kMostFixedPointBits = 20;
// Steps of the primal-dual method: their product times the operator norm
// squared must stay below 1; the primal weight (the ratio of the dual step
// to the primal one) was tuned on grids with diagonals and geometric graphs.
constexpr double kStepShare = 0.9;
constexpr double kPrimalWeight = 0.3;

}  // namespace

bool CliqueLpBound::coverEdges(const std::vector<double>& weight) {
  const std::size_t n = offsets_.size() - 1;
  covered_.assign(targets_.size(), 0);
  cliqueStart_.assign(1, 0);
  members_.clear();
  const auto markCovered = [this](std::int32_t a, std::int32_t b) {
    const auto begin =
        targets_.begin() + static_cast<std::ptrdiff_t>(offsets_[static_cast<std::size_t>(a)]);
    const auto end =
        targets_.begin() + static_cast<std::ptrdiff_t>(offsets_[static_cast<std::size_t>(a) + 1]);
    const auto at = std::lower_bound(begin, end, b);
    covered_[static_cast<std::size_t>(at - targets_.begin())] = 1;
  };
  // Keeps the members of the sorted candidates_ that are neighbours of v.
  const auto keepNeighboursOf = [this](std::int32_t v) {
    next_.clear();
    std::set_intersection(
        candidates_.begin(), candidates_.end(),
        targets_.begin() + static_cast<std::ptrdiff_t>(offsets_[static_cast<std::size_t>(v)]),
        targets_.begin() + static_cast<std::ptrdiff_t>(offsets_[static_cast<std::size_t>(v) + 1]),
        std::back_inserter(next_));
    candidates_.swap(next_);
  };
  for (std::size_t a = 0; a < n; ++a) {
    if ((a & 4095U) == 4095U && stopping()) return false;
    for (std::size_t p = offsets_[a]; p < offsets_[a + 1]; ++p) {
      const std::int32_t b = targets_[p];
      if (static_cast<std::size_t>(b) < a || covered_[p] != 0) continue;
      // Grow a clique from the edge ab, heaviest common neighbour first.
      const std::size_t first = members_.size();
      members_.push_back(static_cast<std::int32_t>(a));
      members_.push_back(b);
      candidates_.assign(targets_.begin() + static_cast<std::ptrdiff_t>(offsets_[a]),
                         targets_.begin() + static_cast<std::ptrdiff_t>(offsets_[a + 1]));
      keepNeighboursOf(b);
      while (!candidates_.empty()) {
        const auto heaviest = std::max_element(
            candidates_.begin(), candidates_.end(), [&weight](std::int32_t x, std::int32_t y) {
              return weight[static_cast<std::size_t>(x)] < weight[static_cast<std::size_t>(y)];
            });
        const std::int32_t picked = *heaviest;
        members_.push_back(picked);
        keepNeighboursOf(picked);
      }
      for (std::size_t i = first; i < members_.size(); ++i) {
        for (std::size_t j = first; j < members_.size(); ++j) {
          if (i != j) markCovered(members_[i], members_[j]);
        }
      }
      cliqueStart_.push_back(members_.size());
    }
  }
  return true;
}

std::int64_t CliqueLpBound::exactBound(const std::vector<double>& c,
                                       const std::vector<std::int64_t>& w, std::int64_t total,
                                       std::int32_t mostCliques) const {
  const std::size_t n = w.size();
  const std::size_t cliques = cliqueStart_.size() - 1;
  // Each vertex is covered at most by its weight over its cliques' amounts
  // once they are capped (below), so every sum stays under
  // (most cliques of a vertex + 1) * total * 2^bits.
  const std::int64_t most = std::int64_t{mostCliques} + 1;
  const std::int64_t room = std::numeric_limits<std::int64_t>::max() / 4;
  if (total > room / most) return total;
  int bits = 0;
  while (bits < kMostFixedPointBits && total * most <= (room >> (bits + 1))) ++bits;
  const double unit = std::ldexp(1.0, bits);

  std::vector<std::int64_t> cover(n, 0);
  std::int64_t sum = 0;
  for (std::size_t q = 0; q < cliques; ++q) {
    // More than the heaviest member pays for nothing.
    std::int64_t heaviest = 0;
    for (std::size_t i = cliqueStart_[q]; i < cliqueStart_[q + 1]; ++i) {
      heaviest = std::max(heaviest, w[static_cast<std::size_t>(members_[i])]);
    }
    const double amount = std::min(c[q], static_cast<double>(heaviest)) * unit;
    const auto fixed = amount > 0 ? static_cast<std::int64_t>(std::floor(amount)) : 0;
    sum += fixed;
    for (std::size_t i = cliqueStart_[q]; i < cliqueStart_[q + 1]; ++i) {
      cover[static_cast<std::size_t>(members_[i])] += fixed;
    }
  }
  for (std::size_t v = 0; v < n; ++v) {
    sum += std::max<std::int64_t>(0, (w[v] << bits) - cover[v]);
  }
  return sum >> bits;
}

std::int64_t CliqueLpBound::bound(const ReducibleGraph& graph,
                                  const std::vector<std::int32_t>& vertices,
                                  const std::vector<std::int64_t>& y, std::int32_t rounds) {
  const std::size_t n = vertices.size();
  x_.clear();
  std::vector<std::int64_t> w(n);
  std::int64_t total = 0;
  std::int64_t positive = 0;
  for (std::size_t i = 0; i < n; ++i) {
    w[i] = std::max<std::int64_t>(y[static_cast<std::size_t>(vertices[i])], 0);
    total += w[i];
    if (w[i] > 0) ++positive;
  }
  if (rounds <= 0 || stopping()) return total;
  // Without an edge every vertex of positive weight is in the optimum.
  const auto alone = [&] {
    x_.resize(n);
    for (std::size_t i = 0; i < n; ++i) x_[i] = w[i] > 0 ? 1 : 0;
    return total;
  };
  if (positive == 0) return alone();

  // The local graph, its lists ascending.
  local_.resize(static_cast<std::size_t>(graph.size()), -1);
  for (std::size_t i = 0; i < n; ++i) {
    local_[static_cast<std::size_t>(vertices[i])] = static_cast<std::int32_t>(i);
  }
  offsets_.assign(1, 0);
  targets_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if ((i & 4095U) == 4095U && stopping()) {
      for (const std::int32_t v : vertices) local_[static_cast<std::size_t>(v)] = -1;
      return total;
    }
    const std::size_t begin = targets_.size();
    for (const std::int32_t u : graph.listOf(vertices[i])) {
      if (!graph.present(u)) continue;
      const std::int32_t j = local_[static_cast<std::size_t>(u)];
      if (j >= 0) targets_.push_back(j);
    }
    std::sort(targets_.begin() + static_cast<std::ptrdiff_t>(begin), targets_.end());
    offsets_.push_back(targets_.size());
  }
  for (const std::int32_t v : vertices) local_[static_cast<std::size_t>(v)] = -1;

  // Weights near 1, where the steps were tuned.
  const double scale = static_cast<double>(total) / static_cast<double>(positive);
  std::vector<double> weight(n);
  for (std::size_t i = 0; i < n; ++i) weight[i] = static_cast<double>(w[i]) / scale;
  const bool covered = coverEdges(weight);
  // The lists served the cover only: on millions of vertices they are
  // hundreds of megabytes that the rounds do not need.
  std::vector<std::size_t>().swap(offsets_);
  std::vector<std::int32_t>().swap(targets_);
  std::vector<char>().swap(covered_);
  if (!covered) return total;
  const std::size_t cliques = cliqueStart_.size() - 1;
  if (cliques == 0) return alone();

  // The operator norm is at most sqrt(largest clique * most cliques of a vertex).
  std::vector<std::int32_t> count(n, 0);
  for (const std::int32_t v : members_) ++count[static_cast<std::size_t>(v)];
  std::size_t largest = 0;
  for (std::size_t q = 0; q < cliques; ++q) {
    largest = std::max(largest, cliqueStart_[q + 1] - cliqueStart_[q]);
  }
  const std::int32_t mostCliques = *std::max_element(count.begin(), count.end());
  const double norm = std::sqrt(static_cast<double>(largest) * static_cast<double>(mostCliques));
  const double primalStep = kStepShare / (norm * kPrimalWeight);
  const double dualStep = kStepShare * kPrimalWeight / norm;

  std::vector<double>& x = x_;
  x.assign(n, 0);
  std::vector<double> next(n, 0);
  std::vector<double> c(cliques, 0);
  std::vector<double> cover(n, 0);
  std::vector<double> best;
  double bestValue = std::numeric_limits<double>::infinity();
  for (std::int32_t round = 0; round < rounds; ++round) {
    if (stopping()) break;
    for (std::size_t i = 0; i < n; ++i) {
      next[i] = std::clamp(x[i] + primalStep * (weight[i] - cover[i]), 0.0, 1.0);
    }
    for (std::size_t q = 0; q < cliques; ++q) {
      double load = 0;
      for (std::size_t i = cliqueStart_[q]; i < cliqueStart_[q + 1]; ++i) {
        const auto v = static_cast<std::size_t>(members_[i]);
        load += 2 * next[v] - x[v];
      }
      c[q] = std::max(0.0, c[q] + dualStep * (load - 1));
    }
    x.swap(next);
    std::fill(cover.begin(), cover.end(), 0.0);
    double value = 0;
    for (std::size_t q = 0; q < cliques; ++q) {
      value += c[q];
      for (std::size_t i = cliqueStart_[q]; i < cliqueStart_[q + 1]; ++i) {
        cover[static_cast<std::size_t>(members_[i])] += c[q];
      }
    }
    for (std::size_t i = 0; i < n; ++i) value += std::max(0.0, weight[i] - cover[i]);
    if (value < bestValue) {
      bestValue = value;
      best = c;
    }
  }
  if (best.empty()) return total;
  for (double& amount : best) amount *= scale;
  return std::min(total, exactBound(best, w, total, mostCliques));
}

}  // namespace robust_mis
