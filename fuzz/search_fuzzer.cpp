// Decodes the bytes into a small instance (self-joining and repeated records,
// isolated vertices, complete graphs, negative, zero and large weights, zero
// or one vertex) and a valid companion file built from greedy lists, writes
// both, loads them as the program does, runs a short search (with or without
// the fill stage) and then the search's default operators one at a time.
// Contract: the well-formed files load; a search over fewer than four members
// fails with SearchError and any other search returns an independent set
// whose value is its robust value, no worse than any initial member, maximal
// unless it is a companion list, and the same for the same seed; every seed
// and every member the fill stage appends is a maximal independent set, the
// appended ones distinct; the companion lists come back as written; the
// repair, the crossover and the complement rebuild give maximal independent
// sets.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "construct/ranked_greedy.h"
#include "fuzz_contract.h"
#include "fuzz_instance.h"
#include "model/graph.h"
#include "model/input_error.h"
#include "model/random_draw.h"
#include "model/robust_value.h"
#include "population/fill_population.h"
#include "population/seed_population.h"
#include "population/standard_solutions.h"
#include "search/operator_set.h"
#include "search/search_loop.h"
#include "test_support.h"

namespace robust_mis::fuzz {
namespace {

struct Instance {
  std::string text;
  std::string companion;
  Population companionLists;
  std::uint32_t seed = 0;
};

// One companion line per scenario: empty, a greedy list, its first half, or
// fuzzed vertices kept while they stay independent.
void writeCompanion(ByteSource& bytes, const Graph& graph, std::uint8_t shape, Instance& instance) {
  const Population greedy = seedsByWeight(graph);
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    VertexList list;
    const VertexList& seed = greedy[static_cast<std::size_t>(s)];
    switch (bytes.below(4)) {
      case 0:
        break;
      case 1:
        list = seed;
        break;
      case 2:
        list.assign(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(seed.size() / 2));
        break;
      default:
        for (std::int32_t i = bytes.below(8); i > 0 && graph.vertexCount > 0; --i) {
          const std::int32_t v = bytes.below(graph.vertexCount);
          VertexList extended = list;
          extended.push_back(v);
          if (testing::isIndependentSet(graph, extended)) list = extended;
        }
    }
    instance.companion += std::to_string(s) + ',';
    for (const std::int32_t v : list) instance.companion += std::to_string(v) + ' ';
    instance.companion += ",0";
    instance.companion += (shape & kCrLf) ? "\r\n" : "\n";
    instance.companionLists.push_back(list);
  }
}

// Files written once per process and overwritten by every input.
struct Files {
  std::string directory;
  std::string instance;
  std::string companion;
};

// Kept for the whole process (never destroyed, so that the exit handler
// can still read it).
const Files& files() {
  static const Files* const paths = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "robust-mis-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) contractBroken("cannot make a temporary directory");
    std::atexit([] { std::filesystem::remove_all(files().directory); });
    return new Files{pattern, pattern + "/instance.txt",
                     pattern + "/" + kStandardSolutionsPrefix + "instance.txt"};
  }();
  return *paths;
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  require(static_cast<bool>(out), "cannot write " + path);
}

std::int32_t totalWeight(const Graph& graph, std::int32_t v) {
  std::int32_t total = 0;
  for (const auto& row : graph.scenarioWeights) total += row[static_cast<std::size_t>(v)];
  return total;
}

void checkOperators(ByteSource& bytes, const Graph& graph, const OperatorSet& operators,
                    const Population& population) {
  const std::int32_t n = graph.vertexCount;

  // The repair on a fuzzed list with repeats and adjacent pairs: a maximal
  // independent set that starts with a heaviest listed vertex.
  VertexList list;
  for (std::int32_t i = bytes.below(16); i > 0 && n > 0; --i) list.push_back(bytes.below(n));
  VertexList listed = list;
  const VertexList repaired = operators.repairHook(graph, listed);
  require(testing::isMaximalIndependentSet(graph, repaired), "repair: not maximal independent");
  if (!list.empty()) {
    std::int32_t heaviest = totalWeight(graph, list[0]);
    for (const std::int32_t v : list) heaviest = std::max(heaviest, totalWeight(graph, v));
    require(!repaired.empty() && totalWeight(graph, repaired[0]) == heaviest &&
                std::find(list.begin(), list.end(), repaired[0]) != list.end(),
            "repair: the first vertex taken is not a heaviest listed one");
  }

  const auto member = [&]() -> const VertexList& {
    return population[static_cast<std::size_t>(
        bytes.below(static_cast<std::int32_t>(population.size())))];
  };
  for (std::int32_t round = 1 + bytes.below(4); round > 0; --round) {
    const VertexList& parentA = member();
    const VertexList& parentB = member();
    const VertexList child = operators.crossoverHook(graph, parentA, parentB, operators.repairHook);
    require(testing::isMaximalIndependentSet(graph, child), "crossover: not maximal independent");
    const VertexList mutated = operators.mutationHook(graph, member(), operators.repairHook);
    require(testing::isMaximalIndependentSet(graph, mutated),
            "complement rebuild: not maximal independent");
  }
}

