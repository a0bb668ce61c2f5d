#pragma once

#include <iosfwd>

namespace robust_mis {

// The program: reads the command line, loads the instance, runs the search and
// prints the best robust value. Returns the exit status: 0 for a complete run,
// 1 for an error in the input or the run (message on `err`, nothing on `out`),
// 2 for a bad command line.
int runProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int runProgram(int argc, const char* const* argv);

}  // namespace robust_mis
