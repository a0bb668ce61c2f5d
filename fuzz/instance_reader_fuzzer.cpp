// Feeds arbitrary bytes to the instance reader as the content of a file.
// Contract: either an InputError whose message names the file, or a graph that
// satisfies every invariant of a loaded instance and equals what plain
// formatted stream extraction reads from the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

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
  require(graph.fillSwitch == -1, "fillSwitch is not -1");
  require(!graph.seedHook && !graph.crossoverHook && !graph.repairHook && !graph.mutationHook,
          "a slot is set after loading");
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

// The same text read by formatted stream extraction, the way the format is
// defined; it must give exactly the graph the loader gave.
void checkAgainstStreamReading(std::string_view text, const Graph& graph) {
  std::istringstream in{std::string(text)};
  std::int32_t n = 0;
  std::int32_t m = 0;
  std::int32_t k = 0;
  in >> n >> m >> k;
  require(static_cast<bool>(in), "stream extraction fails on a header the loader accepted");
  require(n == graph.vertexCount && m == graph.edgeCount && k == graph.scenarioCount,
          "header differs from stream extraction");
  std::set<std::pair<std::int32_t, std::int32_t>> pairs;
  std::vector<std::int32_t> degree(static_cast<std::size_t>(n), 0);
  for (std::int32_t record = 0; record < m; ++record) {
    char tag = 0;
    std::int32_t u = 0;
    std::int32_t v = 0;
    in >> tag >> u >> v;
    require(in && u >= 0 && u < n && v >= 0 && v < n, "edge record differs from stream extraction");
    pairs.insert({u, v});
    pairs.insert({v, u});
    ++degree[static_cast<std::size_t>(u)];
    ++degree[static_cast<std::size_t>(v)];
  }
  require(degree == graph.degree, "degrees differ from stream extraction");
  std::int64_t bits = 0;
  for (std::int32_t v = 0; v < n; ++v) {
    const std::uint64_t* row = graph.adjacency.rowWords(v);
    for (std::size_t w = 0; w < graph.adjacency.wordsPerRow(); ++w) bits += popcount(row[w]);
  }
  require(bits == static_cast<std::int64_t>(pairs.size()), "matrix holds extra bits");
  for (const auto& [u, v] : pairs) require(graph.adjacency.test(u, v), "matrix misses an edge");
  for (std::int32_t s = 0; s < k; ++s) {
    for (std::int32_t v = 0; v < n; ++v) {
      std::int32_t weight = 0;
      in >> weight;
      require(in && weight == graph.scenarioWeights[static_cast<std::size_t>(s)]
                                                    [static_cast<std::size_t>(v)],
              "weight differs from stream extraction");
    }
  }
}

}  // namespace
}  // namespace robust_mis::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace robust_mis;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Graph graph;
  try {
    graph = Graph::fromText(text, fuzz::kFileName);
  } catch (const InputError& error) {
    fuzz::requireNamesFile(error.what(), fuzz::kFileName);
    return 0;
  }
  fuzz::checkInvariants(graph);
  fuzz::checkAgainstStreamReading(text, graph);
  return 0;
}