// The search from `seed`, or nothing when it refuses the population.
std::optional<Solution> search(const Graph& graph, std::uint32_t seed, std::int32_t budget,
                               bool fill) {
  SearchOptions options;
  options.budget = budget;
  options.fill = fill;
  seedRandomDraw(seed);
  try {
    return runSearch(graph, options);
  } catch (const SearchError&) {
    return std::nullopt;
  }
}

void checkSearch(const std::optional<Solution>& best, const Graph& graph,
                 const Population& population, std::int32_t companionStart) {
  const bool searchable = population.size() >= 4;
  require(best.has_value() == searchable, searchable ? "a searchable population was refused"
                                                     : "a population below four was searched");
  if (!best) return;
  require(testing::isIndependentSet(graph, best->vertices), "the best is no independent set");
  require(best->value == robustValue(graph, best->vertices), "the best's value is not its own");
  for (const VertexList& member : population) {
    require(best->value >= robustValue(graph, member), "the best is worse than a seed");
  }
  if (!testing::isMaximalIndependentSet(graph, best->vertices)) {
    require(std::find(population.begin() + companionStart, population.end(), best->vertices) !=
                population.end(),
            "a best that is not maximal is not a companion list");
  }
}

}  // namespace
}  // namespace robust_mis::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace robust_mis;
  using fuzz::require;
  fuzz::ByteSource bytes(data, size);
  const fuzz::DecodedInstance decoded = fuzz::decodeInstance(bytes, 24);
  const std::int32_t k = decoded.scenarioCount;
  const std::uint8_t shape = decoded.shape;

  fuzz::Instance instance;
  instance.text = decoded.text;
  const fuzz::Files& files = fuzz::files();
  fuzz::writeFile(files.instance, instance.text);
  const Graph graph = [&] {
    try {
      Graph loaded(files.instance);
      buildAdjacencyMatrix(loaded, "the evolutionary search");
      return loaded;
    } catch (const InputError& error) {
      fuzz::contractBroken(std::string("a well-formed instance was rejected: ") + error.what());
    }
  }();
  fuzz::writeCompanion(bytes, graph, shape, instance);
  fuzz::writeFile(files.companion, instance.companion);
  const bool fill = (shape & fuzz::kFill) != 0;
  const std::uint32_t seed = bytes.word();
  const std::int32_t budget = 50 + bytes.below(151);

  // The search; without the fill stage (whose give-up loop dominates the time
  // on tiny graphs) once more from the same seed, which must give the same
  // result.
  const std::optional<Solution> best = fuzz::search(graph, seed, budget, fill);
  if (!fill) {
    const std::optional<Solution> again = fuzz::search(graph, seed, budget, fill);
    require(best.has_value() == again.has_value() &&
                (!best || (best->vertices == again->vertices && best->value == again->value)),
            "the same seed gave another search");
  }

  // The search's initial population, rebuilt: the seeds take no draw, so the
  // fill stage meets the same draws as in the search.
  const OperatorSet operators;
  seedRandomDraw(seed);
  Population population;
  try {
    population = operators.seedHook(graph, standardSolutionsFileName(graph.fileName), {});
  } catch (const InputError& error) {
    fuzz::contractBroken(std::string("a valid companion was rejected: ") + error.what());
  }
  const auto seeds = 3 * static_cast<std::size_t>(k);
  require(population.size() == seeds, "not three members per scenario");
  if (fill) fillPopulation(graph, population, operators.repairHook);
  require(
      population.size() >= seeds && population.size() <= std::max<std::size_t>(seeds, kFillTarget),
      "the fill stage left a population of the wrong size");
  for (std::size_t i = 0; i < population.size(); ++i) {
    if (i < 2 * static_cast<std::size_t>(k) || i >= seeds) {
      require(testing::isMaximalIndependentSet(graph, population[i]),
              "a greedy seed or a fill member is not a maximal independent set");
    } else {
      require(population[i] == instance.companionLists[i - 2 * static_cast<std::size_t>(k)],
              "a companion list did not come back as written");
    }
    if (i >= seeds) {
      require(std::find(population.begin(), population.begin() + static_cast<std::ptrdiff_t>(i),
                        population[i]) == population.begin() + static_cast<std::ptrdiff_t>(i),
              "the fill stage appended a copy of a member");
    }
  }
  fuzz::checkSearch(best, graph, population, 2 * k);
  fuzz::checkOperators(bytes, graph, operators, population);
  return 0;
}
