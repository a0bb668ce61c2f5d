/*
 * Tests the random instance generator through its text, its edges and weights, and the shapes it
 * refuses. One SplitMix64 stream serves a whole instance, and the edges take their draws before
 * the weights. Several tests rely on this: they start a second generator from the same seed,
 * replay the draws and compare the result with a plain computation of their own. A change in the
 * order or number of draws therefore breaks the exact comparisons, even if the distribution stays
 * the same.
 */
#include "model/random_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/text_file.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::graphFromText;

// Pins the text to the byte: a header, one record per edge with the lower vertex first, then one
// line of weights per scenario. A reordering of the draws shows here and would also part the
// generator from the bundled file.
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
  // Covers the ends of the edge range: 30 vertices have 30 * 29 / 2 = 435 pairs, so 435 asks for
  // the complete graph and 434 leaves one pair out.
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
    // A repeated record would set bits that are already set, so this sum would fall short while
    // the degree sum still came to twice the edge count. Only the two together show distinct
    // edges.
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
    // A short list can miss an end of its range by chance, so both ends are demanded from 60
    // weights on: 30 vertices x 2 scenarios are checked, 30 x 1 are not.
    if (shape.vertexCount * shape.scenarioCount >= 60) {
      EXPECT_TRUE(lowSeen && highSeen);
    }
  }
}

// The nominal weights the deviation and correlated models draw first: the
// weights' first n draws after the graph's (here none, as the models are
// handed a fresh generator).
std::vector<std::int64_t> nominalWeights(const InstanceShape& shape) {
  SplitMix64 random(shape.seed);
  std::vector<std::int64_t> nominal;
  // Both ends belong to the range, hence the + 1: for 10..1000 the span is 991, and draws of
  // 0..990 give 10 to 1000.
  const auto span = static_cast<std::uint64_t>(shape.maxWeight - shape.minWeight + 1);
  for (std::int32_t v = 0; v < shape.vertexCount; ++v) {
    nominal.push_back(shape.minWeight + static_cast<std::int64_t>(random.below(span)));
  }
  return nominal;
}

TEST(RandomInstance, DeviationModelsStayWithinTheirShareOfTheNominalWeight) {
  // A smallest weight of 10 keeps the nominal weights above zero, which the division by them below
  // needs.
  const InstanceShape shape{200, 0, 6, 10, 1000, 7};
  for (const WeightModel kind : {WeightModel::kDeviation, WeightModel::kCorrelated}) {
    for (const std::int32_t percent : {0, 10, 50}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + ", " + std::to_string(percent) + "%");
      InstanceModel model;
      model.weightModel = kind;
      model.deviationPercent = percent;
      // Starts fresh from the shape's seed, because nominalWeights does the same; draws taken
      // before randomWeights would put the two out of step.
      SplitMix64 random(shape.seed);
      const auto rows = randomWeights(shape, model, shape.vertexCount, random);
      const std::vector<std::int64_t> nominal = nominalWeights(shape);
      ASSERT_EQ(rows.size(), 6u);
      std::int64_t largestDeviation = 0;
      for (const auto& row : rows) {
        for (std::size_t v = 0; v < row.size(); ++v) {
          const std::int64_t deviation = std::llabs(row[v] - nominal[v]);
          // Multiplied out so that no rounding enters: a nominal weight of 15 at 10% allows 150,
          // which a deviation of 1 (100) meets and one of 2 (200) exceeds.
          EXPECT_LE(deviation * 100, nominal[v] * percent) << "vertex " << v;
          // Whole percent of the nominal weight, rounded down: a deviation of 1 from 15 counts as
          // 6.
          largestDeviation = std::max(largestDeviation, deviation * 100 / nominal[v]);
        }
      }
      // The bound is nearly reached: the deviations spread over the range.
      EXPECT_GE(largestDeviation, percent * 8 / 10);
    }
  }
}

