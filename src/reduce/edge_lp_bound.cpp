#include "reduce/edge_lp_bound.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace robust_mis {

namespace {
constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max() / 4;
constexpr std::int32_t kSource = 0;
constexpr std::int32_t kSink = 1;
}  // namespace

bool EdgeLpBound::askStop() {
  if (!stopped_ && shouldStop_) stopped_ = shouldStop_();
  return stopped_;
}

bool EdgeLpBound::levelGraph() {
  std::fill(level_.begin(), level_.end(), -1);
  queue_.assign(1, kSource);
  level_[kSource] = 0;
  // The queue in stretches of what it holds (at most 4096 nodes), the stop
  // asked between two once 4096 nodes have passed: no cost per node.
  std::size_t head = 0;
  std::size_t askAt = 4096;
  while (head < queue_.size()) {
    if (head >= askAt) {
      askAt = head + 4096;
      if (askStop()) return false;
    }
    const std::size_t end = std::min(queue_.size(), askAt);
    for (; head < end; ++head) {
      const auto node = static_cast<std::size_t>(queue_[head]);
      // Nodes as far as the sink or farther lie on no shortest path to it.
      if (level_[kSink] >= 0 && level_[node] >= level_[kSink]) return true;
      const std::int32_t next = level_[node] + 1;
      for (std::int32_t a = start_[node]; a < start_[node + 1]; ++a) {
        const auto arc = static_cast<std::size_t>(a);
        const auto to = static_cast<std::size_t>(to_[arc]);
        if (capacity_[arc] > 0 && level_[to] < 0) {
          level_[to] = next;
          queue_.push_back(to_[arc]);
        }
      }
    }
  }
  return level_[kSink] >= 0;
}

