/*
 * Keeps a weighted graph that reductions shrink and alter in place, with a log that can roll every
 * change back. Removed vertices stay in their neighbours' lists and are skipped by their `present`
 * flag, while degrees count present neighbours. Each change pushes an entry on `log_`, with its
 * amounts on `deltas_` or its reduction on `records_`, and `undo` pops these in reverse down to a
 * mark. `expand` reads the records backwards to turn a set of the reduced graph into one of the
 * graph before the reductions.
 */
#include "reduce/reducible_graph.h"

#include <cassert>
#include <memory>
#include <utility>

namespace robust_mis {

// The base pointers refer to the arrays of `graph`, which has to outlive this object; the weights
// are copied.
ReducibleGraph::ReducibleGraph(const Graph& graph, const std::vector<std::int32_t>& scenarios)
    : scenarioCount_(static_cast<std::int32_t>(scenarios.size())),
      baseOffsets_(graph.neighbours.offsets().data()),
      baseTargets_(graph.neighbours.targets().data()),
      grown_(static_cast<std::size_t>(graph.vertexCount), -1),
      present_(static_cast<std::size_t>(graph.vertexCount), 1),
      degree_(static_cast<std::size_t>(graph.vertexCount)),
      weights_(static_cast<std::size_t>(graph.vertexCount) * scenarios.size()),
      offset_(scenarios.size(), 0),
      member_(static_cast<std::size_t>(graph.vertexCount), 0) {
  const std::size_t k = scenarios.size();
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    const auto index = static_cast<std::size_t>(v);
    degree_[index] = graph.neighbours.degreeOf(v);
    for (std::size_t s = 0; s < k; ++s) {
      // Weights lie vertex by vertex, so that one vertex's scenarios are adjacent: with k = 3,
      // vertex 2 in scenario 1 is at 2 * 3 + 1 = 7.
      weights_[index * k + s] =
          graph.scenarioWeights[static_cast<std::size_t>(scenarios[s])][index];
    }
  }
}

namespace {

// The arrays of the present `vertices` of `from`, vertex i for vertices[i].
AdjacencyArrays presentArrays(const ReducibleGraph& from,
                              const std::vector<std::int32_t>& vertices) {
  std::vector<std::int32_t> index(static_cast<std::size_t>(from.size()), -1);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    index[static_cast<std::size_t>(vertices[i])] = static_cast<std::int32_t>(i);
  }
  std::vector<Edge> edges;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    for (const std::int32_t u : from.listOf(vertices[i])) {
      const std::int32_t j = index[static_cast<std::size_t>(u)];
      // An edge is met from both ends and kept from the smaller index: one between 2 and 5 is
      // added at i = 2 and passed over at i = 5. A neighbour not in `vertices` has index -1 and
      // fails the same test.
      if (from.present(u) && j > static_cast<std::int32_t>(i)) {
        edges.emplace_back(static_cast<std::int32_t>(i), j);
      }
    }
  }
  return AdjacencyArrays::fromEdges(static_cast<std::int32_t>(vertices.size()), std::move(edges));
}

}  // namespace

// A one-scenario copy with weights `y`, which is indexed by the vertices of `from`, while the copy
// numbers them by position in `vertices`. The base pointers read `ownBase_`, so it has to be
// declared before them in the class.
ReducibleGraph::ReducibleGraph(const ReducibleGraph& from,
                               const std::vector<std::int32_t>& vertices,
                               const std::vector<std::int64_t>& y)
    : scenarioCount_(1),
      ownBase_(std::make_unique<AdjacencyArrays>(presentArrays(from, vertices))),
      baseOffsets_(ownBase_->offsets().data()),
      baseTargets_(ownBase_->targets().data()),
      grown_(vertices.size(), -1),
      present_(vertices.size(), 1),
      degree_(vertices.size()),
      weights_(vertices.size()),
      offset_(1, 0),
      member_(vertices.size(), 0) {
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    degree_[i] = ownBase_->degreeOf(static_cast<std::int32_t>(i));
    weights_[i] = y[static_cast<std::size_t>(vertices[i])];
  }
}

