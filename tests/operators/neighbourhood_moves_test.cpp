/*
 * Tests four moves that change a vertex list a little and pass it through a repair. A
 * RepairRecorder notes the lists handed over, so the tests see the move's own work before the
 * repair alters it. seedForDraws supplies a seed that yields the wanted draws, and the generator's
 * state afterwards shows how many draws a move took. The last test runs the moves with the real
 * repair on random graphs and checks that a seed repeats its result.
 */
#include "operators/neighbourhood_moves.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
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
using testing::stateAfterDraws;
using testing::WantedDraw;

using Move = VertexList (*)(const Graph&, VertexList, const RepairHook&);

// Seeds the random source, runs the move and returns the lists that it handed
// to the recorded repair during the run, one per call.
std::vector<VertexList> handedDuring(const RepairRecorder& repair, std::uint32_t seed, Move move,
                                     const Graph& graph, const VertexList& input) {
  // The recorder keeps the lists of earlier runs, so the length is noted before the move and only
  // what follows it is returned.
  const auto before = static_cast<std::ptrdiff_t>(repair.handed().size());
  seedRandomDraw(seed);
  move(graph, input, repair.hook());
  return {repair.handed().begin() + before, repair.handed().end()};
}

// Five vertices, no edges, two scenarios:
//   vertex       0  1  2  3  4
//   scenario 0   5  3  3  9  4
//   scenario 1   7  8  6  1  9
constexpr const char* kSwapWeights = "5 0 2  5 3 3 9 4  7 8 6 1 9";

