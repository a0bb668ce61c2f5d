#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace robust_mis {

// Progress lines of a long run on standard error, at most one a second, in the
// manner of MIP solvers' logs:
//   robust-mis: generation 123456 of 200000 (61.7%), best 357, 12.0 s, 10288 generations/s
//   robust-mis: 1843200 nodes, best 1886, bound 2011, gap 6.63%, 12.0 s
// Each call offers a line; it is written only when a second or more has passed
// since the log began or since its last line.
class ProgressLog {
 public:
  ProgressLog(std::ostream& err, std::string program);

  void search(double seconds, std::int64_t generations, std::int64_t budget, std::int64_t best);
  void exact(double seconds, std::uint64_t nodes, std::int64_t best, std::int64_t bound);

 private:
  bool due();

  std::ostream& err_;
  std::string program_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace robust_mis
