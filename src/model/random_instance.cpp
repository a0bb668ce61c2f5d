/*
 * Checks the parameters of a random instance, draws its graph and weights from a seeded generator,
 * and returns them as vectors or streams them as text. One routine, drawWeights, makes every
 * weight and passes it to a sink, which discards it, collects it or prints it; this keeps the
 * draws the same for all three uses. RandomInstance draws the graph first, keeps the generator as
 * it stands afterwards, and makes a trial pass over the weights on a copy. Writing later replays
 * the weights from that kept state, so the order of draws is part of the result: changing it
 * changes the instance a seed gives.
 */
#include "model/random_instance.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "model/graph.h"
#include "model/number_text.h"
#include "model/text_file.h"

namespace robust_mis {

namespace {

// Held in 64 bits so that sums past the limit can be compared with it and the excess computed.
constexpr std::int64_t kWeightSumLimit = std::numeric_limits<std::int32_t>::max();

// The product of two neighbouring numbers is even, so the halving is exact: 5 vertices give 10
// pairs, and 0 or 1 vertex gives 0.
std::int64_t pairCount(std::int64_t vertexCount) { return vertexCount * (vertexCount - 1) / 2; }

// m distinct pair indices out of 0..N-1, ascending (Floyd's sampling).
std::vector<std::uint64_t> samplePairs(std::uint64_t pairs, std::uint64_t count,
                                       SplitMix64& random) {
  std::unordered_set<std::uint64_t> taken;
  taken.reserve(static_cast<std::size_t>(count));
  std::vector<std::uint64_t> chosen;
  chosen.reserve(static_cast<std::size_t>(count));
  // The count must not exceed the pairs, since the subtraction is unsigned. With 10 pairs and 3
  // wanted, j runs over 7, 8, 9; draws 4, 4, 8 choose 4, then 8 because 4 is taken, then 9 because
  // 8 is taken.
  for (std::uint64_t j = pairs - count; j < pairs; ++j) {
    const std::uint64_t t = random.below(j + 1);
    if (taken.insert(t).second) {
      chosen.push_back(t);
    } else {
      taken.insert(j);  // j is new: every index taken so far is below j
      chosen.push_back(j);
    }
  }
  // randomEdges walks the rows forward only, so it needs the indices ascending.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// The smallest absolute value in a..b.
std::int64_t smallestMagnitude(std::int64_t a, std::int64_t b) {
  // A range that touches or spans zero can yield a zero weight; otherwise the end nearer zero
  // decides, so -7..-3 gives 3.
  if (a <= 0 && b >= 0) return 0;
  return std::min(std::llabs(a), std::llabs(b));
}

// Both ends are included and a must not exceed b. The 64-bit width holds even the full 32-bit
// weight range, whose 2^32 values would overflow 32 bits.
std::int64_t uniformIn(std::int64_t a, std::int64_t b, SplitMix64& random) {
  return a + static_cast<std::int64_t>(random.below(static_cast<std::uint64_t>(b - a + 1)));
}

std::string beyondLimit(std::int64_t sum) {
  return std::to_string(sum) + ", beyond " + std::to_string(kWeightSumLimit) +
         " (2^31 - 1, the instance reader's limit on the sum of all absolute weights, so that "
         "every sum of weights fits in 32 bits) by " +
         std::to_string(sum - kWeightSumLimit);
}

}  // namespace

// The checks build on one another: the pair count needs a valid vertex count, and the closing
// estimate of the weight sum needs valid weight ranges and percentages.
void checkInstanceShape(const InstanceShape& shape, const InstanceModel& model) {
  if (shape.vertexCount < 0 || shape.vertexCount > kMaxGeneratedVertexCount) {
    throw std::invalid_argument("the vertex count " + std::to_string(shape.vertexCount) +
                                " is outside 0.." + std::to_string(kMaxGeneratedVertexCount));
  }
  // An optional counts as given by being set, whatever its value, so a radius of 0 still selects
  // the geometric family.
  const int families =
      (model.geometricRadius ? 1 : 0) + (model.grid ? 1 : 0) + (model.road ? 1 : 0);
  if (families > 1) {
    throw std::invalid_argument("more than one graph family is given (geometric, grid, road)");
  }
  const std::int64_t pairs = pairCount(shape.vertexCount);
  // Only the uniform family is held to this range; the road family has its own below, and the
  // geometric and grid families do not use the requested edge count.
  if (families == 0 && (shape.edgeCount < 0 || shape.edgeCount > pairs)) {
    throw std::invalid_argument("the edge count " + std::to_string(shape.edgeCount) +
                                " is outside 0.." + std::to_string(pairs) + " for " +
                                std::to_string(shape.vertexCount) + " vertices");
  }
  if (model.geometricRadius && *model.geometricRadius < 0) {
    throw std::invalid_argument("the radius is negative");
  }
  if (model.grid) {
    const std::int64_t cells = std::int64_t{model.grid->rows} * model.grid->columns;
    // The signs are tested separately because two negative sides multiply to a positive count: -2
    // x -3 would pass for 6 vertices.
    if (model.grid->rows < 0 || model.grid->columns < 0 || cells != shape.vertexCount) {
      throw std::invalid_argument("the grid of " + std::to_string(model.grid->rows) + " x " +
                                  std::to_string(model.grid->columns) + " does not have " +
                                  std::to_string(shape.vertexCount) + " vertices");
    }
  }
  if (model.road) {
    const auto [fewest, most] = RoadGraph::edgeRange(shape.vertexCount);
    if (shape.edgeCount < fewest || shape.edgeCount > most) {
      throw std::invalid_argument("the road graph's edge count " + std::to_string(shape.edgeCount) +
                                  " is outside " + std::to_string(fewest) + ".." +
                                  std::to_string(most) + " for " +
                                  std::to_string(shape.vertexCount) +
                                  " vertices (a spanning tree .. every lattice link and one "
                                  "diagonal per cell)");
    }
  }
  if (shape.scenarioCount < 1) {
    throw std::invalid_argument("the scenario count " + std::to_string(shape.scenarioCount) +
                                " is below 1");
  }
  if (shape.scenarioCount > kMaxScenarioCount) {
    throw std::invalid_argument("the scenario count " + std::to_string(shape.scenarioCount) +
                                " is above " + std::to_string(kMaxScenarioCount) +
                                ", the largest the instance reader accepts");
  }
  if (shape.minWeight > shape.maxWeight) {
    throw std::invalid_argument("the smallest weight " + std::to_string(shape.minWeight) +
                                " is above the largest, " + std::to_string(shape.maxWeight));
  }
  // From here on this is a lower bound on the absolute value of any weight the model can draw; the
  // switch lowers it where the model reaches closer to zero.
  std::int64_t smallest = smallestMagnitude(shape.minWeight, shape.maxWeight);
  switch (model.weightModel) {
    case WeightModel::kUniform:
      break;
    case WeightModel::kDeviation:
    case WeightModel::kCorrelated:
      if (model.deviationPercent < 0 || model.deviationPercent > 100) {
        throw std::invalid_argument("the deviation " + std::to_string(model.deviationPercent) +
                                    "% is outside 0..100");
      }
      // Rounding down keeps the bound valid: 15 with a deviation of 10 percent gives 13, while the
      // smallest weight really drawn from 15 is 14.
      smallest = smallest * (100 - model.deviationPercent) / 100;
      break;
    case WeightModel::kClusters:
      if (model.highMinWeight > model.highMaxWeight) {
        throw std::invalid_argument(
            "the smallest high weight " + std::to_string(model.highMinWeight) +
            " is above the largest, " + std::to_string(model.highMaxWeight));
      }
      if (model.highSharePercent < 0 || model.highSharePercent > 100) {
        throw std::invalid_argument("the high share " + std::to_string(model.highSharePercent) +
                                    "% is outside 0..100");
      }
      // Both ranges count here, whatever the share, even when it is 0 or 100.
      smallest = std::min(smallest, smallestMagnitude(model.highMinWeight, model.highMaxWeight));
      break;
  }
  const std::int64_t weights = std::int64_t{shape.vertexCount} * shape.scenarioCount;
  // Dividing the limit avoids a product that might overflow, and the test for zero guards the
  // division. With a smallest value of 1000 the quotient is 2147483, so 2147484 weights are
  // refused. Passing proves only that the sum may fit; the sum actually drawn is checked later.
  if (smallest > 0 && weights > kWeightSumLimit / smallest) {
    // When the product itself would not fit in 64 bits, the message leaves the figure out; the
    // other branch, which multiplies, is then not evaluated.
    const bool huge = weights > std::numeric_limits<std::int64_t>::max() / smallest;
    throw std::invalid_argument(
        "the " + std::to_string(weights) + " weights (" + std::to_string(shape.vertexCount) +
        " vertices x " + std::to_string(shape.scenarioCount) + " scenarios), each at least " +
        std::to_string(smallest) + " in absolute value, sum to " +
        (huge ? "more than 2^63 - 1, beyond " + std::to_string(kWeightSumLimit) +
                    " (2^31 - 1, the instance reader's limit on the sum of all absolute "
                    "weights, so that every sum of weights fits in 32 bits)"
              : "at least " + beyondLimit(smallest * weights)));
  }
}

std::vector<std::pair<std::int32_t, std::int32_t>> randomEdges(const InstanceShape& shape,
                                                               const InstanceModel& model,
                                                               SplitMix64& random) {
  const std::int64_t n = shape.vertexCount;
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
  // The graph families deliver rows, a vertex with its higher neighbours; this flattens each row
  // into pairs.
  const auto collect = [&edges](std::int32_t u, std::span<const std::int32_t> higher) {
    for (const std::int32_t v : higher) edges.emplace_back(u, v);
  };
  if (model.geometricRadius) {
    const GeometricGraph graph(shape.vertexCount, *model.geometricRadius, random, kMaxEdgeCount);
    // Counting first means that a graph over the limit is refused before any edge is copied into
    // the list.
    if (graph.countEdges(kMaxEdgeCount) > kMaxEdgeCount) {
      throw std::invalid_argument("the geometric graph has more than " +
                                  std::to_string(kMaxEdgeCount) +
                                  " edges, the most the instance reader accepts");
    }
    graph.forEachRow(collect);
    return edges;
  }
  if (model.grid) {
    forEachGridRow(*model.grid, collect);
    return edges;
  }
  if (model.road) {
    RoadGraph(shape.vertexCount, shape.edgeCount, random).forEachRow(collect);
    return edges;
  }
  const std::vector<std::uint64_t> indices =
      samplePairs(static_cast<std::uint64_t>(pairCount(n)),
                  static_cast<std::uint64_t>(shape.edgeCount), random);
  edges.reserve(indices.size());
  // Walk the row-major pair list alongside the ascending indices: row u holds
  // the n - 1 - u pairs (u, u+1) .. (u, n-1) and starts at index rowStart.
  std::int64_t u = 0;
  std::uint64_t rowStart = 0;
  for (const std::uint64_t index : indices) {
    // A loop, because several rows may hold no chosen pair. With n = 5, row 0 has indices 0..3 and
    // row 1 starts at 4, so index 5 moves u to 1 and gives the pair (1, 3). Neither u nor rowStart
    // goes back, which makes the walk linear in vertices plus edges.
    while (index >= rowStart + static_cast<std::uint64_t>(n - 1 - u)) {
      rowStart += static_cast<std::uint64_t>(n - 1 - u);
      ++u;
    }
    edges.emplace_back(
        static_cast<std::int32_t>(u),
        static_cast<std::int32_t>(u + 1 + static_cast<std::int64_t>(index - rowStart)));
  }
  return edges;
}

namespace {

// Draws the weights in the order randomWeights documents, handing each to
// sink.weight(weight) and calling sink.endRow() after each scenario's row;
// returns the sum of the absolute values (finished even past the limit, for
// the message).
template <class Sink>
std::int64_t drawWeights(const InstanceShape& shape, const InstanceModel& model,
                         std::int32_t vertexCount, SplitMix64& random, Sink& sink) {
  // The row length comes from the parameter, not from the shape, because randomWeights lets its
  // caller pass a count of its own.
  const auto n = static_cast<std::size_t>(vertexCount);
  const std::int64_t a = shape.minWeight;
  const std::int64_t b = shape.maxWeight;
  const std::int64_t p = model.deviationPercent;
  std::vector<std::int32_t> nominal;  // within A..B, so 32 bits hold it
  // Only these two models take nominal draws, all of them before the first scenario, so that every
  // scenario varies around the same values.
  if (model.weightModel == WeightModel::kDeviation ||
      model.weightModel == WeightModel::kCorrelated) {
    nominal.resize(n);
    for (std::int32_t& c : nominal) c = static_cast<std::int32_t>(uniformIn(a, b, random));
  }
  std::int64_t absoluteSum = 0;
  for (std::int32_t s = 0; s < shape.scenarioCount; ++s) {
    // Drawn once per scenario, ahead of its row; the other models take no draw here.
    const std::int64_t common =
        model.weightModel == WeightModel::kCorrelated ? uniformIn(-p, p, random) : 0;
    for (std::size_t v = 0; v < n; ++v) {
      std::int64_t weight = 0;
      switch (model.weightModel) {
        case WeightModel::kUniform:
          weight = uniformIn(a, b, random);
          break;
        case WeightModel::kDeviation:
          // The division truncates toward zero: a nominal 15 with a draw of -10 gives 15 - 1 = 14.
          weight = nominal[v] + std::int64_t{nominal[v]} * uniformIn(-p, p, random) / 100;
          break;
        case WeightModel::kCorrelated:
          // The two percentages together span -2P..2P, hence the divisor 200. A nominal 100 with a
          // common -10 and an own -4 gives 100 - 7 = 93.
          weight =
              nominal[v] + std::int64_t{nominal[v]} * (common + uniformIn(-p, p, random)) / 200;
          break;
        case WeightModel::kClusters:
          // Each weight takes one draw to choose the range and then one within it. A share of 0
          // never selects the high range and a share of 100 always does.
          weight = static_cast<std::int64_t>(random.below(100)) < model.highSharePercent
                       ? uniformIn(model.highMinWeight, model.highMaxWeight, random)
                       : uniformIn(a, b, random);
          break;
      }
      absoluteSum += std::llabs(weight);
      sink.weight(weight);
    }
    sink.endRow();
  }
  return absoluteSum;
}

// A deviation can push a weight near the 32-bit limits past them. A weight that is changed here
// exceeds the sum limit on its own, so checkWeightSum then throws and the altered row is not
// returned.
std::int32_t clampedWeight(std::int64_t weight) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      weight, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void checkWeightSum(std::int64_t absoluteSum) {
  // A sum of exactly 2147483647 is still accepted.
  if (absoluteSum > kWeightSumLimit) {
    throw std::invalid_argument("the absolute values of the weights drawn sum to " +
                                beyondLimit(absoluteSum));
  }
}

// Text appended to a buffer and written out in blocks.
class BlockWriter {
 public:
  // The spare bytes take the one edge or weight that crosses the block size without the buffer
  // growing; a long row of edges, flushed only at its end, may still enlarge it.
  explicit BlockWriter(std::ostream& out) : out_(out) { text_.reserve(kBlock + 64); }
  // The last partial block goes out here, so the stream holds the full text only once the writer
  // is gone, and the stream must outlive it.
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  std::string& text() { return text_; }
  void maybeFlush() {
    if (text_.size() >= kBlock) flush();
  }
  void flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::ostream& out_;
  std::string text_;
};

// Draws the weights once without writing them, so that a sum beyond the
// limit is refused before the output is opened; the draws are a copy.
void checkWeightsBeforeWriting(const InstanceShape& shape, const InstanceModel& model,
                               SplitMix64 dryRun) {
  // This sink ignores everything, since only the returned sum matters. The generator is taken by
  // value, which leaves the caller's at the first weight, ready to repeat the same draws.
  struct Nothing {
    void weight(std::int64_t) {}
    void endRow() {}
  } nothing;
  checkWeightSum(drawWeights(shape, model, shape.vertexCount, dryRun, nothing));
}

}  // namespace

std::vector<std::vector<std::int32_t>> randomWeights(const InstanceShape& shape,
                                                     const InstanceModel& model,
                                                     std::int32_t vertexCount, SplitMix64& random) {
  struct Rows {
    std::vector<std::vector<std::int32_t>> rows;
    std::vector<std::int32_t> row;
    void weight(std::int64_t w) { row.push_back(clampedWeight(w)); }
    // Moves the finished row out and leaves an empty one for the next scenario; with no vertices
    // this still adds an empty row.
    void endRow() { rows.push_back(std::exchange(row, {})); }
  } sink;
  sink.rows.reserve(static_cast<std::size_t>(shape.scenarioCount));
  // The weight kept past the limit is only ever thrown away.
  checkWeightSum(drawWeights(shape, model, vertexCount, random, sink));
  // The explicit move is needed because a member of a local object is not moved on return by
  // itself.
  return std::move(sink.rows);
}

void writeInstance(std::ostream& out, std::int32_t vertexCount,
                   const std::vector<std::pair<std::int32_t, std::int32_t>>& edges,
                   const std::vector<std::vector<std::int32_t>>& scenarioWeights) {
  ChunkedText chunks(out);
  // This reference stays usable across flushes, because a flush clears the string in place and
  // does not replace it.
  std::string& text = chunks.text();
  appendNumber(text, vertexCount);
  text += ' ';
  appendNumber(text, static_cast<std::int64_t>(edges.size()));
  text += ' ';
  appendNumber(text, static_cast<std::int64_t>(scenarioWeights.size()));
  text += '\n';
  for (const auto& [u, v] : edges) {
    text += "e ";
    appendNumber(text, u);
    text += ' ';
    appendNumber(text, v);
    text += '\n';
    chunks.mayFlush();
  }
  appendWeightRows(chunks, scenarioWeights);
}

std::string instanceText(std::int32_t vertexCount,
                         const std::vector<std::pair<std::int32_t, std::int32_t>>& edges,
                         const std::vector<std::vector<std::int32_t>>& scenarioWeights) {
  std::ostringstream text;
  // The chunk buffer inside writeInstance is flushed as that call returns, so the stream is
  // complete before its text is taken.
  writeInstance(text, vertexCount, edges, scenarioWeights);
  return std::move(text).str();
}

std::string randomInstanceText(const InstanceShape& shape, const InstanceModel& model) {
  std::ostringstream text;
  RandomInstance(shape, model).write(text);
  return std::move(text).str();
}

RandomInstance::RandomInstance(const InstanceShape& shape, const InstanceModel& model)
    : shape_(shape), model_(model), weightDraws_(shape.seed) {
  // Must come before the graph is built: the uniform sampling relies on an edge count within the
  // number of pairs.
  checkInstanceShape(shape, model);
  if (model.geometricRadius) {
    // Drawing the points advances the member generator itself, as the road and uniform branches
    // also do, so that it ends where the weights begin. A grid takes no draws and leaves it at the
    // seed.
    GeometricGraph graph(shape.vertexCount, *model.geometricRadius, weightDraws_, kMaxEdgeCount);
    edgeCount_ = graph.countEdges(kMaxEdgeCount);
    if (edgeCount_ > kMaxEdgeCount) {
      throw std::invalid_argument("the geometric graph has more than " +
                                  std::to_string(kMaxEdgeCount) + " edges, the most written");
    }
    graph_.emplace<GeometricGraph>(std::move(graph));
  } else if (model.grid) {
    edgeCount_ = gridEdgeCount(*model.grid);
    graph_ = *model.grid;
  } else if (model.road) {
    graph_.emplace<RoadGraph>(shape.vertexCount, shape.edgeCount, weightDraws_);
    edgeCount_ = shape.edgeCount;
  } else {
    graph_ = randomEdges(shape, model, weightDraws_);
    edgeCount_ = shape.edgeCount;
  }
  checkWeightsBeforeWriting(shape, model, weightDraws_);
}

RandomInstance::RandomInstance(const InstanceShape& shape, const InstanceModel& model,
                               std::vector<std::pair<std::int32_t, std::int32_t>> edges)
    : shape_(shape), model_(model), weightDraws_(shape.seed) {
  InstanceShape checked = shape;
  // Zero passes the uniform range check whatever edge count the shape carries; the number written
  // comes from the list instead.
  checked.edgeCount = 0;
  checkInstanceShape(checked, model);
  // The size has to be read before the list is moved away on the next step.
  edgeCount_ = static_cast<std::int64_t>(edges.size());
  graph_ = std::move(edges);
  // No draws went into a graph here, so the weights begin at the seed's first draw. They generally
  // differ from those the other constructor gives for the same seed when its graph used draws.
  checkWeightsBeforeWriting(shape, model, weightDraws_);
}

void RandomInstance::write(std::ostream& out) const {
  BlockWriter writer(out);
  std::string& text = writer.text();
  appendNumber(text, shape_.vertexCount);
  text += ' ';
  appendNumber(text, edgeCount_);
  text += ' ';
  appendNumber(text, shape_.scenarioCount);
  text += '\n';
  const auto writeEdge = [&](std::int32_t u, std::int32_t v) {
    text += "e ";
    appendNumber(text, u);
    text += ' ';
    appendNumber(text, v);
    text += '\n';
  };
  // The buffer is tested once per row, not per edge, so a block can exceed its nominal size by up
  // to one vertex's edges.
  const EdgeRowVisitor writeRow = [&](std::int32_t u, std::span<const std::int32_t> higher) {
    for (const std::int32_t v : higher) writeEdge(u, v);
    writer.maybeFlush();
  };
  if (const auto* edges = std::get_if<EdgeList>(&graph_)) {
    for (const auto& [u, v] : *edges) {
      writeEdge(u, v);
      writer.maybeFlush();
    }
  } else if (const auto* grid = std::get_if<GridShape>(&graph_)) {
    forEachGridRow(*grid, writeRow);
  } else if (const auto* geometric = std::get_if<GeometricGraph>(&graph_)) {
    geometric->forEachRow(writeRow);
  } else {
    // The last branch takes RoadGraph for granted; a further alternative in the variant needs a
    // branch of its own, or std::get throws.
    std::get<RoadGraph>(graph_).forEachRow(writeRow);
  }
  struct Text {
    BlockWriter& writer;
    bool first = true;
    void weight(std::int64_t w) {
      // The blank goes before each weight but the first, so no line ends in one: weights 5, 7, 9
      // become "5 7 9". endRow sets the flag again for the next scenario.
      if (!first) writer.text() += ' ';
      first = false;
      // The weight is printed unclamped; the constructor has already shown that the whole sum, and
      // so each weight, fits in 32 bits.
      appendNumber(writer.text(), w);
      writer.maybeFlush();
    }
    void endRow() {
      writer.text() += '\n';
      first = true;
    }
  } sink{writer};
  // Drawing from a copy keeps the object unchanged, so each call writes the same text, with the
  // very weights whose sum the constructor checked.
  SplitMix64 draws = weightDraws_;
  drawWeights(shape_, model_, shape_.vertexCount, draws, sink);
}

}  // namespace robust_mis
