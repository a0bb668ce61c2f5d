#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>

namespace robust_mis {

// A run's trace: CSV rows written as the run goes and flushed one by one, so
// that a run killed midway leaves the rows it had. The search writes
//   seconds,generation,evaluations,best
// and the exact solver
//   seconds,nodes,best,bound
// at the start, at every improvement and at the end.
class TraceFile {
 public:
  // Opens the named file ("-": `standardOutput`) and writes the header line.
  // Throws std::runtime_error "<file>: cannot write the file" when it cannot.
  TraceFile(const std::string& name, const std::string& header, std::ostream& standardOutput);

  // One row of numbers, as given. Throws as the constructor when the row
  // cannot be written.
  void row(double seconds, std::int64_t a, std::int64_t b, std::int64_t c);

 private:
  std::string name_;
  std::ofstream file_;
  std::ostream* out_;
};

}  // namespace robust_mis