TEST(RandomInstance, ClusterWeightsComeFromTheTwoRangesInTheirShare) {
  const InstanceShape shape{500, 0, 4, 1, 20, 3};
  for (const std::int32_t share : {0, 30, 100}) {
    SCOPED_TRACE(share);
    InstanceModel model;
    model.weightModel = WeightModel::kClusters;
    model.highMinWeight = 80;
    model.highMaxWeight = 100;
    model.highSharePercent = share;
    SplitMix64 random(shape.seed);
    std::int32_t high = 0;
    for (const auto& row : randomWeights(shape, model, shape.vertexCount, random)) {
      for (const std::int32_t w : row) {
        EXPECT_TRUE((w >= 1 && w <= 20) || (w >= 80 && w <= 100)) << w;
        // The gap between 20 and 80 lets the value alone tell the range. With 2000 weights,
        // dividing the count by 20 gives a percentage: 600 high weights make 30.0.
        high += w >= 80 ? 1 : 0;
      }
    }
    // 2000 weights: the share within 4 points (some 5 standard deviations).
    EXPECT_NEAR(high / 20.0, share, 4.0);
  }
}

TEST(RandomInstance, GeometricEdgesJoinExactlyThePointsWithinTheRadius) {
  // The edge count of 0 is not a request here: with a radius set, the distances between the points
  // decide the edges.
  const InstanceShape shape{150, 0, 1, 1, 1, 9};
  InstanceModel model;
  model.geometricRadius = kGeometricGrid / 8;
  SplitMix64 random(shape.seed);
  const auto edges = randomEdges(shape, model, random);
  // The points, drawn x then y per vertex.
  SplitMix64 points(shape.seed);
  std::vector<std::int64_t> x;
  std::vector<std::int64_t> y;
  for (std::int32_t v = 0; v < shape.vertexCount; ++v) {
    x.push_back(static_cast<std::int64_t>(points.below(kGeometricGrid)));
    y.push_back(static_cast<std::int64_t>(points.below(kGeometricGrid)));
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> within;
  for (std::int32_t u = 0; u < shape.vertexCount; ++u) {
    for (std::int32_t v = u + 1; v < shape.vertexCount; ++v) {
      const std::int64_t dx = x[u] - x[v];
      const std::int64_t dy = y[u] - y[v];
      // Squares are compared, so no square root is rounded, and a pair at exactly the radius still
      // counts as an edge.
      if (dx * dx + dy * dy <= *model.geometricRadius * *model.geometricRadius) {
        within.emplace_back(u, v);
      }
    }
  }
  // The vectors are compared in order, so randomEdges must also list its pairs by rising u, then
  // rising v, as the loops above do.
  EXPECT_EQ(edges, within);
  // About pi r^2 of the pairs, less at the square's edges: some 4%.
  EXPECT_GT(edges.size(), 150u * 149 / 2 * 3 / 100);
  EXPECT_LT(edges.size(), 150u * 149 / 2 * 5 / 100);
}

TEST(RandomInstance, CellBucketedGeometricGraphEqualsThePairwiseCheck) {
  // Radii from none to all pairs, and vertex counts that make one cell or many.
  struct Case {
    std::int32_t vertices;
    // Radius 0 joins only points that coincide. Coordinates stay below kGeometricGrid, so no two
    // points are as far apart as twice the grid, and that radius joins all pairs.
    std::int64_t radius;
  } cases[] = {{0, 100},
               {1, 100},
               {2, kGeometricGrid * 2},
               {300, 0},
               {400, kGeometricGrid / 40},
               {900, kGeometricGrid / 20},
               {500, kGeometricGrid},
               {60, kGeometricGrid * 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.vertices) + " vertices, radius " + std::to_string(c.radius));
    // The graph draws its points from this generator and the check below draws them again, so both
    // seeds must stay equal.
    SplitMix64 random(5);
    const GeometricGraph graph(c.vertices, c.radius, random, kMaxEdgeCount);
    std::vector<std::pair<std::int32_t, std::int32_t>> edges;
    // A row holds only the neighbours above u, so a pair is listed once, from its lower end.
    graph.forEachRow([&edges](std::int32_t u, std::span<const std::int32_t> higher) {
      for (const std::int32_t v : higher) edges.emplace_back(u, v);
    });
    SplitMix64 points(5);
    std::vector<std::int64_t> x;
    std::vector<std::int64_t> y;
    for (std::int32_t v = 0; v < c.vertices; ++v) {
      x.push_back(static_cast<std::int64_t>(points.below(kGeometricGrid)));
      y.push_back(static_cast<std::int64_t>(points.below(kGeometricGrid)));
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> within;
    for (std::int32_t u = 0; u < c.vertices; ++u) {
      for (std::int32_t v = u + 1; v < c.vertices; ++v) {
        const std::int64_t dx = x[u] - x[v];
        const std::int64_t dy = y[u] - y[v];
        if (dx * dx + dy * dy <= c.radius * c.radius) within.emplace_back(u, v);
      }
    }
    EXPECT_EQ(edges, within);
    EXPECT_EQ(graph.countEdges(kMaxEdgeCount), static_cast<std::int64_t>(within.size()));
  }
}

TEST(RandomInstance, GeometricRadiusForADegreeGivesThatDegreeOnAverage) {
  for (const double degree : {2.0, 6.0, 20.0}) {
    SCOPED_TRACE(degree);
    InstanceModel model;
    model.geometricRadius = geometricRadiusForDegree(20000, degree);
    // An edge adds to two degrees, so the average is 2 m / n: degree 6 means about 60000 edges,
    // with a tolerance of 0.18.
    const RandomInstance instance({20000, 0, 1, 1, 1, 3}, model);
    // Some 20000 D / 2 edges: within 3% (many standard deviations).
    EXPECT_NEAR(2.0 * static_cast<double>(instance.edgeCount()) / 20000, degree, degree * 0.03);
  }
  EXPECT_EQ(geometricRadiusForDegree(100, 0), 0);
  EXPECT_THROW(geometricRadiusForDegree(10, 9), std::invalid_argument);
  EXPECT_THROW(geometricRadiusForDegree(10, -1), std::invalid_argument);
}

TEST(RandomInstance, GridsHaveTheirLinksDegreesAndCount) {
  struct Case {
    GridShape grid;
    // Links between rows, links within rows, then diagonals: 4 x 5 has 3 * 5 + 4 * 4 = 31 without
    // diagonals, and its 3 * 4 cells add two each.
    std::int64_t edges;
    std::vector<std::int32_t> degreeCounts;  // vertices of degree 0, 1, ..
  } cases[] = {
      // 8 links: 4 corners of degree 3, 2(R-2) + 2(C-2) sides of 5, the rest 8.
      {{4, 5, kGridAllLinks}, 3 * 5 + 4 * 4 + 2 * 3 * 4, {0, 0, 0, 4, 0, 10, 0, 0, 6}},
      {{4, 5, kGridRow | kGridColumn}, 3 * 5 + 4 * 4, {0, 0, 4, 10, 6}},
      // 6 links (row, column, diagonal): the triangular lattice.
      {{3, 3, kGridRow | kGridColumn | kGridDiagonal}, 6 + 6 + 4, {0, 0, 2, 2, 4, 0, 1}},
      {{1, 4, kGridAllLinks}, 3, {0, 2, 2}},
      {{5, 1, kGridAntiDiagonal}, 0, {5}},
      {{0, 7, kGridAllLinks}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.grid.rows) + " x " + std::to_string(c.grid.columns) + ", links " +
                 std::to_string(c.grid.links));
    InstanceModel model;
    model.grid = c.grid;
    const InstanceShape shape{c.grid.rows * c.grid.columns, 0, 2, 1, 9, 4};
    const Graph graph = graphFromText(randomInstanceText(shape, model));
    EXPECT_EQ(graph.edgeCount, c.edges);
    EXPECT_EQ(gridEdgeCount(c.grid), c.edges);
    std::vector<std::int32_t> counts;
    for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
      const auto d = static_cast<std::size_t>(graph.degree[v]);
      // Grows only to the highest degree met, so the expected lists carry no trailing zeros and a
      // grid without vertices leaves this empty.
      if (counts.size() <= d) counts.resize(d + 1);
      ++counts[d];
    }
    EXPECT_EQ(counts, c.degreeCounts);
    // The weights are those of the uniform model, the grid taking no draws.
    SplitMix64 random(4);
    // The generator's seed of 4 repeats the last value of shape; the two must change together.
    EXPECT_EQ(graph.scenarioWeights, randomWeights(shape, model, shape.vertexCount, random));
  }
}

