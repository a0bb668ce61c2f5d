#include "model/random_instance.h"

#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>
#include <string>

#include "model/text_file.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::graphFromText;

TEST(RandomInstance, GivesTheSameBytesForTheSameShape) {
  const InstanceShape shape{5, 4, 2, -3, 9, 42};
  EXPECT_EQ(randomInstanceText(shape),
            "5 4 2\n"
            "e 0 1\ne 0 4\ne 1 2\ne 1 3\n"
            "4 4 7 9 1\n"
            "3 5 -1 8 5\n");
  // The bundled default instance is this generator's output for its shape.
  EXPECT_EQ(randomInstanceText({300, 30000, 10, 1, 100, 1}),
            readTextFile(std::string(ROBUST_MIS_DATA_DIR) + "/v300e30000s10_1.txt"));
}

TEST(RandomInstance, HasExactlyTheEdgesAskedForAndWeightsInRange) {
  const InstanceShape shapes[] = {
      {0, 0, 1, 1, 1, 1},       {1, 0, 2, 1, 100, 1},      {2, 1, 1, 5, 5, 3},
      {30, 0, 3, -4, 4, 2},     {30, 435, 2, 1, 9, 7},     {30, 434, 1, 0, 1, 8},
      {40, 700, 4, -50, 50, 9}, {200, 19000, 1, 1, 3, 11},
  };
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, " +
                 std::to_string(shape.edgeCount) + " edges");
    const Graph graph = graphFromText(randomInstanceText(shape));
    ASSERT_EQ(graph.vertexCount, shape.vertexCount);
    ASSERT_EQ(graph.edgeCount, shape.edgeCount);
    ASSERT_EQ(graph.scenarioCount, shape.scenarioCount);
    // Distinct edges: the matrix holds one bit pair per record, none on the
    // diagonal, and the degrees count each record's two endpoints.
    std::int64_t bits = 0;
    std::int64_t degrees = 0;
    for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
      EXPECT_FALSE(graph.adjacency.test(v, v));
      for (std::size_t w = 0; w < graph.adjacency.wordsPerRow(); ++w) {
        bits += std::popcount(graph.adjacency.rowWords(v)[w]);
      }
      degrees += graph.degree[v];
    }
    EXPECT_EQ(bits, 2 * std::int64_t{shape.edgeCount});
    EXPECT_EQ(degrees, 2 * std::int64_t{shape.edgeCount});
    bool lowSeen = false;
    bool highSeen = false;
    for (const auto& row : graph.scenarioWeights) {
      for (const std::int32_t weight : row) {
        EXPECT_GE(weight, shape.minWeight);
        EXPECT_LE(weight, shape.maxWeight);
        lowSeen = lowSeen || weight == shape.minWeight;
        highSeen = highSeen || weight == shape.maxWeight;
      }
    }
    if (shape.vertexCount * shape.scenarioCount >= 60) {
      EXPECT_TRUE(lowSeen && highSeen);
    }
  }
}

TEST(RandomInstance, RefusesShapesTheLoaderWouldNotAccept) {
  struct Case {
    InstanceShape shape;
    const char* message;
  } cases[] = {
      {{-1, 0, 1, 1, 1, 1}, "the vertex count -1 is outside 0..65536"},
      {{4, 7, 1, 1, 1, 1}, "the edge count 7 is outside 0..6 for 4 vertices"},
      {{4, -1, 1, 1, 1, 1}, "the edge count -1 is outside 0..6 for 4 vertices"},
      {{4, 0, 0, 1, 1, 1}, "the scenario count 0 is below 1"},
      {{4, 0, 1, 5, 4, 1}, "the smallest weight 5 is above the largest, 4"},
      // Weights that could sum beyond 32 bits but are drawn within them are
      // made (below); weights drawn beyond, or bound to be, are refused.
      {{1000, 0, 10, -500000, 1, 1},
       "the absolute values of the weights drawn sum to 2516992579, beyond 2147483647 (2^31 - 1, "
       "the instance reader's limit on the sum of all absolute weights, so that every sum of "
       "weights fits in 32 bits) by 369508932"},
      {{3000, 0, 10, 100000, 200000, 1},
       "the 30000 weights (3000 vertices x 10 scenarios), each at least 100000 in absolute "
       "value, sum to at least 3000000000, beyond 2147483647 (2^31 - 1, the instance reader's "
       "limit on the sum of all absolute weights, so that every sum of weights fits in 32 bits) "
       "by 852516353"},
      {{4, 0, 65537, 1, 1, 1},
       "the scenario count 65537 is above 65536, the largest the "
       "instance reader accepts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      randomInstanceText(c.shape);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace robust_mis
