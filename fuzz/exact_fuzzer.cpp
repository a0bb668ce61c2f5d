// Decodes the bytes into an instance of at most 14 vertices and runs the exact
// solver on it with fuzzed options (a subset of the scenarios, start lists,
// canonical ties, a node limit, local search rounds), then compares with every
// independent set enumerated.
// Contract: the solver returns an independent set of distinct ascending
// vertices whose value is its robust value over the chosen scenarios; a solve
// that ends optimal has the enumeration's optimum as value and bound (and with
// canonical ties and no node limit the canonical set); any other solve
// brackets the optimum between its value and its bound.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "exact/exact_solver.h"
#include "fuzz_contract.h"
#include "fuzz_instance.h"
#include "model/graph.h"
#include "model/input_error.h"
#include "population/seed_population.h"
#include "test_support.h"

namespace robust_mis::fuzz {
namespace {

using Mask = std::uint32_t;

std::int64_t valueOf(const Graph& graph, const std::vector<std::int32_t>& scenarios, Mask set) {
  std::int64_t value = std::numeric_limits<std::int64_t>::max();
  for (const std::int32_t s : scenarios) {
    std::int64_t sum = 0;
    for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
      if (set >> v & 1u)
        sum += graph.scenarioWeights[static_cast<std::size_t>(s)][static_cast<std::size_t>(v)];
    }
    value = std::min(value, sum);
  }
  return set == 0 ? 0 : value;
}

// Every independent set as a bit mask (a record joining a vertex to itself
// does not keep it out, as in the repair).
void enumerate(const Graph& graph, std::int32_t v, Mask set, std::vector<Mask>& sets) {
  if (v == graph.vertexCount) {
    sets.push_back(set);
    return;
  }
  enumerate(graph, v + 1, set, sets);
  for (std::int32_t u = 0; u < v; ++u) {
    if ((set >> u & 1u) && graph.adjacency.test(u, v)) return;
  }
  enumerate(graph, v + 1, set | Mask{1} << v, sets);
}

Mask maskOf(const VertexList& list) {
  Mask mask = 0;
  for (const std::int32_t v : list) mask |= Mask{1} << v;
  return mask;
}

}  // namespace
}  // namespace robust_mis::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace robust_mis;
  using fuzz::require;
  fuzz::ByteSource bytes(data, size);
  const fuzz::DecodedInstance decoded = fuzz::decodeInstance(bytes, 14);
  const std::string& text = decoded.text;
  const std::int32_t n = decoded.vertexCount;
  const std::int32_t k = decoded.scenarioCount;
  Graph graph;
  try {
    graph = Graph::fromText(text, "exact.txt");
    buildAdjacencyMatrix(graph, "the fuzzer's enumeration");
  } catch (const InputError& error) {
    fuzz::contractBroken(std::string("a well-formed instance was rejected: ") + error.what());
  }

  ExactOptions options;
  const std::uint8_t choices = bytes.byte();
  std::vector<std::int32_t> chosen;
  if (choices & 1) {
    for (std::int32_t s = 0; s < k; ++s) {
      if (bytes.byte() & 1) chosen.push_back(s);
    }
    if (chosen.empty()) chosen.push_back(k - 1);
    options.scenarios = chosen;
  } else {
    for (std::int32_t s = 0; s < k; ++s) chosen.push_back(s);
  }
  if (choices & 2) options.startLists = seedsByWeightPerDegree(graph);
  options.canonicalTies = (choices & 4) != 0;
  if (choices & 8) options.nodeLimit = 1 + static_cast<std::uint64_t>(bytes.below(64));
  options.localSearchRounds = (choices & 16) ? bytes.below(40) : -1;
  options.localSearchSeed = bytes.word();

  const ExactResult result = solveExact(graph, options);
  if (std::getenv("EXACT_FUZZER_VERBOSE")) {
    std::fprintf(stderr, "%s", text.c_str());
    for (const std::int32_t s : chosen) std::fprintf(stderr, "scenario %d\n", s);
    std::fprintf(stderr, "choices %d value %lld\n", choices, static_cast<long long>(result.value));
  }

  std::vector<fuzz::Mask> sets;
  fuzz::enumerate(graph, 0, 0, sets);
  std::int64_t optimum = std::numeric_limits<std::int64_t>::min();
  for (const fuzz::Mask set : sets) optimum = std::max(optimum, fuzz::valueOf(graph, chosen, set));

  require(testing::isIndependentSet(graph, result.vertices), "the result is no independent set");
  for (std::size_t i = 1; i < result.vertices.size(); ++i) {
    require(result.vertices[i - 1] < result.vertices[i], "the vertices are not ascending");
  }
  require(result.value == fuzz::valueOf(graph, chosen, fuzz::maskOf(result.vertices)),
          "the value is not the result's robust value");
  require(result.value <= optimum && optimum <= result.bound,
          "value " + std::to_string(result.value) + ", optimum " + std::to_string(optimum) +
              ", bound " + std::to_string(result.bound) + ": the optimum is not bracketed");
  if (result.status == RunStatus::kOptimal) {
    require(result.value == optimum && result.bound == optimum, "an optimal solve is not optimal");
    // A limit that fires during the canonical pass leaves an optimal set that
    // need not be the canonical one, so the pass is checked without limits.
    if (options.canonicalTies && options.nodeLimit == 0) {
      // Vertices in ascending order, each taken when some optimal set holds
      // it with those taken before; only vertices of a positive weight in a
      // chosen scenario are considered.
      fuzz::Mask canonical = 0;
      for (std::int32_t v = 0; v < n; ++v) {
        bool positive = false;
        for (const std::int32_t s : chosen) {
          positive =
              positive ||
              graph.scenarioWeights[static_cast<std::size_t>(s)][static_cast<std::size_t>(v)] > 0;
        }
        if (!positive) continue;
        const fuzz::Mask wanted = canonical | fuzz::Mask{1} << v;
        for (const fuzz::Mask set : sets) {
          if ((set & wanted) == wanted && fuzz::valueOf(graph, chosen, set) == optimum) {
            canonical = wanted;
            break;
          }
        }
      }
      require(fuzz::maskOf(result.vertices) == canonical,
              "canonical ties gave the set " + std::to_string(fuzz::maskOf(result.vertices)) +
                  ", not " + std::to_string(canonical) + " (bit masks)");
    }
  } else {
    require(result.status == RunStatus::kNodeLimit, "a solve without limits did not end optimal");
  }
  return 0;
}
