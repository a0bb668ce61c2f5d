#pragma once

#include <functional>
#include <string>

#include "construct/repair.h"
#include "model/graph.h"
#include "operators/complement_rebuild.h"
#include "operators/weighted_crossover.h"
#include "population/seed_population.h"

namespace robust_mis {

// The initial population of a run, from the graph and the run's companion
// file (the one its options name, else the one named after the instance);
// `shouldStop` says when the run must stop (see buildSeedPopulation).
using SeedHook = std::function<Population(const Graph&, const std::string& standardSolutionsFile,
                                          const std::function<bool()>& shouldStop)>;

// The crossover: the repaired child of two parents. Its repair is a call of
// `repair`, the run's repairHook.
using CrossoverHook = std::function<VertexList(
    const Graph&, const VertexList& parentA, const VertexList& parentB, const RepairHook& repair)>;

// The mutation: a copy of a member in, its replacement out, repaired through
// `repair`, the run's repairHook.
using MutationHook =
    std::function<VertexList(const Graph&, VertexList member, const RepairHook& repair)>;

// The operators a search runs; runSearch says when it calls each. Default-
// constructed the set holds the system's own: buildSeedPopulation,
// weightedCrossover, repairAndComplete and complementRebuild. A test or a
// profiler passes another (a recording repair, timed wrappers); the run stays
// the same as long as every hook returns what the default would and takes the
// same draws. Every hook must be set.
struct OperatorSet {
  SeedHook seedHook = [](const Graph& graph, const std::string& standardSolutionsFile,
                         const std::function<bool()>& shouldStop) {
    return buildSeedPopulation(graph, standardSolutionsFile, shouldStop);
  };
  CrossoverHook crossoverHook = weightedCrossover;
  RepairHook repairHook = repairAndComplete;
  MutationHook mutationHook = complementRebuild;
};

}  // namespace robust_mis
