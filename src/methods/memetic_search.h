#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "methods/method_result.h"
#include "methods/method_run.h"
#include "model/graph.h"

namespace robust_mis {

inline constexpr std::int64_t kDefaultMemeticGenerations = 2000;
inline constexpr std::int64_t kDefaultMemeticLocalSearchRounds = 100;
inline constexpr std::int64_t kDefaultMemeticRestart = 50;

// The memetic search's population just after a change, as its observer
// (MemeticOptions::onPopulation) sees it.
struct MemeticPopulation {
  enum class Change {
    kFirst,    // step 1 is done
    kRebuilt,  // step 2a has replaced every member but the one it keeps
    kPlaced,   // step 2c has placed a child at `position`
  };
  Change change = Change::kFirst;
  std::int64_t generation = 0;
  std::int32_t position = -1;
  // The members and their robust values, position for position.
  const Population* members = nullptr;
  const std::vector<std::int32_t>* values = nullptr;
};

struct MemeticOptions {
  // Generations to run at most.
  std::int64_t generations = kDefaultMemeticGenerations;
  // Perturbation rounds of each local search (robustLocalSearch); 0 runs its
  // descent only.
  std::int64_t localSearchRounds = kDefaultMemeticLocalSearchRounds;
  // The population is rebuilt around the best after this many generations
  // without an improvement of the best (or since the last rebuild); 0 never.
  std::int64_t restartAfter = kDefaultMemeticRestart;
  // Seed of the stream of the local searches' seeds (a SplitMix64).
  std::uint64_t seed = 1;
  MethodLimits limits;
  // Called after each change of the population (step 1, each rebuild, each
  // child placed). It only watches: the run is the same with or without it.
  std::function<void(const MemeticPopulation&)> onPopulation;
};

// The memetic search: the evolutionary search's population, selection,
// crossover and replacement, each child improved by a short local search
// before it is placed, and the population rebuilt when the best stalls.
//
//   1. Each member of `population` (the seed population: buildSeedPopulation)
//      is improved by the local search and valued; while there are fewer than
//      four members, a random member (below) is added. The best is the first
//      member of highest value (generation 0).
//   2. Generation g = 1, 2, ...:
//      a. when restartAfter generations have passed since the best last
//         improved and since the last rebuild, every member but the first of
//         highest value is replaced by a random member;
//      b. selectParentsByValue picks two parents; weightedCrossover, with
//         repairAndComplete, makes the child;
//      c. a non-empty child is improved and valued, then placed as the
//         evolutionary search places it: at findReplaceableByValue's position
//         (tolerance kReplacementTolerance), or else over
//         worstOfThreeByValue's member when strictly better; a placed child
//         better than the best becomes the best.
//      The run ends after options.generations, or earlier by its limits
//      (asked after each generation; the stop flag and the time limit also
//      between local search rounds and before each member's improvement).
// A random member is repairAndComplete of the empty list: a maximal
// independent set in a random order, then improved.
// "Improved" is robustLocalSearch on the problem kernel (makeProblemKernel) from
// the member (its kept vertices) with localSearchRounds rounds and the next
// seed of the seed stream; the result, in original numbers with the fixed
// vertices, replaces the member.
//
// Draws: randomDraw for the selection, the crossover and the repairs (the
// caller seeds it); the local searches use their own streams. The same graph,
// population, options and randomDraw state give the same result.
// Evaluations: one robust value per member improved (initial, random or
// child). Throws what makeRobustProblem throws.
MethodResult runMemeticSearch(const Graph& graph, Population population,
                              const MemeticOptions& options);

}  // namespace robust_mis
