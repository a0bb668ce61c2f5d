// Feeds arbitrary bytes to the companion reader as the companion file of a
// small fixed graph. Contract: either an InputError whose message names the
// file, or exactly scenarioCount lists, each an independent set of the graph
// (in range, no repeats, no adjacent pair), equal to what the line-and-token
// procedure with std::getline and std::stoi reads from the same text.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_contract.h"
#include "model/graph.h"
#include "model/input_error.h"
#include "population/standard_solutions.h"
#include "test_support.h"

namespace robust_mis::fuzz {
namespace {

const std::string kFileName = "G_standard_solutions_fixed.txt";

// 0-1-2-3-0 is a 4-cycle, 4 is joined to itself, 5-6 is recorded twice, 7 is
// isolated; three scenarios with negative and zero weights.
const Graph& fixedGraph() {
  static const Graph graph = Graph::fromText(
      "8 7 3\n"
      "e 0 1\ne 1 2\ne 2 3\ne 3 0\ne 4 4\ne 5 6\ne 6 5\n"
      "5 3 8 1 0 -2 4 9\n"
      "2 7 4 6 1 1 1 1\n"
      "-1 0 3 3 3 3 3 0\n",
      "fixed.txt");
  return graph;
}

// The reading procedure step by step: a line by std::getline (a CR before
// the LF belongs to the line end), the list field between the first two
// commas, tokens each ended by a blank, converted by std::stoi.
// Returns false where std::stoi throws.
bool readByProcedure(const std::string& text, std::int32_t scenarioCount, Population& lists) {
  std::istringstream in(text);
  for (std::int32_t i = 0; i < scenarioCount; ++i) {
    std::string line;
    VertexList list;
    if (std::getline(in, line)) {
      if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
      if (const auto first = line.find(','); first != std::string::npos) line.erase(0, first + 1);
      if (const auto second = line.find(','); second != std::string::npos) line.erase(second);
      for (auto blank = line.find(' '); blank != std::string::npos; blank = line.find(' ')) {
        try {
          list.push_back(std::stoi(line.substr(0, blank)));
        } catch (const std::logic_error&) {
          return false;
        }
        line.erase(0, blank + 1);
      }
    }
    lists.push_back(list);
  }
  return true;
}

}  // namespace
}  // namespace robust_mis::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace robust_mis;
  const Graph& graph = fuzz::fixedGraph();
  const std::string text(reinterpret_cast<const char*>(data), size);

  Population expected;
  const bool converts = fuzz::readByProcedure(text, graph.scenarioCount, expected);

  Population lists;
  try {
    lists = parseStandardSolutions(text, graph.scenarioCount, fuzz::kFileName);
  } catch (const InputError& error) {
    fuzz::requireNamesFile(error.what(), fuzz::kFileName);
    fuzz::require(!converts, "a token std::stoi converts was rejected");
    return 0;
  }
  fuzz::require(converts, "a token std::stoi rejects was accepted");
  fuzz::require(lists == expected, "the lists differ from the reading procedure");

  try {
    checkStandardSolutions(graph, lists, fuzz::kFileName);
  } catch (const InputError& error) {
    fuzz::requireNamesFile(error.what(), fuzz::kFileName);
    bool anyBad = false;
    for (const VertexList& list : lists) anyBad = anyBad || !testing::isIndependentSet(graph, list);
    fuzz::require(anyBad, "a population of independent sets was rejected");
    return 0;
  }
  fuzz::require(lists.size() == static_cast<std::size_t>(graph.scenarioCount),
                "not one list per scenario");
  for (const VertexList& list : lists) {
    fuzz::require(testing::isIndependentSet(graph, list), "an accepted list is no independent set");
  }
  return 0;
}
