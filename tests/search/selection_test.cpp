#include "search/selection.h"

#include <gtest/gtest.h>

#include "model/random_draw.h"
#include "test_support.h"

namespace robust_mis {
namespace {

// A seed under which the first draws, taken modulo `size`, give `positions`
// as the distinct positions, followed by a draw of the wanted parity (-1: any).
std::uint32_t seedDrawing(std::vector<std::int32_t> positions, std::int32_t size, int parity) {
  for (std::uint32_t seed = 0;; ++seed) {
    seedRandomDraw(seed);
    bool match = true;
    for (const std::int32_t p : positions) match = match && randomDraw() % size == p;
    if (match && (parity < 0 || randomDraw() % 2 == parity)) return seed;
  }
}

TEST(SelectParents, TournamentOfFourWithParity) {
  const struct {
    std::vector<std::int32_t> values;  // of positions 0..3, drawn in that order
    int parity;
    std::pair<std::int32_t, std::int32_t> expected;
  } cases[] = {
      {{7, 7, 7, 7}, 0, {0, 1}}, {{7, 7, 7, 7}, 1, {1, 0}}, {{3, 5, 5, 1}, 0, {1, 2}},
      {{5, 3, 5, 5}, 0, {0, 2}}, {{1, 2, 3, 4}, 0, {3, 2}}, {{1, 2, 3, 4}, 1, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    seedRandomDraw(seedDrawing({0, 1, 2, 3}, 4, c.parity));
    EXPECT_EQ(selectParentsByValue(c.values), c.expected);
  }
}

TEST(SelectParents, RepeatedPositionsAreRedrawn) {
  // Draw order 2, 2, 0, 2, 1, 3: the repeats are skipped, giving 2, 0, 1, 3.
  const std::uint32_t seed = seedDrawing({2, 2, 0, 2, 1, 3}, 4, 0);
  seedRandomDraw(seed);
  // Values make the drawn order visible: position 2 leads, 0 is runner-up.
  EXPECT_EQ(selectParentsByValue({8, 1, 9, 1}), (std::pair<std::int32_t, std::int32_t>{2, 0}));
}

TEST(SelectParents, EvaluatesMembersOfTheGraph) {
  const Graph graph = testing::graphFromText("4 0 1 1 2 3 4");
  seedRandomDraw(seedDrawing({0, 1, 2, 3}, 4, 0));
  EXPECT_EQ(selectParents(graph, {{0}, {1}, {0, 1, 2}, {3}}),
            (std::pair<std::int32_t, std::int32_t>{2, 3}));
}

TEST(WorstOfThree, LowestValueEarliestDrawn) {
  const struct {
    std::vector<std::int32_t> values;
    std::int32_t expected;
  } cases[] = {{{4, 4, 4}, 0}, {{4, 2, 2}, 1}, {{4, 3, 2}, 2}, {{1, 3, 2}, 0}};
  for (const auto& c : cases) {
    seedRandomDraw(seedDrawing({0, 1, 2}, 3, -1));
    EXPECT_EQ(worstOfThreeByValue(c.values), c.expected) << ::testing::PrintToString(c.values);
  }
}

TEST(FirstBestPosition, EarliestOfTheHighest) {
  EXPECT_EQ(firstBestPosition({3, 9, 2, 9}), 1);
  EXPECT_EQ(firstBestPosition({-4, -4}), 0);
  EXPECT_EQ(firstBestPosition({}), -1);
}

TEST(FindReplaceable, NearRatioRule) {
  const struct {
    std::int32_t child;
    std::vector<std::int32_t> members;
    std::int32_t expected;
  } cases[] = {
      {1000, {1000, 995, 991}, 1},  // equal value gives exactly 1: no
      {1000, {990}, -1},            // about 1.0101
      {1000, {991}, 0},             // about 1.0091
      {101, {100}, -1},             // exactly 1.01: the upper test is strict
      {0, {0}, -1},                 // not a number
      {5, {0, 0}, -1},              // infinite
      {-990, {-1000}, -1},          // 0.99
      {-1000, {-991}, 0},           // the quotient alone decides
      {7, {}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findReplaceableByValue(c.child, c.members, 0.01), c.expected)
        << c.child << " over " << ::testing::PrintToString(c.members);
  }
}

TEST(FindReplaceable, MakesNoDrawAndEvaluatesTheChild) {
  const Graph graph = testing::graphFromText("3 0 1 500 496 10");
  seedRandomDraw(42);
  EXPECT_EQ(findReplaceable(graph, {0}, {{0}, {1}, {2}}, 0.01), 1);
  EXPECT_EQ(randomDrawState(), 42u);
}

}  // namespace
}  // namespace robust_mis
