#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "construct/repair.h"
#include "model/graph.h"
#include "operators/complement_rebuild.h"
#include "operators/neighbourhood_moves.h"

namespace robust_mis {

// The size to which the fill stage tops a population up.
inline constexpr std::int32_t kFillTarget = 30;

// The fill stage gives up after this many candidates in a row that were all
// identical to members: a graph may not yield kFillTarget distinct lists at
// all (one with a single vertex yields one), and without a bound the stage
// would never end there.
inline constexpr std::int32_t kFillGiveUpAfter = 10000;

// An operator of the fill stage: the graph, a copy of a member and the repair
// in, the candidate out.
using FillOperator = VertexList (*)(const Graph&, VertexList, const RepairHook&);

// The operators by their number, as drawn by the fill stage. complementRebuild
// is called by name here, not through the search's mutationHook.
inline constexpr std::array<FillOperator, 5> kFillOperators = {
    &complementRebuild,     // 0
    &improveWeakestVertex,  // 1
    &swapToLighter,         // 2
    &swapToHeavier,         // 3
    &exchangeRandomVertex,  // 4
};

// Tops the population up to kFillTarget distinct members. Only appends: the
// members already there keep their positions and contents.
//   1. With kFillTarget or more members, or none at all, return at once
//      without a draw (an empty population has no member to draw from).
//   2. Repeat:
//      a. draw the member position m: randomDraw() % the member count;
//      b. draw the operator number: randomDraw() % 5;
//      c. apply kFillOperators[number] to a copy of member m and `repair`;
//         the operator's own draws, those of its repairs included, follow
//         here;
//      d. if some member (one appended earlier in this call included) has the
//         same length and the same vertices in the same order as the
//         candidate, discard the candidate; a reordering of a member is new
//         and is appended at the end;
//      e. stop at kFillTarget members, or after kFillGiveUpAfter candidates in
//         a row that were discarded; the population then stays as it is.
// The members are never evaluated. An error raised by an operator passes out,
// and the lists appended before it stay. Every repair of the operators is a
// call of `repair`. `shouldStop`, when set, is asked before each candidate
// (before its draws); once it says yes the stage ends there, the lists
// appended so far staying.
void fillPopulation(const Graph& graph, Population& population, const RepairHook& repair,
                    const std::function<bool()>& shouldStop = {});

}  // namespace robust_mis
