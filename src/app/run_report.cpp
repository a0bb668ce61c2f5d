/*
 * Turns the outcome of a run into text: a JSON record and a solution file. describeSet comes
 * first, as it fills the weights, the value, the binding scenarios and the vertices that both
 * texts print. Vertices stay numbered from 0 inside the report, and the instance's base is added
 * only on a copy when they are written.
 */
#include "app/run_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

namespace robust_mis {

namespace {

// The vertices as the user sees them: numbered from the instance's base.
VertexList shownVertices(const RunReport& report) {
  VertexList shown = report.vertices;
  // With base 1, the stored vertices 0, 4 and 7 are shown as 1, 5 and 8.
  for (std::int32_t& v : shown) v += report.vertexBase;
  return shown;
}

// An absent value becomes JSON null rather than a missing key, so each record has the same keys
// whatever the method.
template <class T>
nlohmann::json orNull(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

// Takes the vertices as indices from 0, since they index the weight rows directly. A vertex listed
// twice would be counted twice. With scenario weights 9, 5 and 5, the value is 5 and the binding
// scenarios are 1 and 2.
void describeSet(const Graph& graph, VertexList vertices, RunReport& report) {
  std::sort(vertices.begin(), vertices.end());
  // assign sets every sum back to 0, so a report that was filled before can be used again.
  report.scenarioWeights.assign(static_cast<std::size_t>(graph.scenarioCount), 0);
  for (std::size_t s = 0; s < report.scenarioWeights.size(); ++s) {
    for (const std::int32_t v : vertices) {
      report.scenarioWeights[s] += graph.scenarioWeights[s][static_cast<std::size_t>(v)];
    }
  }
  // The robust value is the smallest scenario weight. Without scenarios min_element would return
  // the end iterator, which must not be dereferenced, hence the 0.
  report.value = report.scenarioWeights.empty() ? 0
                                                : *std::min_element(report.scenarioWeights.begin(),
                                                                    report.scenarioWeights.end());
  // Found in a second pass, because the minimum is known only after all sums are done; ties are
  // all kept, in rising order. These numbers count from 0 and are not shifted by the vertex base.
  report.bindingScenarios.clear();
  for (std::size_t s = 0; s < report.scenarioWeights.size(); ++s) {
    if (report.scenarioWeights[s] == report.value) {
      report.bindingScenarios.push_back(static_cast<std::int32_t>(s));
    }
  }
  report.vertices = std::move(vertices);
  report.vertexBase = graph.vertexBase;
}

std::string runRecordLine(const RunReport& report) {
  // The ordered type keeps the keys in the order of insertion, where plain nlohmann::json would
  // sort them by name.
  nlohmann::ordered_json record;
  record["program"] = "robust-mis";
  record["version"] = ROBUST_MIS_VERSION;
  record["instance"] = report.instance;
  record["instance_sha256"] = report.instanceSha256;
  record["weights_file"] = orNull(report.weightsFile);
  record["weights_sha256"] = orNull(report.weightsSha256);
  record["n"] = report.vertexCount;
  record["m"] = report.edgeCount;
  record["k"] = report.scenarioCount;
  record["companion"] = orNull(report.companion);
  record["companion_sha256"] = orNull(report.companionSha256);
  record["method"] = report.method;
  record["seed"] = report.seed;
  record["seed_from_clock"] = report.seedFromClock;
  record["budget"] = orNull(report.budget);
  record["fill"] = report.fill;
  // A limit of 0 or less is recorded as null.
  record["time_limit"] = report.timeLimitSeconds > 0 ? nlohmann::json(report.timeLimitSeconds)
                                                     : nlohmann::json(nullptr);
  record["threads"] = orNull(report.threads);
  record["status"] = report.status;
  record["value"] = report.value;
  record["vertex_base"] = report.vertexBase;
  record["vertices"] = shownVertices(report);
  record["scenario_weights"] = report.scenarioWeights;
  record["binding_scenarios"] = report.bindingScenarios;
  record["bound"] = orNull(report.bound);
  record["gap"] = orNull(report.gap);
  record["sum_bound"] = orNull(report.sumBound);
  record["root_bound"] = orNull(report.rootBound);
  record["reduced_bound"] = orNull(report.reducedBound);
  record["spectral_bound"] = orNull(report.spectralBound);
  record["exact_engine"] = orNull(report.exactEngine);
  record["kernel_vertices"] = orNull(report.kernelVertices);
  record["kernel_edges"] = orNull(report.kernelEdges);
  record["bitset_components"] = orNull(report.bitSetComponents);
  record["generations"] = orNull(report.generations);
  record["nodes"] = orNull(report.nodes);
  record["evaluations"] = orNull(report.evaluations);
  record["wall_seconds"] = report.wallSeconds;
  record["cpu_seconds"] = report.cpuSeconds;
  record["peak_resident_bytes"] = report.peakResidentBytes;
  record["best_seconds"] = report.bestSeconds;
  // A node count marks an exact run, and it decides what bestAt means: a node there, a generation
  // otherwise. The other of the two keys is null.
  const bool exact = report.nodes.has_value();
  record["best_generation"] = exact ? nlohmann::json(nullptr) : nlohmann::json(report.bestAt);
  record["best_node"] = exact ? nlohmann::json(report.bestAt) : nlohmann::json(nullptr);
  // dump without an indent gives a single line, with line breaks inside strings escaped; no line
  // end is added.
  return record.dump();
}

std::string solutionFileText(const RunReport& report) {
  std::ostringstream text;
  text << "# robust-mis solution\n# value " << report.value << "\n# weights";
  for (const std::int64_t weight : report.scenarioWeights) text << ' ' << weight;
  text << "\n# instance " << report.instance << "\n# instance_sha256 " << report.instanceSha256
       << "\n# method " << report.method << "\n# seed " << report.seed << "\n# vertex_base "
       << report.vertexBase << '\n';
  // After the header lines, which start with '#', comes one vertex per line, in the order
  // describeSet sorted them.
  for (const std::int32_t v : shownVertices(report)) text << v << '\n';
  return text.str();
}

}  // namespace robust_mis
