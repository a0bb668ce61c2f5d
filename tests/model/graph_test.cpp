/*
 * Loads graphs from text or from a file and checks both what the loader keeps and how it refuses
 * bad input. One reading of the records fills two views: the bit matrix and the degrees follow the
 * records as written, while the neighbour arrays hold each neighbour once and list self-joined
 * vertices apart. Bad input must end in an InputError whose message tells what was wrong and,
 * where a case asks for it, the file and line.
 */
#include "model/graph.h"

#include <gtest/gtest.h>

#include <string>

#include "model/input_error.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::graphFromText;

// The path 0-1-2-3 with two scenarios.
constexpr const char* kPath =
    "4 3 2\n"
    "e 0 1\n"
    "e 1 2\n"
    "e 2 3\n"
    "5 3 8 1\n"
    "2 7 4 6\n";

TEST(GraphLoad, ReadsHeaderEdgesWeightsAndDegrees) {
  const Graph graph = graphFromText(kPath, "path.txt");
  EXPECT_EQ(graph.fileName, "path.txt");
  EXPECT_EQ(graph.vertexCount, 4);
  EXPECT_EQ(graph.edgeCount, 3);
  EXPECT_EQ(graph.scenarioCount, 2);
  EXPECT_EQ(graph.degree, (std::vector<std::int32_t>{1, 2, 2, 1}));
  ASSERT_EQ(graph.scenarioWeights.size(), 2u);
  // The scenario is the first index and the vertex the second.
  EXPECT_EQ(graph.scenarioWeights[0][2], 8);
  EXPECT_EQ(graph.scenarioWeights[1][2], 4);
  // The total of a vertex is its sum over the scenarios: 5 + 2 = 7 for vertex 0 and 8 + 4 = 12 for
  // vertex 2.
  EXPECT_EQ(graph.totalWeight, (std::vector<std::int32_t>{7, 10, 12, 7}));
  for (int u = 0; u < 4; ++u) {
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(graph.adjacency.test(u, v), u - v == 1 || v - u == 1) << u << "-" << v;
    }
  }
}

TEST(GraphLoad, LayoutTagsAndTrailingTextDoNotMatter) {
  // The loader counts its way through: three records with any tag, then 4 x 2 weights. It stops
  // after the last weight, 6, so the words behind it are not read as numbers.
  const Graph oneLine = graphFromText("4 3 2 x 0 1 y 1 2 e 2 3 5 3 8 1 2 7 4 6 and then anything");
  const Graph reference = graphFromText(kPath);
  EXPECT_EQ(oneLine.degree, reference.degree);
  EXPECT_EQ(oneLine.scenarioWeights, reference.scenarioWeights);
  for (int u = 0; u < 4; ++u) {
    for (int v = 0; v < 4; ++v)
      EXPECT_EQ(oneLine.adjacency.test(u, v), reference.adjacency.test(u, v));
  }
}

TEST(GraphLoad, SelfJoiningAndRepeatedRecordsCountEveryEndpoint) {
  const Graph graph = graphFromText("6 3 1\ne 5 5\ne 1 2\ne 2 1\n1 1 1 1 1 1\n");
  EXPECT_TRUE(graph.adjacency.test(5, 5));
  // The single record 5-5 adds one for each of its two ends. Vertex 1 also has degree 2, from the
  // records 1-2 and 2-1, though it has only one neighbour.
  EXPECT_EQ(graph.degree[5], 2);
  EXPECT_TRUE(graph.adjacency.test(1, 2));
  EXPECT_TRUE(graph.adjacency.test(2, 1));
  EXPECT_EQ(graph.degree[1], 2);
  EXPECT_EQ(graph.degree[2], 2);
  // Vertex 0 is in no record.
  EXPECT_EQ(graph.degree[0], 0);
  for (int v = 0; v < 6; ++v) EXPECT_FALSE(graph.adjacency.test(0, v));
  // The arrays keep each neighbour once and no vertex as its own.
  EXPECT_EQ(graph.selfJoined, (std::vector<std::int32_t>{5}));
  EXPECT_EQ(graph.neighbours.degreeOf(5), 0);
  EXPECT_EQ(graph.neighbours.degreeOf(1), 1);
  EXPECT_EQ(graph.neighbours.edgeCount(), 1);
}

TEST(GraphLoad, ZeroVerticesAndNegativeWeightsLoad) {
  // Without vertices there are no weights to read, so the three announced scenarios need no
  // further text.
  EXPECT_EQ(graphFromText("0 0 3").vertexCount, 0);
  const Graph negative = graphFromText("2 0 1 -5 +7");
  EXPECT_EQ(negative.scenarioWeights[0], (std::vector<std::int32_t>{-5, 7}));
}

