/*
 * Checks how fillPopulation tops a population up to thirty distinct lists by applying a randomly
 * drawn operator to a randomly drawn member, and when it gives up. Existing members must stay in
 * front, unchanged, with new ones appended behind them. Draws come from a generator state that
 * outlives each call, so the tests seed it right before calling. Where a RepairRecorder stands in
 * as the repair, it also shows the candidates that were discarded.
 */
#include "population/fill_population.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "construct/repair.h"
#include "model/random_draw.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::graphFromText;
using testing::RepairRecorder;
using testing::seedForDraws;

// Two scenarios; the six-cycle yields few maximal independent sets, the two
// isolated vertices multiply their orders:
//
//   0 --- 1 --- 2
//   |           |        6     7
//   3 --- 4 --- 5
constexpr const char* kCycle =
    "8 6 2  e 0 1  e 1 2  e 2 5  e 5 4  e 4 3  e 3 0"
    "  4 2 7 1 5 3 6 2  2 6 1 5 3 4 1 3";

// `count` members that no operator returns: lists repeating one vertex.
Population repeatedVertexMembers(std::size_t count) {
  // The list at index i is vertex i % 8 written i / 8 + 1 times: index 11 gives {3, 3}, index 28
  // gives {4, 4, 4, 4}. The one-vertex lists serve as well, since 6 and 7 are isolated and both
  // belong to every maximal set.
  Population members;
  for (std::size_t length = 1; members.size() < count; ++length) {
    for (std::int32_t v = 0; v < 8 && members.size() < count; ++v) {
      members.push_back(VertexList(length, v));
    }
  }
  return members;
}

TEST(FillPopulation, LeavesAFullOrEmptyPopulationAloneWithoutADraw) {
  const Graph graph = graphFromText(kCycle);
  RepairRecorder repair;
  // No member to draw from at 0, exactly full at 30, and over the limit at 31, where the surplus
  // member must not be cut off.
  for (const std::size_t size : {std::size_t{0}, std::size_t{30}, std::size_t{31}}) {
    SCOPED_TRACE(size);
    const Population members = repeatedVertexMembers(size);
    Population population = members;
    seedRandomDraw(3);
    fillPopulation(graph, population, repair.hook());
    EXPECT_EQ(population, members);
    // The state equals the seed until something is drawn, so 3 shows that not even a member was
    // drawn.
    EXPECT_EQ(randomDrawState(), 3u);
    EXPECT_TRUE(repair.handed().empty());
  }
}

