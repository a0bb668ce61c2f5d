#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "construct/repair.h"
#include "model/graph.h"
#include "model/solution.h"

namespace robust_mis::testing {

// A graph loaded from instance text, as the loader reads a file, with its bit
// matrix built as for the evolutionary search.
Graph graphFromText(std::string_view text, const std::string& name = "test.txt");
// An instance file loaded with its bit matrix built.
Graph graphFromFile(const std::string& fileName);
// The same graph without the bit matrix, as the methods on large graphs see it.
Graph sparseGraphFromText(std::string_view text, const std::string& name = "test.txt");

// A random instance text: n vertices, each pair joined with probability p,
// weights from -3 to 20 in every scenario; the same seed gives the same text.
std::string randomInstance(int n, double p, int scenarios, unsigned seed);

// No two distinct positions hold adjacent vertices, no vertex repeats, and
// every vertex number is in range.
bool isIndependentSet(const Graph& graph, const VertexList& list);

// Independent, and every vertex outside the list has an edge into it.
bool isMaximalIndependentSet(const Graph& graph, const VertexList& list);

// A repair, hook(), that records a copy of every list handed to it, passes
// the list on to `inner` and records what that returns. Without `inner` the
// list comes back unchanged and no draw is taken. The recorder must outlive
// every call through the hook.
class RepairRecorder {
 public:
  explicit RepairRecorder(RepairHook inner = {});
  RepairRecorder(const RepairRecorder&) = delete;
  RepairRecorder& operator=(const RepairRecorder&) = delete;
  const RepairHook& hook() const { return hook_; }
  const std::vector<VertexList>& handed() const { return handed_; }
  const std::vector<VertexList>& returned() const { return returned_; }

 private:
  std::vector<VertexList> handed_;
  std::vector<VertexList> returned_;
  RepairHook hook_;
};

// One wanted draw: randomDraw() % bound == value.
struct WantedDraw {
  std::int32_t bound;
  std::int32_t value;
};

// The smallest seed whose first draws, in order, give the wanted values, so
// that a test can set up the draws an operation will see.
std::uint32_t seedForDraws(const std::vector<WantedDraw>& wanted);

// The random state after `count` draws from `seed`.
std::uint32_t stateAfterDraws(std::uint32_t seed, int count);

// The program's standard output with --print-solution read back: the value on
// the first line, the vertices on the second.
Solution readPrintedSolution(const std::string& out);

// A fresh directory under the system's temporary directory, removed with the
// object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes `content` to a file in the directory and returns its path.
  std::string write(const std::string& name, std::string_view content) const;

 private:
  std::string path_;
};

// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::string& file);

// Runs a command through the shell and captures its standard output, standard
// error and exit status.
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};
CommandResult runCommand(const std::string& command);

}  // namespace robust_mis::testing
