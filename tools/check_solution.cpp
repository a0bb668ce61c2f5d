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
#include "app/file_digest.h"
#include "app/output_file.h"
#include "model/graph.h"
#include "model/independence.h"
#include "model/input_error.h"
#include "model/text_file.h"

namespace {

using robust_mis::InputError;

// A vertex as the file lists it: its number in the instance's numbering and
// where it stands, for the messages.
struct ListedVertex {
  std::int64_t number = 0;
  long line = 0;
  std::size_t item = 0;         // from 1
  std::size_t itemsOnLine = 0;  // the line's vertices
};

// A header line of a solution file and what it says.
template <class T>
struct HeaderField {
  long line = 0;
  T value{};
};

// The set as the file gives it, in file order, the value the file claims for
// it (none for a bare list), and what a solution file's header says of the
// instance.
struct ClaimedSet {
  std::vector<ListedVertex> vertices;
  std::optional<std::int64_t> value;
  std::optional<HeaderField<std::string>> instanceSha256;
  std::optional<std::string> instanceName;
  std::optional<HeaderField<std::int64_t>> vertexBase;
};

constexpr std::string_view kSolutionHeader = "# robust-mis solution";
constexpr const char* kStandardInput = "standard input";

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

// The vertices of line `line` (from 1), every item one; an item is named by
// its place when the line holds several.
void addVertices(const std::vector<std::string>& tokens, const std::string& file, long line,
                 std::vector<ListedVertex>& vertices) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string what =
        tokens.size() == 1 ? "a vertex" : "a vertex as item " + std::to_string(i + 1);
    vertices.push_back({numberAt(tokens[i], file, line, what), line, i + 1, tokens.size()});
  }
}

// The solution file: the header line, then "#" comment lines, one of them
// "# value V", and one vertex per line; blank lines are skipped. The lines
// "# instance", "# instance_sha256" and "# vertex_base" are kept for the
// checks against the instance.
ClaimedSet readSolutionFile(const std::vector<std::string>& lines, const std::string& file) {
  ClaimedSet set;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const long lineNumber = static_cast<long>(i) + 1;
    const std::vector<std::string> tokens = tokensOf(lines[i]);
    if (tokens.empty()) continue;
    if (tokens[0][0] == '#') {
      if (tokens[0] != "#" || tokens.size() < 2) continue;
      const std::string& key = tokens[1];
      if (key != "value" && key != "instance_sha256" && key != "vertex_base") {
        if (key == "instance" && tokens.size() > 2) {
          // The rest of the line: a path may hold blanks.
          const std::string& line = lines[i];
          const std::size_t from = line.find_first_not_of(" \t", line.find("instance") + 8);
          set.instanceName = line.substr(from, line.find_last_not_of(" \t") + 1 - from);
        }
        continue;
      }
      if (tokens.size() != 3) {
        const char* item = key == "value" ? "V" : key == "vertex_base" ? "B" : "H";
        throw InputError(file, lineNumber,
                         "expected \"# " + key + " " + item + "\", one item after the key");
      }
      const bool repeated = key == "value"             ? set.value.has_value()
                            : key == "instance_sha256" ? set.instanceSha256.has_value()
                                                       : set.vertexBase.has_value();
      if (repeated) throw InputError(file, lineNumber, "a second \"# " + key + "\" line");
      if (key == "value") {
        set.value = numberAt(tokens[2], file, lineNumber, "the value");
      } else if (key == "instance_sha256") {
        set.instanceSha256 = HeaderField<std::string>{lineNumber, tokens[2]};
      } else {
        set.vertexBase = HeaderField<std::int64_t>{
            lineNumber, numberAt(tokens[2], file, lineNumber, "the vertex base")};
      }
      continue;
    }
    if (tokens.size() != 1) {
      throw InputError(
          file, lineNumber,
          "expected one vertex on the line, found " + std::to_string(tokens.size()) + " items");
    }
    addVertices(tokens, file, lineNumber, set.vertices);
  }
  if (!set.value) throw InputError(file, "the file claims no value (no \"# value V\" line)");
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
                         std::string(kSolutionHeader) +
                         "\"; a bare list of vertices needs --list)");
  }
  ClaimedSet set;
  set.value = numberAt(first[0], file, 1, "the value");
  if (lines.size() > 1) addVertices(tokensOf(lines[1]), file, 2, set.vertices);
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string> tokens = tokensOf(lines[i]);
    if (!tokens.empty()) {
      throw InputError(file, static_cast<long>(i) + 1,
                       "expected nothing after the line of vertices, found \"" +
                           robust_mis::shownToken(tokens[0]) +
                           "\" (a bare list of vertices "
                           "needs --list)");
    }
  }
  return set;
}

