// check-solution: checks a set of vertices against an instance, on its own
// terms: whether the set is independent, its weight in every scenario, its
// robust value, the scenarios that bind, and whether the value the file claims
// is that value. It shares nothing with the search or the solver beyond the
// instance reader, and tests independence pair by pair through the graph's
// own test, so that its verdict can be trusted by whoever doubts theirs.

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/decimal_number.h"
#include "app/output_file.h"
#include "model/graph.h"
#include "model/input_error.h"
#include "model/text_file.h"

namespace {

using robust_mis::InputError;

// The set as the file gives it, in file order, and the value the file claims
// for it.
struct ClaimedSet {
  std::vector<std::int64_t> vertices;
  std::int64_t value = 0;
};

constexpr std::string_view kSolutionHeader = "# robust-mis solution";

std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> tokensOf(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> tokens;
  for (std::string token; words >> token;) tokens.push_back(token);
  return tokens;
}

// A whole number in the grammar of every number the system reads on its
// command lines: an optional '-' and decimal digits.
std::int64_t numberAt(const std::string& token, const std::string& file, long line,
                      const std::string& what) {
  const auto reading = robust_mis::readWholeNumber<std::int64_t>(
      token, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
  const std::string shown = "\"" + robust_mis::shownToken(token) + "\"";
  switch (reading.fault) {
    case robust_mis::NumberFault::kNone:
      break;
    case robust_mis::NumberFault::kMalformed:
    case robust_mis::NumberFault::kNegative:
      throw InputError(
          file, line,
          "expected " + what + " (a whole number, decimal digits only), found " + shown);
    case robust_mis::NumberFault::kOutOfRange:
      throw InputError(file, line,
                       "expected " + what + ", found " + shown + ", beyond the 64-bit range");
  }
  return reading.value;
}

// The solution file: the header line, then "#" comment lines, one of them
// "# value V", and one vertex per line; blank lines are skipped.
ClaimedSet readSolutionFile(const std::vector<std::string>& lines, const std::string& file) {
  ClaimedSet set;
  std::optional<std::int64_t> value;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const long lineNumber = static_cast<long>(i) + 1;
    const std::vector<std::string> tokens = tokensOf(lines[i]);
    if (tokens.empty()) continue;
    if (tokens[0][0] == '#') {
      if (tokens[0] != "#" || tokens.size() < 2 || tokens[1] != "value") continue;
      if (tokens.size() != 3) {
        throw InputError(file, lineNumber, "expected \"# value V\", with V a whole number");
      }
      if (value) throw InputError(file, lineNumber, "a second \"# value\" line");
      value = numberAt(tokens[2], file, lineNumber, "the value");
      continue;
    }
    if (tokens.size() != 1) {
      throw InputError(
          file, lineNumber,
          "expected one vertex on the line, found " + std::to_string(tokens.size()) + " items");
    }
    set.vertices.push_back(numberAt(tokens[0], file, lineNumber, "a vertex"));
  }
  if (!value) throw InputError(file, "the file claims no value (no \"# value V\" line)");
  set.value = *value;
  return set;
}

// The program's --print-solution output: the value alone on the first line,
// the vertices on the second (which may be empty or missing), and nothing
// after them but blank lines.
ClaimedSet readPrintedSolution(const std::vector<std::string>& lines, const std::string& file) {
  if (lines.empty()) throw InputError(file, "the file is empty");
  const std::vector<std::string> first = tokensOf(lines[0]);
  if (first.size() != 1) {
    throw InputError(file, 1,
                     "expected the value alone on the line (a solution file starts with \"" +
                         std::string(kSolutionHeader) + "\")");
  }
  ClaimedSet set;
  set.value = numberAt(first[0], file, 1, "the value");
  if (lines.size() > 1) {
    for (const std::string& token : tokensOf(lines[1])) {
      set.vertices.push_back(numberAt(token, file, 2, "a vertex"));
    }
  }
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string> tokens = tokensOf(lines[i]);
    if (!tokens.empty()) {
      throw InputError(file, static_cast<long>(i) + 1,
                       "expected nothing after the line of vertices, found \"" +
                           robust_mis::shownToken(tokens[0]) + "\"");
    }
  }
  return set;
}

// Either form the system writes, told apart by the first line.
ClaimedSet readClaimedSet(const std::string& file) {
  const std::vector<std::string> lines = linesOf(robust_mis::readTextFile(file));
  if (!lines.empty() && lines[0] == kSolutionHeader) return readSolutionFile(lines, file);
  return readPrintedSolution(lines, file);
}

// Why the list is not an independent set of the graph, or "" when it is: the
// first vertex out of range, else the first one listed twice, else the first
// adjacent pair (the earliest listed vertex adjacent to one listed before it,
// with the first such one). A record joining a vertex to itself bars nothing,
// as everywhere in the system: only pairs of distinct vertices are tested.
std::string firstFault(const robust_mis::Graph& graph, const std::vector<std::int64_t>& vertices) {
  const std::int64_t n = graph.vertexCount;
  for (const std::int64_t v : vertices) {
    if (v < 0 || v >= n) {
      return "vertex " + std::to_string(v) + " is outside " +
             (n == 0 ? std::string("the instance, which has no vertices")
                     : "0.." + std::to_string(n - 1));
    }
  }
  std::vector<char> listed(static_cast<std::size_t>(n), 0);
  for (const std::int64_t v : vertices) {
    if (listed[static_cast<std::size_t>(v)] != 0) {
      return "vertex " + std::to_string(v) + " is listed twice";
    }
    listed[static_cast<std::size_t>(v)] = 1;
  }
  // Row v against the vertices before it: one row at a time stays in cache.
  for (std::size_t j = 0; j < vertices.size(); ++j) {
    const auto v = static_cast<std::int32_t>(vertices[j]);
    for (std::size_t i = 0; i < j; ++i) {
      const auto u = static_cast<std::int32_t>(vertices[i]);
      if (graph.adjacency.test(v, u)) {
        return "vertices " + std::to_string(u) + " and " + std::to_string(v) + " are adjacent";
      }
    }
  }
  return "";
}

