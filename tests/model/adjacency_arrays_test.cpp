/*
 * Checks that the adjacency arrays turn a loose list of edge records into a simple undirected
 * graph, whatever the order, direction or repetition of the records. A small graph worked by hand
 * comes first, then graphs without edges or vertices, then random ones compared with a plain
 * boolean matrix. Whole rows are compared as vectors, so one comparison covers order, repeats and
 * missing neighbours.
 */
#include "model/adjacency_arrays.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/split_mix64.h"

namespace robust_mis {
namespace {

std::vector<std::int32_t> rowOf(const AdjacencyArrays& arrays, std::int32_t v) {
  const auto row = arrays.of(v);
  // The braces build the vector from the two iterators, which copies the row into a form that
  // gtest can compare and print.
  return {row.begin(), row.end()};
}

TEST(AdjacencyArrays, RowsAreSortedWithoutRepeatsOrSelfJoins) {
  //   0 - 1     3 (alone)
  //    \ /
  //     2 ; the records repeat 1-2 in both directions and join 2 to itself.
  const AdjacencyArrays arrays =
      AdjacencyArrays::fromEdges(4, {{2, 0}, {1, 2}, {2, 2}, {0, 1}, {2, 1}, {1, 2}});
  EXPECT_EQ(arrays.size(), 4);
  // Six records leave three edges: 2-2 is dropped, and 1-2 counts once although three records name
  // it.
  EXPECT_EQ(arrays.edgeCount(), 3);
  EXPECT_EQ(rowOf(arrays, 0), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(rowOf(arrays, 1), (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(rowOf(arrays, 2), (std::vector<std::int32_t>{0, 1}));
  EXPECT_TRUE(rowOf(arrays, 3).empty());
  EXPECT_TRUE(arrays.adjacent(2, 0));
  EXPECT_FALSE(arrays.adjacent(2, 2));
  EXPECT_FALSE(arrays.adjacent(3, 0));
}

TEST(AdjacencyArrays, EmptyGraphs) {
  EXPECT_EQ(AdjacencyArrays().size(), 0);
  EXPECT_EQ(AdjacencyArrays::fromEdges(0, {}).size(), 0);
  const AdjacencyArrays isolated = AdjacencyArrays::fromEdges(3, {});
  EXPECT_EQ(isolated.size(), 3);
  EXPECT_EQ(isolated.degreeOf(2), 0);
}

TEST(AdjacencyArrays, AgreesWithAMatrixOnRandomMultigraphs) {
  SplitMix64 random(7);
  for (int round = 0; round < 20; ++round) {
    const auto n = static_cast<std::int32_t>(1 + random.below(40));
    std::vector<std::vector<bool>> matrix(static_cast<std::size_t>(n),
                                          std::vector<bool>(static_cast<std::size_t>(n)));
    std::vector<Edge> edges;
    // Up to 3n - 1 records on at most 40 vertices make repeats and self-joins likely; with n = 1
    // every record is a self-join.
    const auto m = random.below(static_cast<std::uint64_t>(n) * 3);
    for (std::uint64_t e = 0; e < m; ++e) {
      const auto u = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
      const auto v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
      edges.emplace_back(u, v);
      // The self-join has already gone into the edge list but is kept out of the matrix, because
      // the arrays are expected to drop it.
      if (u != v) {
        matrix[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)] = true;
        matrix[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)] = true;
      }
    }
    const AdjacencyArrays arrays = AdjacencyArrays::fromEdges(n, std::move(edges));
    for (std::int32_t u = 0; u < n; ++u) {
      std::vector<std::int32_t> expected;
      for (std::int32_t v = 0; v < n; ++v) {
        // Going through v in ascending order makes the expected row sorted and free of repeats.
        if (matrix[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)]) expected.push_back(v);
        EXPECT_EQ(arrays.adjacent(u, v),
                  matrix[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)]);
      }
      EXPECT_EQ(rowOf(arrays, u), expected) << "round " << round << ", vertex " << u;
    }
  }
}

}  // namespace
}  // namespace robust_mis