ReducibleGraph::ReducibleGraph(AdjacencyArrays arrays, std::vector<std::int64_t> weights,
                               std::vector<std::int64_t> offset)
    : scenarioCount_(static_cast<std::int32_t>(offset.size())),
      ownBase_(std::make_unique<AdjacencyArrays>(std::move(arrays))),
      baseOffsets_(ownBase_->offsets().data()),
      baseTargets_(ownBase_->targets().data()),
      grown_(static_cast<std::size_t>(ownBase_->size()), -1),
      present_(static_cast<std::size_t>(ownBase_->size()), 1),
      degree_(static_cast<std::size_t>(ownBase_->size())),
      weights_(std::move(weights)),
      offset_(std::move(offset)),
      member_(static_cast<std::size_t>(ownBase_->size()), 0) {
  // One weight per vertex and scenario, the scenarios being counted by `offset`.
  assert(weights_.size() == present_.size() * offset_.size());
  for (std::int32_t v = 0; v < ownBase_->size(); ++v) {
    degree_[static_cast<std::size_t>(v)] = ownBase_->degreeOf(v);
  }
}

// v's own list and degree are left as they are, so its degree keeps the number of neighbours
// present when it went; `undo` relies on this when it sets v present again.
void ReducibleGraph::remove(std::int32_t v) {
  assert(present(v));
  present_[static_cast<std::size_t>(v)] = 0;
  for (const std::int32_t u : listOf(v)) {
    if (present(u)) --degree_[static_cast<std::size_t>(u)];
  }
  log_.push_back({Change::kRemove, v, 0});
}

// The neighbours go first, each lowering v's degree, so v has degree 0 when it is removed itself.
// The steps log themselves, so undoing to a mark set before the call reverts all of them.
void ReducibleGraph::take(std::int32_t v) {
  addOffset(weightsOf(v), 1);
  record({Record::Kind::kTaken, v, 0, 0});
  for (const std::int32_t u : listOf(v)) {
    if (present(u)) remove(u);
  }
  remove(v);
}

void ReducibleGraph::addWeights(std::int32_t v, const std::int64_t* delta, std::int64_t sign) {
  const auto k = static_cast<std::size_t>(scenarioCount_);
  std::int64_t* weights = weights_.data() + static_cast<std::size_t>(v) * k;
  for (std::size_t s = 0; s < k; ++s) {
    const std::int64_t change = sign * delta[s];
    // The applied change is stored with its sign, so `undo` subtracts it without knowing `sign`.
    deltas_.push_back(change);
    weights[s] += change;
  }
  log_.push_back({Change::kWeights, v, 0});
}

void ReducibleGraph::addOffset(const std::int64_t* delta, std::int64_t sign) {
  for (std::size_t s = 0; s < offset_.size(); ++s) {
    const std::int64_t change = sign * delta[s];
    deltas_.push_back(change);
    offset_[s] += change;
  }
  log_.push_back({Change::kOffset, 0, 0});
}

// Copies the base row on the first growth, as the base arrays are never written. The reference
// holds until another list is created, since `grownLists_` may then move its elements; `join`
// therefore fetches each list in its own statement.
std::vector<std::int32_t>& ReducibleGraph::growingList(std::int32_t v) {
  std::int32_t& grown = grown_[static_cast<std::size_t>(v)];
  if (grown < 0) {
    const auto row = listOf(v);
    grown = static_cast<std::int32_t>(grownLists_.size());
    grownLists_.emplace_back(row.begin(), row.end());
  }
  return grownLists_[static_cast<std::size_t>(grown)];
}

// The two must not be adjacent yet: a repeated edge would be listed twice and counted twice in
// both degrees.
void ReducibleGraph::join(std::int32_t u, std::int32_t v) {
  assert(present(u) && present(v) && u != v);
  growingList(u).push_back(v);
  growingList(v).push_back(u);
  ++degree_[static_cast<std::size_t>(u)];
  ++degree_[static_cast<std::size_t>(v)];
  log_.push_back({Change::kJoin, u, v});
}

void ReducibleGraph::record(const Record& record) {
  records_.push_back(record);
  log_.push_back({Change::kRecord, 0, 0});
}

