/*
 * Picks positions in a population by robust value: two parents from a tournament of four, the
 * weakest of three, and the first member a child narrowly beats. The ByValue functions work on a
 * list of values parallel to the population, so a caller that keeps this list up to date evaluates
 * nothing again; the forms taking a graph compute the values on each call and pass them on.
 */
#include "search/selection.h"

#include <array>
#include <cassert>

#include "model/random_draw.h"
#include "model/robust_value.h"

namespace robust_mis {

namespace {

// Needs at least kCount positions, as with fewer the redraws could never find an unused one.
template <std::size_t kCount>
std::array<std::int32_t, kCount> drawDistinctPositions(std::int32_t size) {
  assert(size >= static_cast<std::int32_t>(kCount));
  std::array<std::int32_t, kCount> drawn{};
  for (std::size_t filled = 0; filled < kCount; ++filled) {
    std::int32_t candidate = randomDraw() % size;
    for (std::size_t i = 0; i < filled;) {
      if (drawn[i] == candidate) {
        candidate = randomDraw() % size;
        // The new candidate must be compared from the start again: after 5 and 2, a repeated 2 may
        // be redrawn as 5, which was already passed.
        i = 0;
      } else {
        ++i;
      }
    }
    drawn[filled] = candidate;
  }
  return drawn;
}

}  // namespace

std::vector<std::int32_t> memberValues(const Graph& graph, const Population& population) {
  std::vector<std::int32_t> values;
  values.reserve(population.size());
  for (const VertexList& member : population) values.push_back(robustValue(graph, member));
  return values;
}

// The strict comparison keeps the earliest of equal values; an empty list gives -1.
std::int32_t firstBestPosition(const std::vector<std::int32_t>& values) {
  std::int32_t best = values.empty() ? -1 : 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i] > values[static_cast<std::size_t>(best)]) best = static_cast<std::int32_t>(i);
  }
  return best;
}

std::pair<std::int32_t, std::int32_t> selectParentsByValue(
    const std::vector<std::int32_t>& values) {
  const auto drawn = drawDistinctPositions<4>(static_cast<std::int32_t>(values.size()));
  const auto value = [&](std::int32_t position) {
    return values[static_cast<std::size_t>(position)];
  };
  std::int32_t leader = drawn[0];
  std::int32_t runnerUp = drawn[1];
  if (value(drawn[0]) < value(drawn[1])) std::swap(leader, runnerUp);
  // Values 10, 30, 20, 40 in drawn order start with 30 leading 10; 20 then becomes runner-up, and
  // 40 takes the lead and pushes 30 down to second.
  for (std::size_t i = 2; i < 4; ++i) {
    const std::int32_t position = drawn[i];
    if (value(position) > value(leader)) {
      runnerUp = leader;
      leader = position;
    } else if (value(position) > value(runnerUp)) {
      runnerUp = position;
    }
  }
  // A coin flip decides the order, so the better parent is not always the first.
  if (randomDraw() % 2 == 0) return {leader, runnerUp};
  return {runnerUp, leader};
}

std::pair<std::int32_t, std::int32_t> selectParents(const Graph& graph,
                                                    const Population& population) {
  return selectParentsByValue(memberValues(graph, population));
}

std::int32_t worstOfThreeByValue(const std::vector<std::int32_t>& values) {
  const auto drawn = drawDistinctPositions<3>(static_cast<std::int32_t>(values.size()));
  std::int32_t worst = drawn[0];
  for (std::size_t i = 1; i < 3; ++i) {
    if (values[static_cast<std::size_t>(drawn[i])] < values[static_cast<std::size_t>(worst)]) {
      worst = drawn[i];
    }
  }
  return worst;
}

std::int32_t findReplaceableByValue(std::int32_t childValue,
                                    const std::vector<std::int32_t>& values, double tolerance) {
  const double upper = 1.0 + tolerance;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // With tolerance 0.01, a child of 1005 matches a member of 1000 (ratio 1.005), but not one of
    // 1005 (exactly 1) or 990 (about 1.015). A member of value 0 never matches, since the quotient
    // is then infinite or not a number.
    const double q = static_cast<double>(childValue) / static_cast<double>(values[i]);
    if (q > 1.0 && q < upper) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t findReplaceable(const Graph& graph, const VertexList& child,
                             const Population& population, double tolerance) {
  return findReplaceableByValue(robustValue(graph, child), memberValues(graph, population),
                                tolerance);
}

}  // namespace robust_mis
