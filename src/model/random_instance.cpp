#include "model/random_instance.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "model/graph.h"
#include "model/split_mix64.h"

namespace robust_mis {

namespace {

std::int64_t pairCount(std::int64_t vertexCount) { return vertexCount * (vertexCount - 1) / 2; }

void appendInt(std::string& text, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, result.ptr);
}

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

}  // namespace

void checkInstanceShape(const InstanceShape& shape) {
  if (shape.vertexCount < 0 || shape.vertexCount > kMaxVertexCount) {
    throw std::invalid_argument("the vertex count " + std::to_string(shape.vertexCount) +
                                " is outside 0.." + std::to_string(kMaxVertexCount));
  }
  const std::int64_t pairs = pairCount(shape.vertexCount);
  if (shape.edgeCount < 0 || shape.edgeCount > pairs) {
    throw std::invalid_argument("the edge count " + std::to_string(shape.edgeCount) +
                                " is outside 0.." + std::to_string(pairs) + " for " +
                                std::to_string(shape.vertexCount) + " vertices");
  }
  if (shape.scenarioCount < 1) {
    throw std::invalid_argument("the scenario count " + std::to_string(shape.scenarioCount) +
                                " is below 1");
  }
  if (shape.minWeight > shape.maxWeight) {
    throw std::invalid_argument("the smallest weight " + std::to_string(shape.minWeight) +
                                " is above the largest, " + std::to_string(shape.maxWeight));
  }
  const std::int64_t largest = std::max(std::llabs(shape.minWeight), std::llabs(shape.maxWeight));
  const std::int64_t worst = largest * shape.vertexCount * shape.scenarioCount;
  if (worst > std::numeric_limits<std::int32_t>::max()) {
    throw std::invalid_argument(
        "weights up to " + std::to_string(largest) + " over " + std::to_string(shape.vertexCount) +
        " vertices and " + std::to_string(shape.scenarioCount) +
        " scenarios could sum beyond the 32-bit range that the loader accepts");
  }
}

std::string randomInstanceText(const InstanceShape& shape) {
  checkInstanceShape(shape);
  const std::int64_t n = shape.vertexCount;
  SplitMix64 random(shape.seed);
  const std::vector<std::uint64_t> edges =
      samplePairs(static_cast<std::uint64_t>(pairCount(n)),
                  static_cast<std::uint64_t>(shape.edgeCount), random);

  std::string text;
  text.reserve(edges.size() * 12 + static_cast<std::size_t>(n * shape.scenarioCount) * 4 + 32);
  appendInt(text, n);
  text += ' ';
  appendInt(text, shape.edgeCount);
  text += ' ';
  appendInt(text, shape.scenarioCount);
  text += '\n';

  // Walk the row-major pair list alongside the ascending indices: row u holds
  // the n - 1 - u pairs (u, u+1) .. (u, n-1) and starts at index rowStart.
  std::int64_t u = 0;
  std::uint64_t rowStart = 0;
  for (const std::uint64_t index : edges) {
    while (index >= rowStart + static_cast<std::uint64_t>(n - 1 - u)) {
      rowStart += static_cast<std::uint64_t>(n - 1 - u);
      ++u;
    }
    text += "e ";
    appendInt(text, u);
    text += ' ';
    appendInt(text, u + 1 + static_cast<std::int64_t>(index - rowStart));
    text += '\n';
  }

  const auto span = static_cast<std::uint64_t>(std::int64_t{shape.maxWeight} - shape.minWeight + 1);
  for (std::int32_t s = 0; s < shape.scenarioCount; ++s) {
    for (std::int64_t v = 0; v < n; ++v) {
      if (v > 0) text += ' ';
      appendInt(text, shape.minWeight + static_cast<std::int64_t>(random.below(span)));
    }
    text += '\n';
  }
  return text;
}

}  // namespace robust_mis
