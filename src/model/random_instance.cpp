#include "model/random_instance.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "model/graph.h"
#include "model/number_text.h"
#include "model/text_file.h"

namespace robust_mis {

namespace {

constexpr std::int64_t kWeightSumLimit = std::numeric_limits<std::int32_t>::max();

std::int64_t pairCount(std::int64_t vertexCount) { return vertexCount * (vertexCount - 1) / 2; }

// m distinct pair indices out of 0..N-1, ascending (Floyd's sampling).
std::vector<std::uint64_t> samplePairs(std::uint64_t pairs, std::uint64_t count,
                                       SplitMix64& random) {
  std::unordered_set<std::uint64_t> taken;
  taken.reserve(static_cast<std::size_t>(count));
  std::vector<std::uint64_t> chosen;
  chosen.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t j = pairs - count; j < pairs; ++j) {
    const std::uint64_t t = random.below(j + 1);
    if (taken.insert(t).second) {
      chosen.push_back(t);
    } else {
      taken.insert(j);  // j is new: every index taken so far is below j
      chosen.push_back(j);
    }
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// The smallest absolute value in a..b.
std::int64_t smallestMagnitude(std::int64_t a, std::int64_t b) {
  if (a <= 0 && b >= 0) return 0;
  return std::min(std::llabs(a), std::llabs(b));
}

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

void checkInstanceShape(const InstanceShape& shape, const InstanceModel& model) {
  if (shape.vertexCount < 0 || shape.vertexCount > kMaxVertexCount) {
    throw std::invalid_argument("the vertex count " + std::to_string(shape.vertexCount) +
                                " is outside 0.." + std::to_string(kMaxVertexCount));
  }
  const std::int64_t pairs = pairCount(shape.vertexCount);
  if (!model.geometricRadius && (shape.edgeCount < 0 || shape.edgeCount > pairs)) {
    throw std::invalid_argument("the edge count " + std::to_string(shape.edgeCount) +
                                " is outside 0.." + std::to_string(pairs) + " for " +
                                std::to_string(shape.vertexCount) + " vertices");
  }
  if (model.geometricRadius && *model.geometricRadius < 0) {
    throw std::invalid_argument("the radius is negative");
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
      smallest = std::min(smallest, smallestMagnitude(model.highMinWeight, model.highMaxWeight));
      break;
  }
  // A weight takes at least two bytes of the file (a digit and a separator).
  const std::int64_t weights = std::int64_t{shape.vertexCount} * shape.scenarioCount;
  if (2 * weights > static_cast<std::int64_t>(kMaxFileBytes)) {
    throw std::invalid_argument(std::to_string(shape.vertexCount) + " x " +
                                std::to_string(shape.scenarioCount) +
                                " weights take more than the " + std::to_string(kMaxFileBytes) +
                                " bytes of the largest file the instance reader accepts");
  }
  if (smallest * weights > kWeightSumLimit) {
    throw std::invalid_argument(
        "the " + std::to_string(weights) + " weights (" + std::to_string(shape.vertexCount) +
        " vertices x " + std::to_string(shape.scenarioCount) + " scenarios), each at least " +
        std::to_string(smallest) + " in absolute value, sum to at least " +
        beyondLimit(smallest * weights));
  }
}

std::vector<std::pair<std::int32_t, std::int32_t>> randomEdges(const InstanceShape& shape,
                                                               const InstanceModel& model,
                                                               SplitMix64& random) {
  const std::int64_t n = shape.vertexCount;
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
  if (model.geometricRadius) {
    std::vector<std::int64_t> x(static_cast<std::size_t>(n));
    std::vector<std::int64_t> y(static_cast<std::size_t>(n));
    for (std::size_t v = 0; v < x.size(); ++v) {
      x[v] = uniformIn(0, kGeometricGrid - 1, random);
      y[v] = uniformIn(0, kGeometricGrid - 1, random);
    }
    const std::int64_t reach = std::min(*model.geometricRadius, 2 * kGeometricGrid);
    const std::int64_t reachSquared = reach * reach;
    for (std::size_t u = 0; u < x.size(); ++u) {
      for (std::size_t v = u + 1; v < x.size(); ++v) {
        const std::int64_t dx = x[u] - x[v];
        const std::int64_t dy = y[u] - y[v];
        if (dx * dx + dy * dy > reachSquared) continue;
        if (edges.size() >= static_cast<std::size_t>(kMaxEdgeCount)) {
          throw std::invalid_argument("the geometric graph has more than " +
                                      std::to_string(kMaxEdgeCount) +
                                      " edges, the most the instance reader accepts");
        }
        edges.emplace_back(static_cast<std::int32_t>(u), static_cast<std::int32_t>(v));
      }
    }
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

std::vector<std::vector<std::int32_t>> randomWeights(const InstanceShape& shape,
                                                     const InstanceModel& model,
                                                     std::int32_t vertexCount, SplitMix64& random) {
  const auto n = static_cast<std::size_t>(vertexCount);
  const std::int64_t a = shape.minWeight;
  const std::int64_t b = shape.maxWeight;
  const std::int64_t p = model.deviationPercent;
  std::vector<std::int64_t> nominal;
  if (model.weightModel == WeightModel::kDeviation ||
      model.weightModel == WeightModel::kCorrelated) {
    nominal.resize(n);
    for (std::int64_t& c : nominal) c = uniformIn(a, b, random);
  }
  std::int64_t absoluteSum = 0;
  std::vector<std::vector<std::int32_t>> rows;
  rows.reserve(static_cast<std::size_t>(shape.scenarioCount));
  for (std::int32_t s = 0; s < shape.scenarioCount; ++s) {
    const std::int64_t common =
        model.weightModel == WeightModel::kCorrelated ? uniformIn(-p, p, random) : 0;
    std::vector<std::int32_t> row(n);
    for (std::size_t v = 0; v < n; ++v) {
      std::int64_t weight = 0;
      switch (model.weightModel) {
        case WeightModel::kUniform:
          weight = uniformIn(a, b, random);
          break;
        case WeightModel::kDeviation:
          weight = nominal[v] + nominal[v] * uniformIn(-p, p, random) / 100;
          break;
        case WeightModel::kCorrelated:
          weight = nominal[v] + nominal[v] * (common + uniformIn(-p, p, random)) / 200;
          break;
        case WeightModel::kClusters:
          weight = static_cast<std::int64_t>(random.below(100)) < model.highSharePercent
                       ? uniformIn(model.highMinWeight, model.highMaxWeight, random)
                       : uniformIn(a, b, random);
          break;
      }
      // The sum is finished even past the limit, for the message; the
      // weight kept meanwhile is only ever thrown away then.
      absoluteSum += std::llabs(weight);
      row[v] = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(weight, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()));
    }
    rows.push_back(std::move(row));
  }
  if (absoluteSum > kWeightSumLimit) {
    throw std::invalid_argument("the absolute values of the weights drawn sum to " +
                                beyondLimit(absoluteSum));
  }
  return rows;
}

std::string instanceText(std::int32_t vertexCount,
                         const std::vector<std::pair<std::int32_t, std::int32_t>>& edges,
                         const std::vector<std::vector<std::int32_t>>& scenarioWeights) {
  std::string text;
  text.reserve(edges.size() * 12 +
               static_cast<std::size_t>(vertexCount) * scenarioWeights.size() * 4 + 32);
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
  }
  appendWeightRows(text, scenarioWeights);
  return text;
}

std::string randomInstanceText(const InstanceShape& shape, const InstanceModel& model) {
  checkInstanceShape(shape, model);
  SplitMix64 random(shape.seed);
  const auto edges = randomEdges(shape, model, random);
  const auto weights = randomWeights(shape, model, shape.vertexCount, random);
  return instanceText(shape.vertexCount, edges, weights);
}

}  // namespace robust_mis
