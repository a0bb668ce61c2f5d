#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/adjacency_arrays.h"
#include "model/graph.h"

namespace robust_mis {

// The graph a branch and reduce works on: vertices that can be removed and
// restored, edges that can be added and taken back, 64-bit weights per vertex
// and scenario that can change, and a constant per scenario (the offset) that
// the removed part of the graph contributes. Every change goes onto one undo
// log, so undo(mark) restores exactly the state of `mark` = logSize().
//
// Alongside the changes it keeps the records that map a set of the current
// graph back to a set of an earlier one (expand): which vertices were taken,
// and how folded vertices decide the ones they replaced.
//
// Vertices keep their original numbers throughout: a fold reuses one of the
// vertices it replaces. Neighbour lists hold removed vertices too (they are
// skipped), so a list is as long as the vertex's largest neighbourhood so far;
// degreeOf counts the present neighbours only. A vertex's list is the graph's
// own row until an edge is joined to it; then it is copied, once, to grow.
class ReducibleGraph {
 public:
  // The graph's vertices and edges with the weights of the chosen scenarios
  // (each in 0..graph.scenarioCount-1); `graph` must outlive it, its
  // adjacency arrays are read, not copied. Costs O(n k).
  ReducibleGraph(const Graph& graph, const std::vector<std::int32_t>& scenarios);
  // The present `vertices` of `from` (no repeats) as a graph of one
  // scenario: vertex i stands for vertices[i], weighs y[vertices[i]] and
  // keeps its edges to the others; no offset, no records. It holds arrays of
  // its own. Costs O(n + m log d) for the vertices' list lengths m.
  ReducibleGraph(const ReducibleGraph& from, const std::vector<std::int32_t>& vertices,
                 const std::vector<std::int64_t>& y);
  // A graph of its own, joined as `arrays` say, with `offset` and its
  // scenario count: vertex v weighs weights[v k .. v k + k) for k =
  // offset.size() (weights.size() must be arrays.size() k); no records.
  ReducibleGraph(AdjacencyArrays arrays, std::vector<std::int64_t> weights,
                 std::vector<std::int64_t> offset);

  // How a set of the graph after a record maps to one before it.
  struct Record {
    enum class Kind {
      kTaken,    // `vertex` is in the set
      kPendant,  // `vertex` is in the set exactly when `other` is not
      kTwin,     // `vertex` is in the set exactly when `other` is
      kFold,     // `other` stands for `third` and itself; if in the set, both
                 // are, else `vertex` is
    };
    Kind kind = Kind::kTaken;
    std::int32_t vertex = 0;
    std::int32_t other = 0;
    std::int32_t third = 0;
  };

  std::int32_t size() const { return static_cast<std::int32_t>(present_.size()); }
  std::int32_t scenarioCount() const { return scenarioCount_; }
  bool present(std::int32_t v) const { return present_[static_cast<std::size_t>(v)] != 0; }
  std::int32_t degreeOf(std::int32_t v) const { return degree_[static_cast<std::size_t>(v)]; }
  // The neighbours of v ever joined to it; skip those not present.
  std::span<const std::int32_t> listOf(std::int32_t v) const {
    const auto index = static_cast<std::size_t>(v);
    const std::int32_t grown = grown_[index];
    if (grown >= 0) return grownLists_[static_cast<std::size_t>(grown)];
    return {baseTargets_ + baseOffsets_[index],
            static_cast<std::size_t>(baseOffsets_[index + 1] - baseOffsets_[index])};
  }
  const std::int64_t* weightsOf(std::int32_t v) const {
    return weights_.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(scenarioCount_);
  }
  const std::vector<std::int64_t>& offset() const { return offset_; }
  std::size_t logSize() const { return log_.size(); }
  std::size_t recordCount() const { return records_.size(); }

  // The changes, each undone by undo.
  // Takes v into the set: its weights go to the offset, it and its present
  // neighbours are removed, and a kTaken record is kept.
  void take(std::int32_t v);
  // Removes v (it is in no set of what follows).
  void remove(std::int32_t v);
  // Adds `delta` (k values) to v's weights, or to the offset.
  void addWeights(std::int32_t v, const std::int64_t* delta, std::int64_t sign);
  void addOffset(const std::int64_t* delta, std::int64_t sign);
  // Joins two present vertices that are not yet joined.
  void join(std::int32_t u, std::int32_t v);
  void record(const Record& record);
  // Restores the state at log size `mark`.
  void undo(std::size_t mark);

  // A set of the current graph (present vertices) as a set of the graph at
  // the time the record count was `recordMark`: the records from the last
  // one down to recordMark replayed. Costs the records replayed plus the
  // set's size.
  std::vector<std::int32_t> expand(const std::vector<std::int32_t>& set, std::size_t recordMark);

  // The present vertices among `vertices`.
  std::vector<std::int32_t> presentAmong(const std::vector<std::int32_t>& vertices) const;

 private:
  enum class Change : std::uint8_t { kRemove, kJoin, kWeights, kOffset, kRecord };
  struct Entry {
    Change change;
    std::int32_t u;
    std::int32_t v;
  };

  // v's list to join to: its grown copy, made on first use.
  std::vector<std::int32_t>& growingList(std::int32_t v);

  std::int32_t scenarioCount_;
  // The arrays of a graph made from another (on the heap, so that a move
  // keeps the pointers below valid), else null.
  std::unique_ptr<const AdjacencyArrays> ownBase_;
  // The graph's adjacency arrays (AdjacencyArrays::offsets and targets).
  const std::int64_t* baseOffsets_;
  const std::int32_t* baseTargets_;
  // Per vertex, its list's index in grownLists_, or -1 while it reads the base arrays.
  std::vector<std::int32_t> grown_;
  std::vector<std::vector<std::int32_t>> grownLists_;
  std::vector<char> present_;
  std::vector<std::int32_t> degree_;
  std::vector<std::int64_t> weights_;
  std::vector<std::int64_t> offset_;
  std::vector<Entry> log_;
  // The deltas of kWeights and kOffset entries, k per entry, in log order.
  std::vector<std::int64_t> deltas_;
  std::vector<Record> records_;
  std::vector<char> member_;  // expand's scratch, all 0 between calls
};

}  // namespace robust_mis
