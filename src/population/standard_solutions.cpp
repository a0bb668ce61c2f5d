/*
 * Locates, parses and checks the companion file that holds one precomputed vertex list per
 * scenario. Loading runs in two passes: the text is first turned into lists of plain integers, and
 * these are then checked against the graph. Parsing keeps one list per line, empty ones included,
 * so a list's index gives both its scenario and its line number in error messages.
 */
#include "population/standard_solutions.h"

#include <filesystem>
#include <limits>

#include "model/independence.h"
#include "model/input_error.h"
#include "model/text_file.h"
#include "model/vertex_set.h"

namespace robust_mis {

namespace {

bool isConversionSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// std::stoi in base 10, with the file and line in place of the bare
// std::invalid_argument and std::out_of_range it would throw.
std::int32_t convertToken(std::string_view token, const std::string& fileName, long line) {
  std::size_t i = 0;
  while (i < token.size() && isConversionSpace(token[i])) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  // A sign alone, as in "-", fails here as well: at least one digit must follow it.
  if (i >= token.size() || token[i] < '0' || token[i] > '9') {
    throw InputError(fileName, line,
                     "the token \"" + shownToken(token) + "\" holds no number" +
                         (token.empty() ? " (two blanks in a row, or a blank first)" : ""));
  }
  std::int64_t magnitude = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (token[i] - '0');
    // Stopping just past 2^31 keeps a long digit string from overflowing the 64-bit magnitude.
    // 2147483648 itself gets through, because with a minus sign it is the smallest 32-bit value;
    // without one the range test below rejects it.
    if (magnitude > (std::int64_t{1} << 31)) break;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max() ||
      value < std::numeric_limits<std::int32_t>::min()) {
    throw InputError(fileName, line,
                     "the token \"" + shownToken(token) + "\" is outside the 32-bit integer range");
  }
  return static_cast<std::int32_t>(value);
}

// The list field of a line: after the first comma, up to the second.
std::string_view listField(std::string_view line) {
  // For "x,3 17 ,y" this leaves "3 17 ,y", and the second cut leaves "3 17 ". With a single comma,
  // everything after it is the field.
  if (const auto first = line.find(','); first != std::string_view::npos) {
    line.remove_prefix(first + 1);
  }
  if (const auto second = line.find(','); second != std::string_view::npos) {
    line = line.substr(0, second);
  }
  return line;
}

}  // namespace

std::string standardSolutionsFileName(const std::string& instanceFileName) {
  const std::filesystem::path instance(instanceFileName);
  // For "data/g1.txt" this gives "data/G_standard_solutions_g1.txt".
  return (instance.parent_path() / (kStandardSolutionsPrefix + instance.filename().string()))
      .string();
}

Population parseStandardSolutions(std::string_view text, std::int32_t scenarioCount,
                                  const std::string& fileName) {
  Population lists;
  if (scenarioCount <= 0) return lists;
  lists.reserve(static_cast<std::size_t>(scenarioCount));
  std::size_t pos = 0;
  for (std::int32_t lineIndex = 0; lineIndex < scenarioCount; ++lineIndex) {
    VertexList list;
    // Once the text is used up, pos stays at its size, so the remaining scenarios get empty lists.
    if (pos < text.size()) {
      // 1. The next line, without its LF or CRLF end.
      std::size_t end = text.find('\n', pos);
      std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
      // A carriage return is removed only in front of a line feed; one that ends the text stays in
      // the line.
      if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
      }
      // 2. Tokens of the list field, each ended by a blank; the rest is dropped.
      std::string_view field = listField(line);
      // A number counts only with a blank after it: "3 17 8" yields 3 and 17, while "3 17 8 "
      // yields all three.
      for (auto blank = field.find(' '); blank != std::string_view::npos; blank = field.find(' ')) {
        list.push_back(convertToken(field.substr(0, blank), fileName, lineIndex + 1));
        field.remove_prefix(blank + 1);
      }
    }
    lists.push_back(std::move(list));
  }
  return lists;
}

void checkStandardSolutions(const Graph& graph, const Population& lists,
                            const std::string& fileName) {
  VertexSet earlier(graph.vertexCount);
  for (std::size_t index = 0; index < lists.size(); ++index) {
    const VertexList& list = lists[index];
    const long line = static_cast<long>(index) + 1;
    // One set serves all lists and is emptied for each, since different scenarios may share
    // vertices.
    earlier.clear();
    for (const std::int32_t v : list) {
      // The range test comes first because the set is sized for the graph's vertices and is then
      // asked about v.
      if (v < 0 || v >= graph.vertexCount) {
        throw InputError(fileName, line,
                         "vertex " + std::to_string(v) + " is outside 0.." +
                             std::to_string(graph.vertexCount - 1) + " of the instance");
      }
      if (earlier.contains(v)) {
        throw InputError(fileName, line, "vertex " + std::to_string(v) + " is listed twice");
      }
      earlier.insert(v);
    }
    // Runs after the loop, when each vertex of the list is known to lie in the graph. The pair
    // holds positions in the list, hence the lookups in the message.
    if (const auto pair = firstAdjacentPair(graph.neighbours, list)) {
      throw InputError(fileName, line,
                       "vertices " + std::to_string(list[pair->earlier]) + " and " +
                           std::to_string(list[pair->later]) +
                           " are adjacent, so the list is no independent set");
    }
  }
}

Population loadStandardSolutions(const Graph& graph, const std::string& fileName) {
  // The whole text is parsed before any list is checked, so a malformed token on a late line is
  // reported ahead of an adjacent pair on an early one.
  Population lists = parseStandardSolutions(readTextFile(fileName), graph.scenarioCount, fileName);
  checkStandardSolutions(graph, lists, fileName);
  return lists;
}

Population loadStandardSolutions(const Graph& graph) {
  return loadStandardSolutions(graph, standardSolutionsFileName(graph.fileName));
}

}  // namespace robust_mis
