#include "model/entry.h"

#include <ctime>
#include <exception>
#include <iostream>
#include <string>

#include "model/graph.h"
#include "model/random_draw.h"

namespace robust_mis {

namespace {

constexpr const char* kDefaultInstance = "v300e30000s10_1.txt";

}  // namespace

int runProgram(int /*argc*/, const char* const* /*argv*/, std::ostream& /*out*/, std::ostream& err) {
  seedRandomDraw(static_cast<std::uint32_t>(std::time(nullptr)));
  try {
    const Graph graph(kDefaultInstance);
    (void)graph;
  } catch (const std::exception& error) {
    err << "robust-mis: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

int runProgram(int argc, const char* const* argv) {
  return runProgram(argc, argv, std::cout, std::cerr);
}

}  // namespace robust_mis
