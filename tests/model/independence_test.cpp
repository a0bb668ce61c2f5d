/*
 * Checks the search for two joined vertices in a list, which answers with their positions in the
 * list, not with the vertices, or with nothing. Each case runs on one fixed graph. A vertex listed
 * twice is no pair, even if it is joined to itself.
 */
#include "model/independence.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace robust_mis {
namespace {

AdjacencyArrays joined(std::int32_t n, std::vector<Edge> edges) {
  return AdjacencyArrays::fromEdges(n, std::move(edges));
}

// In the list 6, 6, 7 the second 6 does not pair with the first; 7 at position 2 meets both, and
// the earlier one gives (0, 2).
TEST(FirstAdjacentPair, NamesThePairWithTheEarliestLaterThenEarlierPosition) {
  // The path 0 - 1 - 2 - 3; 4 joined to itself alone, 6 to itself and to 7;
  // 3 - 129 and 5 - 70 beyond the first word of a row.
  const AdjacencyArrays adjacency =
      joined(130, {{0, 1}, {1, 2}, {2, 3}, {4, 4}, {6, 6}, {6, 7}, {3, 129}, {5, 70}});
  const struct {
    const char* name;
    VertexList list;
    std::optional<std::pair<std::size_t, std::size_t>> pair;
  } cases[] = {
      {"empty list", {}, std::nullopt},
      {"one vertex", {2}, std::nullopt},
      {"independent", {0, 2, 129, 70, 4}, std::nullopt},
      {"self-joined vertex", {4, 0}, std::nullopt},
      {"self-joined vertex repeated", {4, 3, 4}, std::nullopt},
      {"plain vertex repeated", {2, 2}, std::nullopt},
      {"adjacent pair", {0, 1}, std::pair{0, 1}},
      {"pair apart", {1, 4, 70, 2}, std::pair{0, 3}},
      // Vertex 2 meets 3 (position 1) before vertex 1 meets 0 (position 0).
      {"earliest later position first", {0, 3, 2, 1}, std::pair{1, 2}},
      // Vertex 1 meets both 0 and 2: the earlier one is named.
      {"earliest earlier position", {0, 2, 1}, std::pair{0, 2}},
      {"beyond the first word", {100, 129, 70, 3}, std::pair{1, 3}},
      {"beyond the first word, other way", {70, 5}, std::pair{0, 1}},
      {"self-joined vertex repeated, then its neighbour", {6, 6, 7}, std::pair{0, 2}},
      {"self-joined vertex after its neighbour, repeated", {7, 2, 6, 6}, std::pair{0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pair = firstAdjacentPair(adjacency, c.list);
    // This has to be fatal: past it, one check for an empty result covers both optionals before
    // they are dereferenced.
    ASSERT_EQ(pair.has_value(), c.pair.has_value());
    if (!pair) continue;
    EXPECT_EQ(pair->earlier, c.pair->first);
    EXPECT_EQ(pair->later, c.pair->second);
  }
}

}  // namespace
}  // namespace robust_mis