TEST(RandomInstance, RoadGraphsArePlanarConnectedAndOfTheirEdgeCount) {
  for (const std::int32_t n : {1, 2, 3, 10, 17, 100, 1000, 2000}) {
    const auto [fewest, most] = RoadGraph::edgeRange(n);
    for (const std::int64_t m : {fewest, (fewest + most) / 2, most, std::int64_t{n} * 5 / 4}) {
      // The fixed ratio can leave the range when n is small: n = 1 gives 1 edge, but a single
      // vertex has no pair to join.
      if (m < fewest || m > most) continue;
      SCOPED_TRACE(std::to_string(n) + " vertices, " + std::to_string(m) + " edges");
      InstanceModel model;
      model.road = true;
      const InstanceShape shape{n, static_cast<std::int32_t>(m), 1, 1, 100, 8};
      SplitMix64 random(shape.seed);
      const auto edges = randomEdges(shape, model, random);
      ASSERT_EQ(static_cast<std::int64_t>(edges.size()), m);
      EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end()));
      // The bound holds from three vertices on: for n = 2 it would give 0, though one edge is
      // possible.
      if (n >= 3) {
        EXPECT_LE(m, 3 * std::int64_t{n} - 6);
      }
      // A subgraph of the lattice with at most one diagonal per cell is
      // planar: every edge joins lattice neighbours, no cell has both.
      std::int64_t columns = 1;
      while (columns * columns < n) ++columns;
      std::set<std::pair<std::int64_t, std::int64_t>> mainCells;
      std::set<std::pair<std::int64_t, std::int64_t>> antiCells;
      std::vector<std::int32_t> root(static_cast<std::size_t>(n));
      for (std::int32_t v = 0; v < n; ++v) root[v] = v;
      const auto find = [&root](std::int32_t v) {
        while (root[v] != v) v = root[v];
        return v;
      };
      for (const auto& [u, v] : edges) {
        const std::int64_t ru = u / columns, cu = u % columns, rv = v / columns, cv = v % columns;
        ASSERT_LT(u, v);
        ASSERT_LE(rv - ru, 1);
        ASSERT_LE(std::abs(cv - cu), 1);
        // Both diagonals are filed under their cell's upper left corner, hence cu here and cv
        // below. With 4 columns, 1-6 and 2-5 both give cell (0, 1), where they would cross.
        if (rv == ru + 1 && cv == cu + 1) mainCells.insert({ru, cu});
        if (rv == ru + 1 && cv == cu - 1) antiCells.insert({ru, cv});
        root[find(u)] = find(v);
      }
      for (const auto& cell : mainCells) EXPECT_EQ(antiCells.count(cell), 0u);
      for (std::int32_t v = 1; v < n; ++v) EXPECT_EQ(find(v), find(0)) << v;
    }
  }
  InstanceModel model;
  model.road = true;
  // Ten vertices need 9 edges to be connected, so 8 is too few. 18 is refused although the planar
  // bound, 3 * 10 - 6 = 24, would admit it.
  EXPECT_THROW(randomInstanceText({10, 8, 1, 1, 1, 1}, model), std::invalid_argument);
  EXPECT_THROW(randomInstanceText({10, 18, 1, 1, 1, 1}, model), std::invalid_argument);
}

