/*
 * Drives LocalSearchState through forced additions, removals, marks and undone rounds and compares
 * what it keeps up to date with values worked out independently. The first test follows a short
 * path whose scores can be added by hand; the second changes larger graphs at random and recounts
 * every vertex after each step. Both address the state in the vertex numbers of a RobustProblem,
 * not the graph's.
 */
#include "exact/local_search_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/random_instance.h"
#include "model/split_mix64.h"
#include "test_support.h"

namespace robust_mis {
namespace {

TEST(LocalSearchState, ForceInTakesOutTheSetNeighboursAndUndoRestoresThem) {
  // The path 0 - 1 - 2 - 3 - 4, two scenarios.
  const Graph graph =
      testing::graphFromText("5 4 2 e 0 1 e 1 2 e 2 3 e 3 4  1 2 4 8 16  16 8 4 2 1");
  const RobustProblem problem = makeRobustProblem(graph, {});
  ASSERT_EQ(problem.vertexCount, 5);
  // Maps a graph vertex to its number in the problem. A missing vertex would give the list's size,
  // an invalid number, so the check for five vertices has to come first.
  auto kept = [&](std::int32_t original) {
    const auto& numbers = problem.originalVertex;
    return static_cast<std::int32_t>(std::find(numbers.begin(), numbers.end(), original) -
                                     numbers.begin());
  };
  auto originals = [&](const LocalSearchState& state) {
    return originalSet(problem, state.members());
  };

  LocalSearchState state(problem);
  for (const std::int32_t v : {0, 2, 4}) state.add(kept(v));
  // Both forced additions below belong to this round, so one undo takes back the two of them; the
  // three plain additions come before it and stay.
  state.beginRound();
  // 3 meets 2 and 4 in the set; 1 is outside, next to 0 and 2.
  state.forceIn(kept(3));
  EXPECT_EQ(originals(state), (VertexList{0, 3}));
  // A score is the least scenario sum, then the total over the scenarios: {0, 3} weighs 1 + 8 = 9
  // and 16 + 2 = 18, giving 9 and 27.
  EXPECT_EQ(state.score(), (SetScore{9, 9 + 18}));
  EXPECT_EQ(state.tight(kept(2)), 1);
  EXPECT_EQ(state.tight(kept(4)), 1);
  EXPECT_EQ(state.tight(kept(1)), 1);
  EXPECT_EQ(state.onlySetNeighbour(kept(4)), kept(3));
  std::int32_t out[2];
  EXPECT_EQ(state.setNeighbours(kept(2), out, 2), 1);
  EXPECT_EQ(out[0], kept(3));
  state.forceIn(kept(1));
  EXPECT_EQ(originals(state), (VertexList{1, 3}));
  EXPECT_EQ(state.score(), (SetScore{10, 10 + 10}));

  state.undo();
  EXPECT_EQ(originals(state), (VertexList{0, 2, 4}));
  EXPECT_EQ(state.score(), (SetScore{21, 21 + 21}));
  EXPECT_EQ(state.tight(kept(3)), 2);
  EXPECT_EQ(state.setNeighbours(kept(3), out, 2), 2);
}

TEST(LocalSearchState, ListsAndSetNeighboursFollowRandomChanges) {
  // Random forced additions, removals and undone rounds; after each change
  // the free, one-tight and member lists and the set neighbours are those a
  // look at every vertex gives, and the best marked is the set at the mark.
  const InstanceShape shapes[] = {
      {60, 150, 2, -5, 20, 1}, {40, 500, 1, 1, 9, 2}, {200, 300, 3, 0, 30, 3}};
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const Graph graph = testing::graphFromText(randomInstanceText(shape));
    const RobustProblem problem = makeRobustProblem(graph, {}, BitRows::kNone);
    const std::int32_t n = problem.vertexCount;
    ASSERT_GT(n, 10);
    LocalSearchState state(problem);
    SplitMix64 random(shape.seed);
    // Empty until the first mark, which is also what bestMembers must give before then.
    std::vector<std::int32_t> marked;
    const auto sortedCopy = [](std::vector<std::int32_t> list) {
      std::sort(list.begin(), list.end());
      return list;
    };
    for (int step = 0; step < 400; ++step) {
      const auto v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
      // Forced additions get two of the five draws; a round begun and undone must leave no trace,
      // and no later change may move the mark.
      switch (random.below(5)) {
        case 0:
          state.beginRound();
          if (!state.contains(v)) state.forceIn(v);
          state.undo();
          break;
        case 1:
          if (state.contains(v)) state.remove(v);
          break;
        case 2:
          state.markBest();
          marked = state.members();
          break;
        default:
          if (!state.contains(v)) state.forceIn(v);
      }
      std::vector<std::int32_t> free;
      std::vector<std::int32_t> oneTight;
      std::vector<std::int32_t> members;
      for (std::int32_t u = 0; u < n; ++u) {
        std::vector<std::int32_t> around;
        for (const std::int32_t x : problem.neighboursOf(u)) {
          if (state.contains(x)) around.push_back(x);
        }
        ASSERT_EQ(state.tight(u), static_cast<std::int32_t>(around.size()));
        std::int32_t out[2] = {-1, -1};
        const std::int32_t count = state.setNeighbours(u, out, 2);
        ASSERT_EQ(count, std::min<std::int32_t>(2, static_cast<std::int32_t>(around.size())));
        // With room for two, the neighbours reported are the first two in the order of the
        // neighbour array, not just any two.
        for (std::int32_t i = 0; i < count; ++i) ASSERT_EQ(out[i], around[i]);
        // A member has no set neighbour either, so it is sorted out first; otherwise it would be
        // listed as free.
        if (state.contains(u)) {
          ASSERT_TRUE(around.empty()) << "the set is independent";
          members.push_back(u);
        } else if (around.empty()) {
          free.push_back(u);
        } else if (around.size() == 1) {
          oneTight.push_back(u);
        }
      }
      ASSERT_EQ(sortedCopy(state.freeVertices()), free);
      ASSERT_EQ(sortedCopy(state.oneTightVertices()), oneTight);
      ASSERT_EQ(sortedCopy(state.memberList()), members);
      // Unlike memberList, members is compared unsorted: it must come in increasing order.
      ASSERT_EQ(state.members(), members);
      ASSERT_EQ(state.bestMembers(), marked);
    }
  }
}

}  // namespace
}  // namespace robust_mis
