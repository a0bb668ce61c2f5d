#pragma once

#include <string>
#include <string_view>

#include "model/graph.h"

namespace robust_mis::testing {

// A graph loaded from instance text, as the loader reads a file.
Graph graphFromText(std::string_view text, const std::string& name = "test.txt");

// No two distinct positions hold adjacent vertices, no vertex repeats, and
// every vertex number is in range.
bool isIndependentSet(const Graph& graph, const VertexList& list);

// Independent, and every vertex outside the list has an edge into it.
bool isMaximalIndependentSet(const Graph& graph, const VertexList& list);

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

// Runs a command through the shell and captures its standard output, standard
// error and exit status.
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};
CommandResult runCommand(const std::string& command);

}  // namespace robust_mis::testing