TEST(GraphLoad, TheFileSizeRuleAdmitsTheDensestWellFormedFile) {
  // Records of four bytes (a sign separates u from v) and weights of two, the
  // first weight without a blank before it: every byte after the header counts.
  const Graph graph = graphFromText("2 2 1e0+1e1+0+1-1");
  EXPECT_EQ(graph.degree, (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(graph.scenarioWeights[0], (std::vector<std::int32_t>{1, -1}));
}

struct MalformedCase {
  const char* name;
  const char* text;
  const char* message;  // a part of the expected message
};

// The fewest bytes a file needs are four for a record and two for a weight, less one: 3 x 4
// weights need 23. The scenario limit is separate, because with no vertices even a huge scenario
// count would need no bytes. Weights are limited by the sum of their absolute values over all
// scenarios: 2000000000 and -200000000 each fit in 32 bits, but together they count 2200000000.
TEST(GraphLoad, MalformedFilesAreRejectedWithTheirPlace) {
  const MalformedCase cases[] = {
      {"empty file", "", "bad.txt:1: expected the vertex count, found the end of the file"},
      {"not a number", "4 x 2", "bad.txt:1: expected the edge count (an integer), found \"x\""},
      {"negative vertex count", "-1 0 1", "the vertex count is -1"},
      {"negative edge count", "2 -3 1 1 1", "the edge count is -3"},
      {"no scenario", "2 0 0", "the scenario count is 0; there must be at least one scenario"},
      {"vertex out of range", "3 1 1\ne 0 3\n1 1 1",
       "bad.txt:2: vertex v of edge record 1 (of 1) is 3, outside 0..2"},
      {"negative vertex", "3 1 1\ne -1 0\n1 1 1", "vertex u of edge record 1 (of 1) is -1"},
      {"truncated weights", "3 1 2\ne 0 1\n1 1 1\n1 1      ",
       "bad.txt:4: expected the weight of vertex 2 in scenario 1, found the end of the file"},
      {"short record", "3 2 1\ne 0 1\ne 1 x\n1 1 1",
       "bad.txt:3: expected vertex v of edge record 2 (of 2) (an integer), found \"x\""},
      {"counts beyond the file", "3 2 1\ne 0 1\n1 1 1", "the header announces 2 edge records"},
      {"integer overflow", "3 0 1 1 99999999999 1", "\"99999999999\" is outside the 32-bit"},
      {"just past int32", "2 0 1 2147483648 0", "\"2147483648\" is outside the 32-bit"},
      {"smallest int32 vertex count", "-2147483648 0 1", "the vertex count is -2147483648"},
      {"smallest int32 weight", "2 0 1 -2147483648 0",
       "the weights are too large: their absolute values sum to 2147483648"},
      {"weights too large", "2 0 2 2000000000 0 0 -200000000", "the weights are too large"},
      {"absurd vertex count", "2147483647 0 1 1",
       "the header announces 0 edge records and 2147483647 x 1 weights, which need at least "
       "4294967293 bytes, but only 2 bytes follow the header"},
      {"absurd scenario count", "3 0 1000000000 1 2 3",
       "the scenario count 1000000000 exceeds the largest supported, 65536"},
      {"absurd scenario count without vertices", "0 0 211313281",
       "the scenario count 211313281 exceeds the largest supported, 65536"},
      {"scenarios beyond the file", "3 0 4 1 2 3",
       "the header announces 0 edge records and 3 x 4 weights, which need at least 23 bytes"},
      {"absurd edge count", "3 2000000000 1 1 2 3",
       "2000000000 edge records, more than the largest supported, 1073741823"},
      {"largest int32 scenario count", "1 0 2147483647 5", "the scenario count 2147483647"},
      {"binary garbage", "\x01\x02\xff", "found \"\\x01\\x02\\xff\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      graphFromText(c.text, "bad.txt");
      // This records a failure without leaving the loop, so the remaining cases still run. An
      // exception of another type is not caught below and fails the test.
      ADD_FAILURE() << "loaded without error";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(GraphLoad, UnopenableFileRaisesTheOpenError) {
  testing::TempDir dir;
  // The second name is a directory. On Linux opening one for reading can succeed and only the read
  // fails, yet it must give the same error as a missing file.
  for (const std::string& name : {dir.path() + "/missing.txt", dir.path()}) {
    try {
      Graph graph(name);
      ADD_FAILURE() << "loaded " << name;
    } catch (const InputError& error) {
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // message begins with the name and the text.
      EXPECT_EQ(std::string(error.what()).rfind(name + ": Ne mogu otvoriti datoteku", 0), 0u)
          << error.what();
    }
  }
}

TEST(GraphLoad, ReadsAFile) {
  testing::TempDir dir;
  const Graph graph(dir.write("path.txt", kPath));
  // A graph read from disk keeps the path as it was given, not just the last part of it.
  EXPECT_EQ(graph.fileName, dir.path() + "/path.txt");
  EXPECT_EQ(graph.degree, (std::vector<std::int32_t>{1, 2, 2, 1}));
}

}  // namespace
}  // namespace robust_mis
