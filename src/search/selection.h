#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/graph.h"

namespace robust_mis {

// Parent selection and replacement. Members are judged by robustValue; the
// `...ByValue` forms take the members' values, position for position, so that
// a caller who keeps them need not recompute them. Where both forms exist they
// draw alike.

// Distinct positions are drawn one at a time as randomDraw() % size, a
// candidate equal to an earlier one being redrawn.

// The tournament: draws four distinct positions p0..p3; the leader is the
// highest value and the runner-up the highest of the other three, equal values
// going to the earlier drawn; then one more draw: even gives (leader,
// runner-up), odd gives (runner-up, leader). Needs at least four members.
std::pair<std::int32_t, std::int32_t> selectParents(const Graph& graph,
                                                    const Population& population);
std::pair<std::int32_t, std::int32_t> selectParentsByValue(const std::vector<std::int32_t>& values);

// Draws three distinct positions and returns the one of lowest value, equal
// values going to the earliest drawn. Needs at least three members.
std::int32_t worstOfThreeByValue(const std::vector<std::int32_t>& values);

// The first position whose member the child beats by less than `tolerance`
// relative to it: q = double(childValue) / double(memberValue) with
// 1.0 < q < 1.0 + tolerance, both strict; -1 when none does. A member of value
// 0, or of the child's value, never qualifies. Makes no draw.
std::int32_t findReplaceable(const Graph& graph, const VertexList& child,
                             const Population& population, double tolerance);
std::int32_t findReplaceableByValue(std::int32_t childValue,
                                    const std::vector<std::int32_t>& values, double tolerance);

// The position of the first member of highest value (the initial best of a
// run); -1 for an empty population.
std::int32_t firstBestPosition(const std::vector<std::int32_t>& values);

// The robust value of every member, in position order.
std::vector<std::int32_t> memberValues(const Graph& graph, const Population& population);

}  // namespace robust_mis
