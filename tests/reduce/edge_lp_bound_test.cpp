#include "reduce/edge_lp_bound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/graph.h"
#include "model/random_instance.h"
#include "reduce/clique_lp_bound.h"
#include "reduce/reducible_graph.h"

namespace robust_mis {
namespace {

// On a graph of many thousand vertices both relaxations look at the stop
// while they set up, not only before: stopped at the second look, neither
// has a flow or a round, and the bound is the sum of the positive weights.
TEST(RelaxationBounds, StoppedWhileSettingUpAreTheSumOfPositiveWeights) {
  const Graph graph =
      Graph::fromText(randomInstanceText({20000, 30000, 1, 1, 100, 1}), "generated");
  const ReducibleGraph reducible(graph, {0});
  std::vector<std::int32_t> vertices;
  std::vector<std::int64_t> y;
  std::int64_t total = 0;
  for (std::int32_t v = 0; v < reducible.size(); ++v) {
    vertices.push_back(v);
    y.push_back(reducible.weightsOf(v)[0]);
    total += y.back();
  }
  int looks = 0;
  const auto secondLook = [&looks] { return ++looks >= 2; };

  EdgeLpBound edges;
  edges.stopWhen(secondLook);
  EXPECT_EQ(edges.twiceBound(reducible, vertices, y), 2 * total);
  EXPECT_EQ(looks, 2);

  looks = 0;
  CliqueLpBound cliques;
  cliques.stopWhen(secondLook);
  EXPECT_EQ(cliques.bound(reducible, vertices, y, 200), total);
  EXPECT_EQ(looks, 2);
  EXPECT_TRUE(cliques.primal().empty());
}

}  // namespace
}  // namespace robust_mis