TEST(RandomInstance, SparseFamiliesGiveTheSameBytesForTheSameSeedOnly) {
  InstanceModel grid;
  grid.grid = GridShape{20, 30, kGridAllLinks};
  InstanceModel road;
  road.road = true;
  InstanceModel geometric;
  geometric.geometricRadius = geometricRadiusForDegree(600, 6);
  geometric.weightModel = WeightModel::kCorrelated;
  const std::pair<InstanceModel, std::int32_t> cases[] = {{grid, 0}, {road, 750}, {geometric, 0}};
  for (const auto& [model, edges] : cases) {
    const std::string first = randomInstanceText({600, edges, 3, 1, 100, 11}, model);
    EXPECT_EQ(randomInstanceText({600, edges, 3, 1, 100, 11}, model), first);
    EXPECT_NE(randomInstanceText({600, edges, 3, 1, 100, 12}, model), first);
    // The streamed text is that of the collected edges and weights.
    SplitMix64 random(11);
    const auto list = randomEdges({600, edges, 3, 1, 100, 11}, model, random);
    // The weights continue from where randomEdges left the generator; swapping the two calls would
    // change the numbers wherever the edges take draws.
    const auto weights = randomWeights({600, edges, 3, 1, 100, 11}, model, 600, random);
    EXPECT_EQ(instanceText(600, list, weights), first);
  }
}

TEST(RandomInstance, RefusesShapesTheLoaderWouldNotAccept) {
  struct Case {
    InstanceShape shape;
    // Compared in full, so the wording is tested too. The sum 2516992579 depends on the draws of
    // seed 1, while 30000 * 100000 = 3000000000 follows from the range alone. Both messages end
    // with the excess over 2147483647.
    const char* message;
  } cases[] = {
      {{-1, 0, 1, 1, 1, 1}, "the vertex count -1 is outside 0..2147483647"},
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
