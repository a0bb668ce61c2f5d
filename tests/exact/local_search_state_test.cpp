#include "exact/local_search_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "test_support.h"

namespace robust_mis {
namespace {

TEST(LocalSearchState, ForceInTakesOutTheSetNeighboursAndUndoRestoresThem) {
  // The path 0 - 1 - 2 - 3 - 4, two scenarios.
  const Graph graph =
      testing::graphFromText("5 4 2 e 0 1 e 1 2 e 2 3 e 3 4  1 2 4 8 16  16 8 4 2 1");
  const RobustProblem problem = makeRobustProblem(graph, {});
  ASSERT_EQ(problem.vertexCount, 5);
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
  state.beginRound();
  // 3 meets 2 and 4 in the set; 1 is outside, next to 0 and 2.
  state.forceIn(kept(3));
  EXPECT_EQ(originals(state), (VertexList{0, 3}));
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

}  // namespace
}  // namespace robust_mis
