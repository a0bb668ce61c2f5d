#include "model/robust_value.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace robust_mis {
namespace {

TEST(RobustValue, IsTheSmallestScenarioSum) {
  const Graph path = testing::graphFromText("4 3 2 e 0 1 e 1 2 e 2 3 5 3 8 1 2 7 4 6");
  const Graph single = testing::graphFromText("3 0 1 4 -9 2");
  const Graph tied = testing::graphFromText("2 0 2 3 4 4 3");
  struct Case {
    const Graph* graph;
    VertexList list;
    std::int32_t value;
  } cases[] = {
      {&path, {}, 0},        {&path, {0, 2}, 6}, {&path, {1, 3}, 4},
      {&path, {2, 0}, 6},    {&path, {1, 1}, 6},  // 6 and 14: a repeated vertex counts twice
      {&single, {0, 2}, 6},                       // one scenario: its sum
      {&single, {0, 1}, -5},                      // negative weights lower the sum
      {&tied, {0, 1}, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(robustValue(*c.graph, c.list), c.value) << ::testing::PrintToString(c.list);
  }
}

}  // namespace
}  // namespace robust_mis