// The report on standard output; returns the exit status, 0 for a valid set.
int check(const robust_mis::Graph& graph, const std::string& solution) {
  const ClaimedSet set = readClaimedSet(solution);
  std::ostringstream out;
  out << "vertices: " << set.vertices.size() << '\n';
  // The instance format lets a record join a vertex to itself; the system
  // reads it as barring nothing, and says so where it matters.
  std::int64_t selfJoined = 0;
  std::int32_t firstSelfJoined = -1;
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    if (graph.adjacency.test(v, v)) {
      if (selfJoined++ == 0) firstSelfJoined = v;
    }
  }
  if (selfJoined > 0) {
    out << "note: the instance joins " << selfJoined << " vertex" << (selfJoined == 1 ? "" : "es")
        << " to itself (the first: " << firstSelfJoined
        << "); such a record bars no vertex from a set\n";
  }
  int status = 1;
  if (const std::string fault = firstFault(graph, set.vertices); !fault.empty()) {
    out << "invalid: " << fault << '\n';
  } else {
    std::vector<std::int64_t> weights;
    for (const std::vector<std::int32_t>& row : graph.scenarioWeights) {
      std::int64_t sum = 0;
      for (const std::int64_t v : set.vertices) sum += row[static_cast<std::size_t>(v)];
      weights.push_back(sum);
    }
    // An instance has at least one scenario.
    const std::int64_t value = *std::min_element(weights.begin(), weights.end());
    out << "independent: yes\nweights:";
    for (const std::int64_t w : weights) out << ' ' << w;
    out << "\nvalue: " << value << "\nbinding scenarios:";
    for (std::size_t s = 0; s < weights.size(); ++s) {
      if (weights[s] == value) out << ' ' << s;
    }
    out << '\n';
    if (set.value != value) {
      out << "invalid: the file claims the value " << set.value << ", the set's value is " << value
          << '\n';
    } else {
      out << "valid\n";
      status = 0;
    }
  }
  std::cout << out.str();
  robust_mis::finishStandardOutput(std::cout);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string instance;
  robust_mis::GraphInput graphInput;
  std::string solution;
  return robust_mis::runCommandLine(
      "check-solution", argc, argv, std::cout, std::cerr,
      [&](CLI::App& app) -> robust_mis::CommandBody {
        app.description(
            "Checks a set of vertices against the instance, sharing no code with the search\n"
            "or the exact solver beyond the instance reader. SOLUTION is either\n"
            "  a solution file (robust-mis --output): the line \"# robust-mis solution\",\n"
            "    then \"#\" lines, among them \"# value V\" (the others are not checked),\n"
            "    and one vertex per line; blank lines are skipped;\n"
            "  or the output of robust-mis --print-solution: the value on the first line,\n"
            "    the vertices on the second, separated by blanks (empty or missing for\n"
            "    the empty set), then nothing but blank lines.\n"
            "The vertices may come in any order. /dev/stdin reads a pipe.\n"
            "Standard output, for a set of N vertices:\n"
            "  vertices: N\n"
            "  independent: yes\n"
            "  weights: W0 W1 ...       (the set's weight in each scenario)\n"
            "  value: V                 (the smallest weight; 0 for the empty set)\n"
            "  binding scenarios: S ... (those whose weight is V, numbered from 0)\n"
            "  valid\n"
            "A set that is no independent set of the instance gets, after the first line,\n"
            "only \"invalid: \" and the first fault found: \"vertex 300 is outside 0..299\",\n"
            "else \"vertex 5 is listed twice\", else \"vertices 3 and 17 are adjacent\"\n"
            "(the earliest listed vertex adjacent to one listed before it, and the first\n"
            "such one). A set whose value is not the one the file claims ends with\n"
            "\"invalid: the file claims the value 410, the set's value is 409\" in place\n"
            "of \"valid\". A record joining a vertex to itself does not bar that vertex\n"
            "from a set, as everywhere in the system.\n"
            "Exit status: 0 for a valid set, 1 for an invalid one and for a file that\n"
            "cannot be read or parsed (nothing on standard output; on standard error\n"
            "\"check-solution: FILE:LINE: what is wrong\", the line left out where the\n"
            "fault is the whole file's), 2 for a bad command line.\n");
        robust_mis::addText(app, "INSTANCE", instance, "The instance file")
            ->type_name("")
            ->required();
        robust_mis::addText(app, "SOLUTION", solution,
                            "The solution file, or the program's\n--print-solution output")
            ->type_name("")
            ->required();
        robust_mis::addGraphInput(app, graphInput);
        return [&] { return check(graphInput.load(instance), solution); };
      });
}
