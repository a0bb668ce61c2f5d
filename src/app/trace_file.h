#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace robust_mis {

// A run's trace: CSV rows written as the run goes, each at once, so that a
// run killed midway leaves the rows it had. The search writes
//   seconds,generation,evaluations,best
// and the exact solver
//   seconds,nodes,best,bound
// at the start, at every improvement and at the end.
class TraceFile {
 public:
  // Opens the named file ("-": `standardOutput`), created or truncated, and
  // writes the header line. Throws OutputError (std::runtime_error "cannot
  // write to standard output" for "-") when it cannot: the program opens it
  // before it reads anything.
  TraceFile(const std::string& name, const std::string& header, std::ostream& standardOutput);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // One row of numbers, as given. A row that cannot be written does not stop
  // the run: the trace writes no further row and failure() says why.
  void row(double seconds, std::int64_t a, std::int64_t b, std::int64_t c);

  // Empty while every row got through; else the message of the first failure
  // ("<file>: cannot write the file (<reason>)").
  const std::string& failure() const { return failure_; }

 private:
  // Writes `text`; returns false, noting the failure, when it cannot.
  bool put(const std::string& text);

  std::string name_;
  int fd_ = -1;  // -1: standard output
  std::ostream* out_;
  std::string failure_;
};

}  // namespace robust_mis