// `mark` is a length the log had earlier. Strict reverse order matters, because each case assumes
// the state right after its change was made.
void ReducibleGraph::undo(std::size_t mark) {
  const auto k = static_cast<std::size_t>(scenarioCount_);
  while (log_.size() > mark) {
    const Entry entry = log_.back();
    log_.pop_back();
    switch (entry.change) {
      case Change::kRemove:
        present_[static_cast<std::size_t>(entry.u)] = 1;
        // Later changes are already reverted, so the neighbours present now are the ones whose
        // degree `remove` lowered.
        for (const std::int32_t u : listOf(entry.u)) {
          if (present(u)) ++degree_[static_cast<std::size_t>(u)];
        }
        break;
      case Change::kJoin:
        // The grown copies stay: they read as the rows did.
        growingList(entry.u).pop_back();
        growingList(entry.v).pop_back();
        --degree_[static_cast<std::size_t>(entry.u)];
        --degree_[static_cast<std::size_t>(entry.v)];
        break;
      case Change::kWeights: {
        std::int64_t* weights = weights_.data() + static_cast<std::size_t>(entry.u) * k;
        // The scenarios run downwards because `deltas_` is a stack: changes 3 and -1 for scenarios
        // 0 and 1 come back as -1, then 3.
        for (std::size_t s = k; s-- > 0;) {
          weights[s] -= deltas_.back();
          deltas_.pop_back();
        }
        break;
      }
      case Change::kOffset:
        for (std::size_t s = k; s-- > 0;) {
          offset_[s] -= deltas_.back();
          deltas_.pop_back();
        }
        break;
      case Change::kRecord:
        records_.pop_back();
        break;
    }
  }
}

std::vector<std::int32_t> ReducibleGraph::expand(const std::vector<std::int32_t>& set,
                                                 std::size_t recordMark) {
  // The vertices whose membership is decided, so that member_ can be cleared.
  std::vector<std::int32_t> touched = set;
  for (const std::int32_t v : set) member_[static_cast<std::size_t>(v)] = 1;
  const auto in = [this](std::int32_t v) { return member_[static_cast<std::size_t>(v)] != 0; };
  const auto put = [&](std::int32_t v, bool value) {
    member_[static_cast<std::size_t>(v)] = value ? 1 : 0;
    touched.push_back(v);
  };
  // Backwards, because a record may depend on a vertex that a later reduction decided. With 5
  // records and a mark of 3, records 4 and 3 are read; with none past the mark, `set` is not
  // extended.
  for (std::size_t i = records_.size(); i-- > recordMark;) {
    const Record& r = records_[i];
    switch (r.kind) {
      case Record::Kind::kTaken:
        put(r.vertex, true);
        break;
      case Record::Kind::kPendant:
        // The vertex joins exactly when its neighbour `other` stayed out.
        put(r.vertex, !in(r.other));
        break;
      case Record::Kind::kTwin:
        put(r.vertex, in(r.other));
        break;
      case Record::Kind::kFold:
        // In the reduced graph `other` stands for the folded group: if chosen, `other` and `third`
        // are both in and `vertex` is out; if not, `vertex` alone is in.
        if (in(r.other)) {
          put(r.third, true);
          put(r.vertex, false);
        } else {
          put(r.vertex, true);
          put(r.other, false);
          put(r.third, false);
        }
        break;
    }
  }
  std::vector<std::int32_t> result;
  for (const std::int32_t v : touched) {
    auto& flag = member_[static_cast<std::size_t>(v)];
    if (flag == 1) result.push_back(v);
    // A vertex can be in `touched` more than once, as when a fold decides `other` again. Clearing
    // the flag at its first occurrence reports it once and leaves `member_` all zero for the next
    // call.
    flag = 0;
  }
  return result;
}

// Keeps the order of `vertices`.
std::vector<std::int32_t> ReducibleGraph::presentAmong(
    const std::vector<std::int32_t>& vertices) const {
  std::vector<std::int32_t> result;
  result.reserve(vertices.size());
  for (const std::int32_t v : vertices) {
    if (present(v)) result.push_back(v);
  }
  return result;
}

}  // namespace robust_mis