TEST(FillPopulation, DrawsMemberThenOperatorThenTheOperatorsOwnAndStopsAtThirty) {
  const Graph graph = graphFromText(kCycle);
  const Population members = repeatedVertexMembers(29);
  struct Case {
    std::int32_t number;
    FillOperator expected;
    std::int32_t member;
  } cases[] = {
      {0, &complementRebuild, 3}, {1, &improveWeakestVertex, 11}, {2, &swapToLighter, 20},
      {3, &swapToHeavier, 8},     {4, &exchangeRandomVertex, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operator " + std::to_string(c.number));
    EXPECT_EQ(kFillOperators[static_cast<std::size_t>(c.number)], c.expected);

    // Replay: the two draws of the stage, then the named operator.
    const std::uint32_t seed = seedForDraws({{29, c.member}, {5, c.number}});
    // This seed makes a draw out of 29 members give c.member and the next, out of 5 operators,
    // give c.number. Both are thrown away here so that the operator starts from the same state as
    // inside fillPopulation.
    seedRandomDraw(seed);
    randomDraw();
    randomDraw();
    const VertexList candidate =
        c.expected(graph, members[static_cast<std::size_t>(c.member)], repairAndComplete);
    const std::uint32_t after = randomDrawState();

    // Every candidate is new here, so the first one completes the population.
    Population population = members;
    seedRandomDraw(seed);
    fillPopulation(graph, population, repairAndComplete);
    ASSERT_EQ(population.size(), 30u);
    EXPECT_TRUE(std::equal(members.begin(), members.end(), population.begin()));
    EXPECT_EQ(population.back(), candidate);
    EXPECT_EQ(randomDrawState(), after) << "nothing drawn after the 30th member";
  }
}

TEST(FillPopulation, FillsToThirtyDistinctListsTheSameWayFromTheSameSeed) {
  const Graph graph = graphFromText(kCycle);
  const Population members = {{0, 2, 4, 6, 7}, {7, 1, 3, 5, 6}, {2, 3, 6, 7}};
  Population first = members;
  seedRandomDraw(2024);
  fillPopulation(graph, first, repairAndComplete);
  Population second = members;
  seedRandomDraw(2024);
  fillPopulation(graph, second, repairAndComplete);

  EXPECT_EQ(first, second);
  ASSERT_EQ(first.size(), 30u);
  EXPECT_TRUE(std::equal(members.begin(), members.end(), first.begin()));
  // The six-cycle has five maximal independent sets, two triples and three opposite pairs, and
  // each gains 6 and 7. Thirty distinct lists are possible only because the same vertices in
  // another order count as new.
  EXPECT_EQ(std::set<VertexList>(first.begin(), first.end()).size(), 30u);
  for (std::size_t i = members.size(); i < first.size(); ++i) {
    EXPECT_TRUE(testing::isMaximalIndependentSet(graph, first[i])) << i;
  }
}

// On the graphs below every operator calls the repair exactly once, so the
// repair's results are the stage's candidates, in order.
TEST(FillPopulation, GivesUpAfterABoundOfDiscardedCandidatesInARow) {
  struct Case {
    const char* name;
    const char* instance;
    Population initial;
    Population expected;
  } cases[] = {
      {"one vertex: every candidate equals the member", "1 0 1  5", {{0}}, {{0}}},
      {"one vertex: candidates equal the list appended first", "1 0 1  5", {{0, 0}}, {{0, 0}, {0}}},
      {"two isolated vertices: a reordering is new", "2 0 1  1 1", {{0, 1}}, {{0, 1}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Graph graph = graphFromText(c.instance);
    RepairRecorder repair(repairAndComplete);
    Population population = c.initial;
    seedRandomDraw(8);
    fillPopulation(graph, population, repair.hook());
    EXPECT_EQ(population, c.expected);

    // The stage ends on exactly kFillGiveUpAfter discarded candidates, which
    // follow the last one appended.
    const std::vector<VertexList>& candidates = repair.returned();
    const std::size_t appended = population.size() - c.initial.size();
    // Keeps the unsigned subtraction below from wrapping, and index firstDiscardedInARow - 1 valid
    // when something was appended.
    ASSERT_GE(candidates.size(), kFillGiveUpAfter + appended);
    const std::size_t firstDiscardedInARow = candidates.size() - kFillGiveUpAfter;
    for (std::size_t i = firstDiscardedInARow; i < candidates.size(); ++i) {
      // Nothing was appended during this run, so the final population is the one these candidates
      // were compared with.
      ASSERT_NE(std::find(population.begin(), population.end(), candidates[i]), population.end());
    }
    // One more discarded candidate just before the run would mean the stage had gone past its
    // bound.
    if (appended > 0) {
      EXPECT_EQ(candidates[firstDiscardedInARow - 1], population.back());
    }
  }
}

TEST(FillPopulation, TheGiveUpCountStartsAgainAfterAnAppendedCandidate) {
  // 0 --- 1, equal weights: the candidates are {0} and {1}.
  const Graph graph = graphFromText("2 1 1  e 0 1  1 1");
  RepairRecorder repair(repairAndComplete);
  Population population = {{0}};
  // Operator 1 first: the member's private neighbour is not heavier, so the
  // first candidate is {0} again and is discarded.
  seedRandomDraw(seedForDraws({{1, 0}, {5, 1}}));
  fillPopulation(graph, population, repair.hook());
  EXPECT_EQ(population, (Population{{0}, {1}}));

  const std::vector<VertexList>& candidates = repair.returned();
  // An early discard, the append and a full run make at least kFillGiveUpAfter + 2 candidates. A
  // count carried on across the append would end at kFillGiveUpAfter + 1 and fail here.
  ASSERT_GT(candidates.size(), kFillGiveUpAfter + 1u);
  EXPECT_EQ(candidates.front(), (VertexList{0}));
  EXPECT_EQ(candidates[candidates.size() - kFillGiveUpAfter - 1], (VertexList{1}))
      << "the appended candidate is followed by a full run of discarded ones";
}

}  // namespace
}  // namespace robust_mis