// A bare list of vertices (another solver's output): every item of every line
// a vertex, one a line or several separated by blanks; blank lines are
// skipped. It claims no value.
ClaimedSet readBareList(const std::vector<std::string>& lines, const std::string& file) {
  ClaimedSet set;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    addVertices(tokensOf(lines[i]), file, static_cast<long>(i) + 1, set.vertices);
  }
  return set;
}

// With `bareList` a bare list of vertices; otherwise either form the program
// writes, told apart by the first line.
ClaimedSet readClaimedSet(const std::string& text, const std::string& file, bool bareList) {
  const std::vector<std::string> lines = linesOf(text);
  if (bareList) return readBareList(lines, file);
  if (!lines.empty() && lines[0] == kSolutionHeader) return readSolutionFile(lines, file);
  return readPrintedSolution(lines, file);
}

// Where a listed vertex stands: "line 4", or "line 2, item 3" on a line of
// several.
std::string placeOf(const ListedVertex& v) {
  std::string place = "line " + std::to_string(v.line);
  if (v.itemsOnLine > 1) place += ", item " + std::to_string(v.item);
  return place;
}

std::string placesOf(const ListedVertex& a, const ListedVertex& b) {
  if (a.itemsOnLine == 1 && b.itemsOnLine == 1) {
    return "lines " + std::to_string(a.line) + " and " + std::to_string(b.line);
  }
  if (a.line == b.line) {
    return "line " + std::to_string(a.line) + ", items " + std::to_string(a.item) + " and " +
           std::to_string(b.item);
  }
  return placeOf(a) + "; " + placeOf(b);
}

// Why the list is not an independent set of the graph, or "" when it is: the
// first vertex out of range, else the first one listed twice, else the first
// adjacent pair (the earliest listed vertex adjacent to one listed before it,
// with the first such one). A record joining a vertex to itself bars nothing,
// as everywhere in the system: only pairs of distinct vertices are tested.
// Vertices are shown as the file gives them, numbered from the graph's base.
std::string firstFault(const robust_mis::Graph& graph, const std::vector<ListedVertex>& vertices) {
  const std::int64_t n = graph.vertexCount;
  const std::int64_t base = graph.vertexBase;
  const auto index = [base](const ListedVertex& v) {
    return static_cast<std::size_t>(v.number - base);
  };
  for (const ListedVertex& v : vertices) {
    if (v.number < base || v.number >= n + base) {
      return "vertex " + std::to_string(v.number) + " is outside " +
             (n == 0 ? std::string("the instance, which has no vertices")
                     : std::to_string(base) + ".." + std::to_string(n - 1 + base)) +
             " (" + placeOf(v) + ")";
    }
  }
  // The first listing of each vertex, by its place in the list.
  std::vector<std::size_t> first(static_cast<std::size_t>(n), vertices.size());
  for (std::size_t j = 0; j < vertices.size(); ++j) {
    std::size_t& seen = first[index(vertices[j])];
    if (seen != vertices.size()) {
      return "vertex " + std::to_string(vertices[j].number) + " is listed twice (" +
             placesOf(vertices[seen], vertices[j]) + ")";
    }
    seen = j;
  }
  robust_mis::VertexList list;
  list.reserve(vertices.size());
  for (const ListedVertex& v : vertices) list.push_back(static_cast<std::int32_t>(index(v)));
  if (const auto pair = robust_mis::firstAdjacentPair(graph.neighbours, list)) {
    const ListedVertex& earlier = vertices[pair->earlier];
    const ListedVertex& later = vertices[pair->later];
    return "vertices " + std::to_string(earlier.number) + " and " + std::to_string(later.number) +
           " are adjacent (" + placesOf(earlier, later) + ")";
  }
  return "";
}

// A solution file's header against the instance: the SHA-256 of the instance
// file and the numbering must be the instance's own.
void checkHeader(const ClaimedSet& set, const robust_mis::Graph& graph, const std::string& instance,
                 const std::string& shownSolution) {
  if (set.instanceSha256) {
    const std::string actual = robust_mis::fileSha256(instance);
    if (set.instanceSha256->value != actual) {
      throw InputError(shownSolution, set.instanceSha256->line,
                       "the solution is for the instance with SHA-256 " +
                           set.instanceSha256->value +
                           (set.instanceName ? " (" + *set.instanceName + ")" : std::string()) +
                           ", but " + instance + " has SHA-256 " + actual);
    }
  }
  if (set.vertexBase && set.vertexBase->value != graph.vertexBase) {
    throw InputError(shownSolution, set.vertexBase->line,
                     "the file numbers the vertices from " + std::to_string(set.vertexBase->value) +
                         ", but " + instance + " numbers them from " +
                         std::to_string(graph.vertexBase));
  }
}

