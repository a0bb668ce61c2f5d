#pragma once

#include <cstdint>
#include <string>

namespace robust_mis {

// The shape of a uniform random instance.
struct InstanceShape {
  std::int32_t vertexCount = 0;
  std::int32_t edgeCount = 0;
  std::int32_t scenarioCount = 1;
  std::int32_t minWeight = 1;
  std::int32_t maxWeight = 100;
  std::uint64_t seed = 1;
};

// Throws std::invalid_argument with a sentence naming the value when the shape
// cannot be made into an instance that the loader accepts: a vertex count
// outside 0..kMaxVertexCount, an edge count outside 0..n(n-1)/2, a scenario
// count below 1, minWeight above maxWeight, or a weight range whose largest
// absolute value times n times k leaves the 32-bit range.
void checkInstanceShape(const InstanceShape& shape);

// The text of a uniform random instance in the instance file format:
//   "n m k\n", then m lines "e u v\n" with u < v, then k lines of n weights
//   separated by single blanks.
// The graph has exactly m distinct edges and no self-joins, drawn uniformly
// among all graphs with m edges; each weight is uniform in minWeight..maxWeight.
//
// Draws, all from one SplitMix64 seeded with `seed`:
//   1. the edges by Floyd's sampling of m distinct pair indices out of
//      N = n(n-1)/2: for j = N - m .. N - 1, t = below(j + 1); take t, or j when
//      t is taken already. Pair index p stands for the pair (u, v), u < v, at
//      position p of the row-major list (0,1), (0,2), .., (0,n-1), (1,2), ..
//      The edges are written in ascending pair index;
//   2. the weights, scenario 0 first and vertex 0 first within a scenario:
//      minWeight + below(maxWeight - minWeight + 1).
// The same shape gives the same bytes on every machine. Checks the shape first.
std::string randomInstanceText(const InstanceShape& shape);

}  // namespace robust_mis
