// Feeds arbitrary bytes to the instance reader as the content of a file.
// Contract: the loader accepts exactly the texts that plain formatted stream
// extraction reads completely within the limits (counts, vertex numbers,
// weights' absolute sum), and refuses the others with an InputError whose
// message names the file; an accepted graph satisfies every invariant of a
// loaded instance and equals what stream extraction reads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_contract.h"
#include "model/graph.h"
#include "model/input_error.h"

namespace robust_mis::fuzz {
namespace {

const std::string kFileName = "fuzzed.txt";

std::int32_t popcount(std::uint64_t word) { return __builtin_popcountll(word); }

void checkInvariants(const Graph& graph) {
  const std::int32_t n = graph.vertexCount;
  require(n >= 0 && n <= kMaxVertexCount, "vertex count out of bounds");
  require(graph.edgeCount >= 0, "negative edge count");
  require(graph.scenarioCount >= 1, "no scenario");
  require(graph.adjacency.size() == n, "matrix size differs from the vertex count");
  require(graph.degree.size() == static_cast<std::size_t>(n), "degree size");
  require(graph.scenarioWeights.size() == static_cast<std::size_t>(graph.scenarioCount),
          "weight row count");
  std::int64_t absoluteSum = 0;
  for (const auto& row : graph.scenarioWeights) {
    require(row.size() == static_cast<std::size_t>(n), "weight row length");
    for (const std::int32_t w : row) absoluteSum += std::llabs(w);
  }
  require(absoluteSum <= std::numeric_limits<std::int32_t>::max(), "weights exceed 32 bits");

  // Every record adds two endpoint occurrences; a vertex has at least one
  // occurrence per distinct neighbour and two for a record joining it to itself.
  std::int64_t degreeSum = 0;
  for (std::int32_t v = 0; v < n; ++v) {
    std::int32_t neighbours = 0;
    const std::uint64_t* row = graph.adjacency.rowWords(v);
    for (std::size_t w = 0; w < graph.adjacency.wordsPerRow(); ++w) neighbours += popcount(row[w]);
    // The diagonal bit is one bit but two occurrences.
    const std::int32_t least = neighbours + (graph.adjacency.test(v, v) ? 1 : 0);
    require(graph.degree[static_cast<std::size_t>(v)] >= least, "degree below the neighbours");
    degreeSum += graph.degree[static_cast<std::size_t>(v)];
  }
  require(degreeSum == 2 * std::int64_t{graph.edgeCount}, "degrees do not add up to 2m");
}

// What plain formatted stream extraction reads from the text, under the same
// rules and limits as the loader; nothing when the text breaks one of them.
struct StreamReading {
  std::int32_t n = 0;
  std::int32_t m = 0;
  std::int32_t k = 0;
  std::set<std::pair<std::int32_t, std::int32_t>> pairs;
  std::vector<std::int32_t> degree;
  std::vector<std::vector<std::int32_t>> weights;
};

std::optional<StreamReading> readByStream(std::string_view text) {
  std::istringstream in{std::string(text)};
  StreamReading r;
  if (!(in >> r.n >> r.m >> r.k)) return std::nullopt;
  if (r.n < 0 || r.m < 0 || r.k < 1 || r.n > kMaxVertexCount || r.m > kMaxEdgeCount ||
      r.k > kMaxScenarioCount) {
    return std::nullopt;
  }
  // Every weight takes a byte and all but the last a separator: a count the
  // text cannot hold is not read (nor allocated for).
  if (2 * std::int64_t{r.n} * r.k - 1 > static_cast<std::int64_t>(text.size())) {
    return std::nullopt;
  }
  r.degree.assign(static_cast<std::size_t>(r.n), 0);
  for (std::int32_t record = 0; record < r.m; ++record) {
    char tag = 0;
    std::int32_t u = 0;
    std::int32_t v = 0;
    if (!(in >> tag >> u >> v) || u < 0 || u >= r.n || v < 0 || v >= r.n) return std::nullopt;
    r.pairs.insert({u, v});
    r.pairs.insert({v, u});
    ++r.degree[static_cast<std::size_t>(u)];
    ++r.degree[static_cast<std::size_t>(v)];
  }
  std::int64_t absoluteSum = 0;
  for (std::int32_t s = 0; s < r.k; ++s) {
    std::vector<std::int32_t> row(static_cast<std::size_t>(r.n));
    for (std::int32_t& weight : row) {
      if (!(in >> weight)) return std::nullopt;
      absoluteSum += std::llabs(weight);
    }
    r.weights.push_back(std::move(row));
  }
  if (absoluteSum > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return r;
}

void requireSameGraph(const StreamReading& r, const Graph& graph) {
  require(r.n == graph.vertexCount && r.m == graph.edgeCount && r.k == graph.scenarioCount,
          "header differs from stream extraction");
  require(r.degree == graph.degree, "degrees differ from stream extraction");
  std::int64_t bits = 0;
  for (std::int32_t v = 0; v < r.n; ++v) {
    const std::uint64_t* row = graph.adjacency.rowWords(v);
    for (std::size_t w = 0; w < graph.adjacency.wordsPerRow(); ++w) bits += popcount(row[w]);
  }
  require(bits == static_cast<std::int64_t>(r.pairs.size()), "matrix holds extra bits");
  for (const auto& [u, v] : r.pairs) require(graph.adjacency.test(u, v), "matrix misses an edge");
  require(r.weights == graph.scenarioWeights, "weights differ from stream extraction");
}

}  // namespace
}  // namespace robust_mis::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace robust_mis;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<fuzz::StreamReading> expected = fuzz::readByStream(text);
  Graph graph;
  try {
    graph = Graph::fromText(text, fuzz::kFileName);
    // Built from the arrays and the self-joins: the checks below compare it
    // with the records, so they cover both.
    buildAdjacencyMatrix(graph, "the fuzzer's checks");
  } catch (const InputError& error) {
    fuzz::requireNamesFile(error.what(), fuzz::kFileName);
    fuzz::require(!expected, "a file that holds all its items within the limits was refused: " +
                                 std::string(error.what()));
    return 0;
  }
  fuzz::require(expected.has_value(), "stream extraction fails on a file the loader accepted");
  fuzz::checkInvariants(graph);
  fuzz::requireSameGraph(*expected, graph);
  return 0;
}
