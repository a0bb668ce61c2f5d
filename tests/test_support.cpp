/*
 * Helpers the tests share: they build graphs and random instance text, check vertex lists, steer
 * the random draws, and run programs through the shell. Apart from TempDir and RepairRecorder, the
 * helpers are free functions. The draw helpers work on the random state that seedRandomDraw sets,
 * so they change what later draws give. runCommand keeps its captured output in a TempDir, which
 * is gone once the result is returned.
 */
#include "test_support.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "model/independence.h"
#include "model/random_draw.h"
#include "model/vertex_set.h"

namespace robust_mis::testing {

Graph graphFromText(std::string_view text, const std::string& name) {
  Graph graph = Graph::fromText(text, name);
  buildAdjacencyMatrix(graph, "the tests");
  return graph;
}

Graph graphFromFile(const std::string& fileName) {
  Graph graph(fileName);
  buildAdjacencyMatrix(graph, "the tests");
  return graph;
}

Graph sparseGraphFromText(std::string_view text, const std::string& name) {
  return Graph::fromText(text, name);
}

std::string randomInstance(int n, double p, int scenarios, unsigned seed) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution edge(p);
  std::uniform_int_distribution<int> weight(-3, 20);
  // Edges are collected first because the header line, written before them, needs their number m.
  std::ostringstream edges;
  int m = 0;
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      if (edge(rng)) {
        edges << "e " << u << ' ' << v << '\n';
        ++m;
      }
    }
  }
  std::ostringstream text;
  text << n << ' ' << m << ' ' << scenarios << '\n' << edges.str();
  for (int s = 0; s < scenarios; ++s) {
    for (int v = 0; v < n; ++v) text << weight(rng) << ' ';
    text << '\n';
  }
  return text.str();
}

bool isIndependentSet(const Graph& graph, const VertexList& list) {
  VertexSet seen(graph.vertexCount);
  for (const std::int32_t v : list) {
    // The range test comes first, so the set is asked only about vertices it was sized for.
    if (v < 0 || v >= graph.vertexCount || seen.contains(v)) return false;
    seen.insert(v);
  }
  return !firstAdjacentPair(graph.neighbours, list);
}

bool isMaximalIndependentSet(const Graph& graph, const VertexList& list) {
  if (!isIndependentSet(graph, list)) return false;
  VertexSet members(graph.vertexCount);
  for (const std::int32_t v : list) members.insert(v);
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    if (members.contains(v)) continue;
    const auto row = graph.neighbours.of(v);
    // A row without a member means v could still be added. On the path 0 - 1 - 2 with the list
    // {0}, vertex 1 sees 0, but vertex 2 sees only 1, so the list is not maximal.
    if (std::none_of(row.begin(), row.end(), [&](std::int32_t u) { return members.contains(u); })) {
      return false;
    }
  }
  return true;
}

RepairRecorder::RepairRecorder(RepairHook inner)
    : hook_([this, inner = std::move(inner)](const Graph& graph, VertexList& list) {
        // The copy is taken before `inner` runs, since `inner` may change the list in place.
        handed_.push_back(list);
        VertexList result = inner ? inner(graph, list) : list;
        returned_.push_back(result);
        return result;
      }) {}

// Each candidate seed restarts the draws and is dropped at the first mismatch. The search itself
// draws, so a caller must seed again with the result before running the operation under test. An
// empty `wanted` gives 0.
std::uint32_t seedForDraws(const std::vector<WantedDraw>& wanted) {
  for (std::uint32_t seed = 0; seed < 100'000'000u; ++seed) {
    seedRandomDraw(seed);
    bool fits = true;
    for (const WantedDraw& draw : wanted) {
      if (randomDraw() % draw.bound != draw.value) {
        fits = false;
        break;
      }
    }
    if (fits) return seed;
  }
  throw std::runtime_error("no seed below 10^8 gives the wanted draws");
}

std::uint32_t stateAfterDraws(std::uint32_t seed, int count) {
  seedRandomDraw(seed);
  for (int i = 0; i < count; ++i) randomDraw();
  return randomDrawState();
}

// Extraction skips line breaks like blanks, so output with the value alone gives an empty vertex
// list. Reading stops at the first item that is not a number.
Solution readPrintedSolution(const std::string& out) {
  std::istringstream lines(out);
  Solution solution;
  lines >> solution.value;
  for (std::int32_t v; lines >> v;) solution.vertices.push_back(v);
  return solution;
}

TempDir::TempDir() {
  static std::mt19937_64 names{std::random_device{}()};
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("robust-mis-test-" + std::to_string(names()));
    // create_directory returns false for a directory that already exists; another name is then
    // drawn.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  // The overload taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, std::string_view content) const {
  const std::string file = path_ + "/" + name;
  std::ofstream out(file, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

std::string readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

CommandResult runCommand(const std::string& command) {
  TempDir capture;
  const std::string outFile = capture.path() + "/out";
  const std::string errFile = capture.path() + "/err";
  const int raw = std::system((command + " >" + outFile + " 2>" + errFile).c_str());
  CommandResult result;
  // -1 marks a shell that did not exit normally, distinct from every real exit status.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = readFile(outFile);
  result.err = readFile(errFile);
  return result;
}

}  // namespace robust_mis::testing