std::int64_t EdgeLpBound::push(std::int32_t node, std::int64_t limit) {
  if (node == kSink) return limit;
  const auto at = static_cast<std::size_t>(node);
  std::int64_t total = 0;
  for (std::int32_t& a = next_[at]; a < start_[at + 1]; ++a) {
    const auto arc = static_cast<std::size_t>(a);
    const std::int32_t to = to_[arc];
    if (capacity_[arc] <= 0 || level_[static_cast<std::size_t>(to)] != level_[at] + 1) continue;
    const std::int64_t pushed = push(to, std::min(limit - total, capacity_[arc]));
    if (pushed > 0) {
      capacity_[arc] -= pushed;
      capacity_[static_cast<std::size_t>(reverse_[arc])] += pushed;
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
  return twiceBound(graph, vertices, y, nullptr, nullptr);
}

std::int64_t EdgeLpBound::twiceBound(const ReducibleGraph& graph,
                                     const std::vector<std::int32_t>& vertices,
                                     const std::vector<std::int64_t>& y,
                                     const std::vector<ArcFlow>* start,
                                     std::vector<ArcFlow>* keep) {
  if (index_.size() < static_cast<std::size_t>(graph.size())) {
    index_.assign(static_cast<std::size_t>(graph.size()), -1);
  }
  // Nodes: kSource, kSink, then 2 + 2i and 3 + 2i the left and right copies
  // of the i-th vertex of positive weight.
  std::int64_t total = 0;
  order_.clear();
  for (const std::int32_t v : vertices) {
    const std::int64_t weight = y[static_cast<std::size_t>(v)];
    if (weight <= 0) continue;
    index_[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(order_.size());
    order_.push_back(v);
    total += weight;
  }
  maximum_ = false;
  if (keep != nullptr) keep->clear();
  stopped_ = false;
  // Stopped before the network is whole: no flow, the sum of y+.
  const auto abandon = [&] {
    for (const std::int32_t v : order_) index_[static_cast<std::size_t>(v)] = -1;
    order_.clear();
    return 2 * total;
  };
  // A small network is built in no time: only a large one asks, first and
  // every 4096 vertices of each pass that builds it (at millions of
  // vertices the build takes a good part of a second).
  const bool large = order_.size() >= 4096;
  if (large && askStop()) return abandon();
  const auto count = static_cast<std::int32_t>(order_.size());
  const std::size_t nodes = 2 + 2 * order_.size();
  // The arcs grouped by tail: each copy has its arc to or from the source or
  // the sink and one per neighbour of positive weight.
  start_.assign(nodes + 1, 0);
  start_[kSource + 1] = count;
  start_[kSink + 1] = count;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    if (large && (i & 4095U) == 4095U && askStop()) return abandon();
    std::int32_t degree = 0;
    for (const std::int32_t u : graph.listOf(order_[i])) {
      if (graph.present(u) && index_[static_cast<std::size_t>(u)] >= 0) ++degree;
    }
    start_[3 + 2 * i] = degree + 1;
    start_[4 + 2 * i] = degree + 1;
  }
  for (std::size_t n = 0; n < nodes; ++n) start_[n + 1] += start_[n];
  const auto arcs = static_cast<std::size_t>(start_[nodes]);
  to_.resize(arcs);
  capacity_.resize(arcs);
  reverse_.resize(arcs);
  next_.assign(start_.begin(), start_.end() - 1);
  const auto add = [this](std::int32_t from, std::int32_t to, std::int64_t capacity) {
    const std::int32_t a = next_[static_cast<std::size_t>(from)]++;
    const std::int32_t b = next_[static_cast<std::size_t>(to)]++;
    to_[static_cast<std::size_t>(a)] = to;
    capacity_[static_cast<std::size_t>(a)] = capacity;
    reverse_[static_cast<std::size_t>(a)] = b;
    to_[static_cast<std::size_t>(b)] = from;
    capacity_[static_cast<std::size_t>(b)] = 0;
    reverse_[static_cast<std::size_t>(b)] = a;
  };
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t v = order_[static_cast<std::size_t>(i)];
    const std::int64_t weight = y[static_cast<std::size_t>(v)];
    add(kSource, 2 + 2 * i, weight);
    add(3 + 2 * i, kSink, weight);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    if (large && (i & 4095) == 4095 && askStop()) return abandon();
    for (const std::int32_t u : graph.listOf(order_[static_cast<std::size_t>(i)])) {
      if (!graph.present(u)) continue;
      const std::int32_t j = index_[static_cast<std::size_t>(u)];
      if (j >= 0) add(2 + 2 * i, 3 + 2 * j, kUnlimited);
    }
  }
  level_.resize(nodes);

  std::int64_t flow = 0;
  if (start != nullptr) flow = startFrom(*start, y);
  for (const std::int32_t v : order_) index_[static_cast<std::size_t>(v)] = -1;

  // A greedy flow first: each left copy sends what it can straight on to the
  // right copies, which takes most of the flow on a sparse graph. A right
  // copy's first arc is the one to the sink.
  for (std::int32_t a = start_[kSource]; a < start_[kSource + 1]; ++a) {
    if ((a & 1023) == 1023 && askStop()) break;
    const auto in = static_cast<std::size_t>(a);
    const auto left = static_cast<std::size_t>(to_[in]);
    for (std::int32_t b = start_[left]; b < start_[left + 1] && capacity_[in] > 0; ++b) {
      const auto across = static_cast<std::size_t>(b);
      if (to_[across] < 2 || capacity_[across] <= 0) continue;
      const auto right = static_cast<std::size_t>(to_[across]);
      const auto out = static_cast<std::size_t>(start_[right]);
      const std::int64_t amount = std::min(capacity_[in], capacity_[out]);
      if (amount <= 0) continue;
      for (const std::size_t arc : {in, across, out}) {
        capacity_[arc] -= amount;
        capacity_[static_cast<std::size_t>(reverse_[arc])] += amount;
      }
      flow += amount;
    }
  }
  while (!stopped_ && levelGraph()) {
    if (askStop()) break;
    // The blocking flow one arc of the source at a time, so that a stop can
    // come between two (each leaves a flow).
    next_.assign(start_.begin(), start_.end() - 1);
    for (std::int32_t& a = next_[kSource]; a < start_[kSource + 1]; ++a) {
      if ((a & 1023) == 1023 && askStop()) break;
      const auto arc = static_cast<std::size_t>(a);
      const std::int32_t to = to_[arc];
      if (capacity_[arc] <= 0 || level_[static_cast<std::size_t>(to)] != 1) continue;
      const std::int64_t pushed = push(to, capacity_[arc]);
      capacity_[arc] -= pushed;
      capacity_[static_cast<std::size_t>(reverse_[arc])] += pushed;
      flow += pushed;
    }
  }
  maximum_ = !stopped_;
  if (keep != nullptr && !stopped_) {
    keep->clear();
    for (std::size_t i = 0; i < order_.size(); ++i) {
      const auto left = 2 + 2 * i;
      for (std::int32_t a = start_[left]; a < start_[left + 1]; ++a) {
        const auto arc = static_cast<std::size_t>(a);
        if (to_[arc] < 2) continue;
        const std::int64_t amount = capacity_[static_cast<std::size_t>(reverse_[arc])];
        if (amount > 0) {
          keep->push_back(
              {order_[i], order_[static_cast<std::size_t>((to_[arc] - 3) / 2)], amount});
        }
      }
    }
  }
  return 2 * total - flow;
}

std::int64_t EdgeLpBound::startFrom(const std::vector<ArcFlow>& start,
                                    const std::vector<std::int64_t>& y) {
  // The flows on arcs that still exist, each left copy's kept within its
  // vertex's weight.
  if (arcTo_.size() < index_.size()) {
    arcTo_.assign(index_.size(), 0);
    arcStamp_.assign(index_.size(), 0);
  }
  std::size_t at = 0;
  while (at < start.size()) {
    const std::int32_t u = start[at].u;
    std::size_t end = at;
    while (end < start.size() && start[end].u == u) ++end;
    const std::int32_t i = index_[static_cast<std::size_t>(u)];
    if (i >= 0) {
      if (++stamp_ == 0) {
        std::fill(arcStamp_.begin(), arcStamp_.end(), 0);
        stamp_ = 1;
      }
      const std::size_t left = 2 + 2 * static_cast<std::size_t>(i);
      for (std::int32_t a = start_[left]; a < start_[left + 1]; ++a) {
        const auto arc = static_cast<std::size_t>(a);
        if (to_[arc] < 2) continue;
        const auto v =
            static_cast<std::size_t>(order_[static_cast<std::size_t>((to_[arc] - 3) / 2)]);
        arcTo_[v] = a;
        arcStamp_[v] = stamp_;
      }
      std::int64_t room = y[static_cast<std::size_t>(u)];
      for (std::size_t t = at; t < end && room > 0; ++t) {
        const auto v = static_cast<std::size_t>(start[t].v);
        if (arcStamp_[v] != stamp_) continue;
        const auto arc = static_cast<std::size_t>(arcTo_[v]);
        const std::int64_t amount = std::min(room, start[t].amount);
        capacity_[arc] -= amount;
        capacity_[static_cast<std::size_t>(reverse_[arc])] += amount;
        room -= amount;
      }
    }
    at = end;
  }
  // Each right copy's inflow cut down to its vertex's weight, then the arcs
  // from the source and to the sink carry what passes.
  std::int64_t flow = 0;
  for (std::size_t j = 0; j < order_.size(); ++j) {
    const auto right = 3 + 2 * j;
    std::int64_t room = y[static_cast<std::size_t>(order_[j])];
    for (std::int32_t a = start_[right]; a < start_[right + 1]; ++a) {
      const auto back = static_cast<std::size_t>(a);
      if (to_[back] < 2) continue;
      const std::int64_t amount = capacity_[back];  // the flow into this copy on that arc
      const std::int64_t kept = std::min(amount, room);
      if (kept < amount) {
        capacity_[back] = kept;
        capacity_[static_cast<std::size_t>(reverse_[back])] += amount - kept;
      }
      room -= kept;
    }
    const std::int64_t inflow = y[static_cast<std::size_t>(order_[j])] - room;
    if (inflow > 0) {
      const auto out = static_cast<std::size_t>(start_[right]);
      capacity_[out] -= inflow;
      capacity_[static_cast<std::size_t>(reverse_[out])] += inflow;
      flow += inflow;
    }
  }
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const auto left = 2 + 2 * i;
    std::int64_t outflow = 0;
    for (std::int32_t a = start_[left]; a < start_[left + 1]; ++a) {
      const auto arc = static_cast<std::size_t>(a);
      if (to_[arc] >= 2) outflow += capacity_[static_cast<std::size_t>(reverse_[arc])];
    }
    if (outflow > 0) {
      // The left copy's first arc is the reverse of the source's.
      const auto back = static_cast<std::size_t>(start_[left]);
      capacity_[back] += outflow;
      capacity_[static_cast<std::size_t>(reverse_[back])] -= outflow;
    }
  }
  return flow;
}

void EdgeLpBound::integralPart(std::vector<std::int32_t>& ones,
                               std::vector<std::int32_t>& zeros) const {
  ones.clear();
  zeros.clear();
  if (!maximum_) return;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const bool left = level_[2 + 2 * i] >= 0;
    const bool right = level_[3 + 2 * i] >= 0;
    if (left && !right) ones.push_back(order_[i]);
    if (!left && right) zeros.push_back(order_[i]);
  }
}

}  // namespace robust_mis