// The scan runs from vertex 0 upwards and stops at the first strict improvement. In scenario 0,
// position 1 holds vertex 4 of weight 4: vertex 0 weighs 5, so the first lighter one is vertex 1
// with 3. Members are not skipped, so a swap can put a vertex in the list twice, as {0, 0, 3}
// shows.
TEST(SwapMoves, PutTheFirstStrictlyLighterOrHeavierVertexAtTheDrawnPosition) {
  const Graph graph = graphFromText(kSwapWeights);
  RepairRecorder repair;
  struct Case {
    const char* name;
    Move move;
    std::int32_t scenario;
    std::int32_t position;
    VertexList input;
    VertexList handed;
  } cases[] = {
      {"lighter than 4: vertex 1", &swapToLighter, 0, 1, {0, 4, 3}, {0, 1, 3}},
      {"heavier than 4: vertex 0, already a member", &swapToHeavier, 0, 1, {0, 4, 3}, {0, 0, 3}},
      {"nothing lighter than 3", &swapToLighter, 0, 0, {2, 4, 3}, {2, 4, 3}},
      {"nothing heavier than 9", &swapToHeavier, 0, 2, {0, 4, 3}, {0, 4, 3}},
      {"lighter than 9 in scenario 1: vertex 0", &swapToLighter, 1, 1, {0, 4, 3}, {0, 0, 3}},
      {"heavier than 7 in scenario 1: vertex 1", &swapToHeavier, 1, 0, {0, 4, 3}, {1, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scenario is drawn first, then the position.
    const std::uint32_t seed = seedForDraws({{2, c.scenario}, {3, c.position}});
    EXPECT_EQ(handedDuring(repair, seed, c.move, graph, c.input),
              std::vector<VertexList>{c.handed});
    // Comparing the whole state catches an extra draw as well as a missing one, even if the list
    // came out right.
    EXPECT_EQ(randomDrawState(), stateAfterDraws(seed, 2)) << "two draws of its own";
  }
}

TEST(SwapMoves, AnUnchangedListStillComesBackRepaired) {
  const Graph graph = graphFromText(kSwapWeights);
  RepairRecorder repair(repairAndComplete);
  seedRandomDraw(seedForDraws({{2, 0}, {3, 0}}));
  // Vertex 2 is a lightest vertex of scenario 0: nothing replaces it.
  const VertexList result = swapToLighter(graph, {2, 4, 3}, repair.hook());
  ASSERT_EQ(repair.handed().size(), 1u);
  EXPECT_EQ(repair.handed()[0], (VertexList{2, 4, 3}));
  EXPECT_EQ(result, repair.returned()[0]);
  EXPECT_EQ(result.size(), 5u) << "the repair completes the list with 0 and 1";
}

// The member of the two leaves the list and the other is appended. For {1, 3, 4} with draws 3, 4,
// 1, 5, a = 3 stays fixed; b = 4 and b = 1 are members and are drawn again, and b = 5 is not, so 3
// leaves and 5 joins: {1, 4, 5}.
TEST(ExchangeRandomVertex, RedrawsOnlyBUntilExactlyOneOfTheTwoIsAMember) {
  // Six isolated vertices; every draw is taken modulo 6.
  const Graph graph = graphFromText("6 0 1  1 1 1 1 1 1");
  RepairRecorder repair;
  struct Case {
    const char* name;
    VertexList input;
    std::vector<std::int32_t> draws;  // a, b, then the redrawn b's
    VertexList handed;
  } cases[] = {
      {"a a member, b not", {1, 3, 4}, {1, 2}, {3, 4, 2}},
      {"b a member, a not", {1, 3, 4}, {0, 3}, {1, 4, 0}},
      {"both members: b redrawn twice", {1, 3, 4}, {3, 4, 1, 5}, {1, 4, 5}},
      {"both non-members: b redrawn twice", {1, 3, 4}, {2, 5, 0, 4}, {1, 3, 2}},
      {"b equal to a, not a member", {1, 3, 4}, {2, 2, 3}, {1, 4, 2}},
      {"b equal to a, a member", {1, 3, 4}, {4, 4, 5}, {1, 3, 5}},
      {"a repeated member leaves at its first position", {3, 1, 3}, {3, 0}, {1, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WantedDraw> wanted;
    // The modulus is the vertex count of the graph above, so a wanted value is the vertex itself.
    for (const std::int32_t value : c.draws) wanted.push_back({6, value});
    const std::uint32_t seed = seedForDraws(wanted);
    EXPECT_EQ(handedDuring(repair, seed, &exchangeRandomVertex, graph, c.input),
              std::vector<VertexList>{c.handed});
    EXPECT_EQ(randomDrawState(), stateAfterDraws(seed, static_cast<int>(c.draws.size())));
  }
}

// An empty list has no position to draw from. For the exchange, an empty list or one that holds
// every vertex would make the redrawing endless, as no b could make exactly one of the two a
// member. The check must therefore look at distinct vertices: {1, 2, 1, 0} has four entries but
// covers all three.
TEST(NeighbourhoodMoves, ListsThatWouldMakeADrawEndlessOrUndefinedGoToTheRepairUnchanged) {
  const Graph graph = graphFromText("3 1 1 e 0 1  2 4 6");
  RepairRecorder repair;
  struct Case {
    const char* name;
    Move move;
    VertexList input;
  } cases[] = {
      {"swapToLighter, empty", &swapToLighter, {}},
      {"swapToHeavier, empty", &swapToHeavier, {}},
      {"improveWeakestVertex, empty", &improveWeakestVertex, {}},
      {"exchangeRandomVertex, empty", &exchangeRandomVertex, {}},
      {"exchangeRandomVertex, every vertex", &exchangeRandomVertex, {2, 0, 1}},
      {"exchangeRandomVertex, every vertex with a repeat", &exchangeRandomVertex, {1, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(handedDuring(repair, 77, c.move, graph, c.input), std::vector<VertexList>{c.input});
    // Seeding with 77 sets the state to 77, so an unchanged state proves that nothing was drawn.
    EXPECT_EQ(randomDrawState(), 77u) << "no draw";
  }
}

// One scenario; weights in brackets:
//
//      2[5]   3[5]
//         \   /
//          0[1] --- 4[9] --- 1[1] --- 5[6]        6[3] --- 7[3]
constexpr const char* kWeakest =
    "8 6 1  e 0 2  e 0 3  e 0 4  e 1 4  e 1 5  e 6 7   1 1 5 5 9 6 3 3";

// A private neighbour touches no member other than the one that leaves. For {0, 1}, both of weight
// 1, vertex 0 comes first; its neighbour 4 weighs 9 but also touches 1, so 2 with weight 5 takes
// its place, giving {2, 1}. An improvement is handed over twice, a list without one only once.
TEST(ImproveWeakestVertex, ReplacesTheFirstLightestMemberByItsHeaviestPrivateNeighbour) {
  const Graph graph = graphFromText(kWeakest);
  RepairRecorder repair;
  struct Case {
    const char* name;
    VertexList input;
    std::vector<VertexList> handed;  // one list per repair call
  } cases[] = {
      {"the scan goes on past 2 and 3 to the heavier 4", {0}, {{4}, {4}}},
      {"0 is the first of the light pair; 4 also touches 1; of 2 and 3 the lower",
       {0, 1},
       {{2, 1}, {2, 1}}},
      {"1 is the first of the light pair; 4 also touches 0", {1, 0}, {{5, 0}, {5, 0}}},
      {"7 is as heavy as 6, not heavier: no improvement, one repair", {6}, {{6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(handedDuring(repair, 5, &improveWeakestVertex, graph, c.input), c.handed);
    EXPECT_EQ(randomDrawState(), 5u) << "no draw of its own";
  }
}

TEST(ImproveWeakestVertex, AnImprovementPassesThroughTheRepairTwice) {
  const Graph graph = graphFromText(kWeakest);
  RepairRecorder repair(repairAndComplete);
  seedRandomDraw(12);
  const VertexList result = improveWeakestVertex(graph, {0}, repair.hook());
  ASSERT_EQ(repair.handed().size(), 2u);
  EXPECT_EQ(repair.handed()[0], (VertexList{4}));
  // The second repair receives what the first returned, not the variant {4} again.
  EXPECT_EQ(repair.handed()[1], repair.returned()[0]);
  EXPECT_EQ(result, repair.returned()[1]);
  EXPECT_TRUE(testing::isMaximalIndependentSet(graph, result));
}

TEST(ImproveWeakestVertex, TakesTheBestScenarioVariantAndTheLowerScenarioOnEqualValues) {
  //   0 --- 2      1 --- 3       input {0, 1}, value 3 in both cases
  // Scenario 0 turns it into {2, 1}, scenario 1 into {0, 3}.
  struct Case {
    const char* name;
    const char* instance;
    VertexList best;
  } cases[] = {
      // {2, 1} is worth min(5, 1) = 1, {0, 3} min(5, 7) = 5.
      {"scenario 1 better", "4 2 2 e 0 2 e 1 3  1 2 3 4  2 1 0 5", {0, 3}},
      // {2, 1} is worth min(5, 5) = 5, {0, 3} min(5, 7) = 5.
      {"equal values", "4 2 2 e 0 2 e 1 3  1 2 3 4  2 1 4 5", {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Graph graph = graphFromText(c.instance);
    RepairRecorder repair;
    improveWeakestVertex(graph, {0, 1}, repair.hook());
    // Two lists are handed over, not one per scenario: the variants are compared by their value
    // before a repair, and only the winner goes on.
    ASSERT_EQ(repair.handed().size(), 2u);
    EXPECT_EQ(repair.handed()[0], c.best);
  }
}

TEST(ImproveWeakestVertex, ANegativeInputIsReplacedByTheEmptyListWhenNoVariantIsPositive) {
  // 0[-5] --- 1[-3]: the variant {1} is worth -3, which does not beat the
  // best value's start of 0, so the empty best variant beats the input's -5.
  const Graph graph = graphFromText("2 1 1 e 0 1  -5 -3");
  RepairRecorder repair;
  improveWeakestVertex(graph, {0}, repair.hook());
  // The empty list counts as an improvement, so it takes the path with two repairs; the recorder
  // returns it unchanged in between.
  EXPECT_EQ(repair.handed(), (std::vector<VertexList>{{}, {}}));
}

TEST(NeighbourhoodMoves, EveryMoveEndsInAMaximalIndependentSetAndRepeatsFromItsSeed) {
  const Move moves[] = {&swapToLighter, &swapToHeavier, &exchangeRandomVertex,
                        &improveWeakestVertex};
  std::mt19937 rng(17);
  for (unsigned instance = 0; instance < 24; ++instance) {
    const Graph graph = graphFromText(testing::randomInstance(1 + static_cast<int>(instance % 12),
                                                              0.35, 1 + instance % 3, instance));
    std::uniform_int_distribution<std::int32_t> vertex(0, graph.vertexCount - 1);
    for (int trial = 0; trial < 8; ++trial) {
      VertexList input;
      // Trial 0 gives an empty list and trial 7 one of seven vertices. They may repeat or be
      // adjacent, so the moves also meet lists that are not independent sets.
      for (int i = trial; i > 0; --i) input.push_back(vertex(rng));
      for (std::size_t m = 0; m < std::size(moves); ++m) {
        SCOPED_TRACE("instance " + std::to_string(instance) + ", move " + std::to_string(m) +
                     ", input " + ::testing::PrintToString(input));
        const auto seed = static_cast<std::uint32_t>(rng());
        seedRandomDraw(seed);
        const VertexList result = moves[m](graph, input, repairAndComplete);
        EXPECT_TRUE(testing::isMaximalIndependentSet(graph, result));
        // The first run has moved the generator on, so it is seeded again; without this the second
        // run would see other draws.
        seedRandomDraw(seed);
        EXPECT_EQ(moves[m](graph, input, repairAndComplete), result);
      }
    }
  }
}

}  // namespace
}  // namespace robust_mis
