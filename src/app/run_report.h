#pragma once

// What a run of the program did, gathered once it ends: the inputs that shape
// the result, the result itself checked against the instance, and the run's
// counts and times. The run record (--json) and the solution file (--output)
// are written from it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/graph.h"

namespace robust_mis {

struct RunReport {
  // The inputs.
  std::string instance;
  std::string instanceSha256;
  // The weights file that replaced the graph file's weights (--weights), and
  // its SHA-256; none when the graph file's own weights were used.
  std::optional<std::string> weightsFile;
  std::optional<std::string> weightsSha256;
  std::int32_t vertexCount = 0;
  std::int32_t edgeCount = 0;
  std::int32_t scenarioCount = 0;
  std::optional<std::string> companion;  // none: no companion file was read
  std::optional<std::string> companionSha256;

  // The method and the options that shape its result.
  std::string method;  // "ea" or "exact"
  std::uint32_t seed = 0;
  bool seedFromClock = false;
  std::optional<std::int32_t> budget;  // the search only
  bool fill = false;
  double timeLimitSeconds = 0;          // 0: none
  std::optional<std::int32_t> threads;  // the exact solver only

  // The outcome: "complete", "time limit", "interrupted", "optimal" or
  // "node limit".
  std::string status;
  std::int64_t value = 0;
  VertexList vertices;  // increasing, numbered from 0 as inside the system
  // The number the instance's file gives its first vertex (Graph::vertexBase):
  // the record and the solution file number the vertices from it.
  std::int32_t vertexBase = 0;
  // The set's weight in every scenario (64-bit sums), and the scenarios whose
  // weight equals the value, increasing.
  std::vector<std::int64_t> scenarioWeights;
  std::vector<std::int32_t> bindingScenarios;
  std::optional<std::int64_t> bound;  // the exact solver only
  std::optional<double> gap;
  // Where the exact solver's bound comes from (see ExactResult): the sum of
  // the positive weights, the clique-cover bound at the root, and the same
  // once the instance is reduced; null unless exact.
  std::optional<std::int64_t> sumBound;
  std::optional<std::int64_t> rootBound;
  std::optional<std::int64_t> reducedBound;
  // The eigenvalue bound, when the solve computed one.
  std::optional<std::int64_t> spectralBound;
  // The exact solver's search ("bitset" or "reduce"), and for "reduce" the
  // vertices and edges left after the reductions at its root and the
  // components it handed to the bit-set search; null otherwise.
  std::optional<std::string> exactEngine;
  std::optional<std::int32_t> kernelVertices;
  std::optional<std::int64_t> kernelEdges;
  std::optional<std::int64_t> bitSetComponents;

  // The counts and the times. Generations for the search, nodes for the
  // exact solver; the other is empty.
  std::optional<std::int64_t> generations;
  std::optional<std::int64_t> nodes;
  std::optional<std::int64_t> evaluations;
  double wallSeconds = 0;  // since the program started, loading included
  double cpuSeconds = 0;   // the process's processor time
  // The most resident memory the process held, loading included.
  std::int64_t peakResidentBytes = 0;
  double bestSeconds = 0;   // since the method started
  std::int64_t bestAt = 0;  // the generation or the node at which the best was found
};

// Fills the result part of `report`: the vertices (sorted), their weight in
// every scenario of `graph`, the binding scenarios, `value` from those
// weights (the smallest; 0 for an empty set), and the graph's vertex base.
void describeSet(const Graph& graph, VertexList vertices, RunReport& report);

// The report as one line of JSON (no line end): the run record. Every field is
// always there; those that do not apply to the method are null. "vertices"
// are numbered from "vertex_base", the instance file's numbering.
std::string runRecordLine(const RunReport& report);

// The solution file: a comment header (the value, the weight in every
// scenario, the instance's path and SHA-256, the method, the seed and the
// number of the first vertex), then one vertex per line, in the instance
// file's numbering:
//   # robust-mis solution
//   # value 409
//   # weights 409 415 ...
//   # instance data/v300e30000s10_1.txt
//   # instance_sha256 3f5c...
//   # method ea
//   # seed 1
//   # vertex_base 0
//   12
//   ...
std::string solutionFileText(const RunReport& report);

}  // namespace robust_mis
