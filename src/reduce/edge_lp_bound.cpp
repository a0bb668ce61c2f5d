#include "reduce/edge_lp_bound.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace robust_mis {

namespace {
constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max() / 4;
}  // namespace

void EdgeLpBound::addArc(std::int32_t from, std::int32_t to, std::int64_t capacity) {
  from_.push_back(from);
  arcs_.push_back({to, capacity});
  from_.push_back(to);
  arcs_.push_back({from, 0});
}

bool EdgeLpBound::levelGraph(std::int32_t source, std::int32_t sink) {
  std::fill(level_.begin(), level_.end(), -1);
  queue_.assign(1, source);
  level_[static_cast<std::size_t>(source)] = 0;
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    const std::int32_t node = queue_[head];
    for (std::int32_t i = arcStart_[static_cast<std::size_t>(node)];
         i < arcStart_[static_cast<std::size_t>(node) + 1]; ++i) {
      const Arc& arc = arcs_[static_cast<std::size_t>(arcOrder_[static_cast<std::size_t>(i)])];
      if (arc.capacity > 0 && level_[static_cast<std::size_t>(arc.to)] < 0) {
        level_[static_cast<std::size_t>(arc.to)] = level_[static_cast<std::size_t>(node)] + 1;
        queue_.push_back(arc.to);
      }
    }
  }
  return level_[static_cast<std::size_t>(sink)] >= 0;
}

std::int64_t EdgeLpBound::push(std::int32_t node, std::int32_t sink, std::int64_t limit) {
  if (node == sink) return limit;
  const auto at = static_cast<std::size_t>(node);
  std::int64_t total = 0;
  for (std::int32_t& i = next_[at]; i < arcStart_[at + 1]; ++i) {
    const auto a = static_cast<std::size_t>(arcOrder_[static_cast<std::size_t>(i)]);
    Arc& arc = arcs_[a];
    if (arc.capacity <= 0 || level_[static_cast<std::size_t>(arc.to)] != level_[at] + 1) continue;
    const std::int64_t pushed = push(arc.to, sink, std::min(limit - total, arc.capacity));
    if (pushed > 0) {
      arc.capacity -= pushed;
      arcs_[a ^ 1U].capacity += pushed;
      total += pushed;
      if (total == limit) return total;
    }
  }
  // Nothing more gets through this node in this phase.
  level_[at] = -1;
  return total;
}

std::int64_t EdgeLpBound::twiceBound(const ReducibleGraph& graph,
                                     const std::vector<std::int32_t>& vertices,
                                     const std::vector<std::int64_t>& y) {
  if (index_.size() < static_cast<std::size_t>(graph.size())) {
    index_.assign(static_cast<std::size_t>(graph.size()), -1);
  }
  // Nodes: 0 the source, 1 the sink, 2 + 2i and 3 + 2i the copies of the
  // i-th vertex of positive weight.
  std::int64_t total = 0;
  std::int32_t count = 0;
  order_.clear();
  for (const std::int32_t v : vertices) {
    const std::int64_t weight = y[static_cast<std::size_t>(v)];
    if (weight <= 0) continue;
    index_[static_cast<std::size_t>(v)] = count++;
    order_.push_back(v);
    total += weight;
  }
  arcs_.clear();
  from_.clear();
  for (const std::int32_t v : vertices) {
    const std::int32_t i = index_[static_cast<std::size_t>(v)];
    if (i < 0) continue;
    const std::int64_t weight = y[static_cast<std::size_t>(v)];
    addArc(0, 2 + 2 * i, weight);
    addArc(3 + 2 * i, 1, weight);
    for (const std::int32_t u : graph.listOf(v)) {
      if (!graph.present(u)) continue;
      const std::int32_t j = index_[static_cast<std::size_t>(u)];
      if (j >= 0) addArc(2 + 2 * i, 3 + 2 * j, kUnlimited);
    }
  }
  for (const std::int32_t v : vertices) index_[static_cast<std::size_t>(v)] = -1;

  // The arcs grouped by tail (counting sort), so each node walks its own.
  const std::int32_t nodes = 2 + 2 * count;
  arcStart_.assign(static_cast<std::size_t>(nodes) + 1, 0);
  for (const std::int32_t tail : from_) ++arcStart_[static_cast<std::size_t>(tail) + 1];
  for (std::size_t n = 0; n < static_cast<std::size_t>(nodes); ++n) {
    arcStart_[n + 1] += arcStart_[n];
  }
  arcOrder_.resize(arcs_.size());
  next_.assign(arcStart_.begin(), arcStart_.end() - 1);
  for (std::size_t a = 0; a < arcs_.size(); ++a) {
    arcOrder_[static_cast<std::size_t>(next_[static_cast<std::size_t>(from_[a])]++)] =
        static_cast<std::int32_t>(a);
  }
  level_.resize(static_cast<std::size_t>(nodes));

  // A greedy flow first: each left copy sends what it can straight on to the
  // right copies, which takes most of the flow on a sparse graph.
  std::int64_t flow = 0;
  for (std::int32_t i = arcStart_[0]; i < arcStart_[1]; ++i) {
    const auto a = static_cast<std::size_t>(arcOrder_[static_cast<std::size_t>(i)]);
    Arc& in = arcs_[a];
    const auto left = static_cast<std::size_t>(in.to);
    for (std::int32_t j = arcStart_[left]; j < arcStart_[left + 1] && in.capacity > 0; ++j) {
      const auto b = static_cast<std::size_t>(arcOrder_[static_cast<std::size_t>(j)]);
      Arc& across = arcs_[b];
      if (across.capacity <= 0 || across.to < 2) continue;
      // The right copy's one arc is to the sink.
      const auto right = static_cast<std::size_t>(across.to);
      for (std::int32_t l = arcStart_[right]; l < arcStart_[right + 1]; ++l) {
        const auto c = static_cast<std::size_t>(arcOrder_[static_cast<std::size_t>(l)]);
        Arc& out = arcs_[c];
        if (out.to != 1 || out.capacity <= 0) continue;
        const std::int64_t amount = std::min(in.capacity, out.capacity);
        in.capacity -= amount;
        arcs_[a ^ 1U].capacity += amount;
        across.capacity -= amount;
        arcs_[b ^ 1U].capacity += amount;
        out.capacity -= amount;
        arcs_[c ^ 1U].capacity += amount;
        flow += amount;
      }
    }
  }
  while (levelGraph(0, 1)) {
    next_.assign(arcStart_.begin(), arcStart_.end() - 1);
    while (const std::int64_t pushed = push(0, 1, kUnlimited)) flow += pushed;
  }
  return 2 * total - flow;
}

void EdgeLpBound::integralPart(std::vector<std::int32_t>& ones,
                               std::vector<std::int32_t>& zeros) const {
  ones.clear();
  zeros.clear();
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const bool left = level_[2 + 2 * i] >= 0;
    const bool right = level_[3 + 2 * i] >= 0;
    if (left && !right) ones.push_back(order_[i]);
    if (!left && right) zeros.push_back(order_[i]);
  }
}

}  // namespace robust_mis