// The report on standard output; returns the exit status, 0 for a valid set.
// SOLUTION "-" is standard input.
int check(const robust_mis::Graph& graph, const std::string& instance, const std::string& solution,
          bool bareList) {
  const bool standardInput = solution == "-";
  const std::string shown = standardInput ? kStandardInput : solution;
  const ClaimedSet set = readClaimedSet(
      robust_mis::readTextFile(standardInput ? "/dev/stdin" : solution), shown, bareList);
  checkHeader(set, graph, instance, shown);
  std::ostringstream out;
  out << "vertices: " << set.vertices.size() << '\n';
  // The instance format lets a record join a vertex to itself; the system
  // reads it as barring nothing, and says so where it matters.
  const auto selfJoined = static_cast<std::int64_t>(graph.selfJoined.size());
  const std::int32_t firstSelfJoined = selfJoined > 0 ? graph.selfJoined.front() : -1;
  if (selfJoined > 0) {
    out << "note: the instance joins " << selfJoined << " vertex" << (selfJoined == 1 ? "" : "es")
        << " to itself (the first: " << firstSelfJoined + graph.vertexBase
        << "); such a record bars no vertex from a set\n";
  }
  int status = 1;
  if (const std::string fault = firstFault(graph, set.vertices); !fault.empty()) {
    out << "invalid: " << fault << '\n';
  } else {
    std::vector<std::int64_t> weights;
    for (const std::vector<std::int32_t>& row : graph.scenarioWeights) {
      std::int64_t sum = 0;
      for (const ListedVertex& v : set.vertices) {
        sum += row[static_cast<std::size_t>(v.number - graph.vertexBase)];
      }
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
    if (set.value && *set.value != value) {
      out << "invalid: the file claims the value " << *set.value << ", the set's value is " << value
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
  bool bareList = false;
  return robust_mis::runCommandLine(
      "check-solution", argc, argv, std::cout, std::cerr,
      [&](CLI::App& app) -> robust_mis::CommandBody {
        app.description(
            "Checks a set of vertices against the instance, sharing no code with the search\n"
            "or the exact solver beyond the instance reader. SOLUTION (- for standard\n"
            "input) is either\n"
            "  a solution file (robust-mis --output): the line \"# robust-mis solution\",\n"
            "    then \"#\" lines, among them \"# value V\", and one vertex per line; blank\n"
            "    lines are skipped. \"# instance_sha256 H\" must be the SHA-256 of INSTANCE\n"
            "    and \"# vertex_base B\" its numbering, where the file has them; the other\n"
            "    \"#\" lines are not checked;\n"
            "  or the output of robust-mis --print-solution: the value on the first line,\n"
            "    the vertices on the second, separated by blanks (empty or missing for\n"
            "    the empty set), then nothing but blank lines;\n"
            "  or, with --list, a bare list of vertices (another solver's output): one a\n"
            "    line or separated by blanks, nothing else; it claims no value.\n"
            "Vertices are numbered as the instance file numbers them: from 1 for DIMACS\n"
            "and METIS, from 0 for the instance format and edge lists. They may come in\n"
            "any order.\n"
            "Standard output, for a set of N vertices:\n"
            "  vertices: N\n"
            "  independent: yes\n"
            "  weights: W0 W1 ...       (the set's weight in each scenario)\n"
            "  value: V                 (the smallest weight; 0 for the empty set)\n"
            "  binding scenarios: S ... (those whose weight is V, numbered from 0)\n"
            "  valid\n"
            "A set that is no independent set of the instance gets, after the first line,\n"
            "only \"invalid: \" and the first fault found, with where the file lists it:\n"
            "\"vertex 300 is outside 0..299 (line 9)\", else \"vertex 5 is listed twice\n"
            "(lines 3 and 8)\", else \"vertices 3 and 17 are adjacent (line 2, items 1 and\n"
            "4)\" (the earliest listed vertex adjacent to one listed before it, and the\n"
            "first such one). A set whose value is not the one the file claims ends with\n"
            "\"invalid: the file claims the value 410, the set's value is 409\" in place\n"
            "of \"valid\". A record joining a vertex to itself does not bar that vertex\n"
            "from a set, as everywhere in the system.\n"
            "Exit status: 0 for a valid set, 1 for an invalid one and for a file that\n"
            "cannot be read or parsed or whose header names another instance (nothing on\n"
            "standard output; on standard error \"check-solution: FILE:LINE: what is\n"
            "wrong\", the line left out where the fault is the whole file's), 2 for a bad\n"
            "command line.\n");
        robust_mis::addText(app, "INSTANCE", instance, "The instance file")
            ->type_name("")
            ->required();
        robust_mis::addText(app, "SOLUTION", solution,
                            "The solution file, the program's --print-solution\n"
                            "output, or with --list a bare list of vertices;\n- is standard input")
            ->type_name("")
            ->required();
        robust_mis::addGraphInput(app, graphInput);
        robust_mis::addFlag(app, "--list", bareList,
                            "SOLUTION is a bare list of vertices, one a line or\n"
                            "separated by blanks, in the instance's numbering");
        return [&] { return check(graphInput.load(instance), instance, solution, bareList); };
      });
}
