// What a run tells: the run record (--json), the solution file (--output),
// the trace (--trace) and the progress log (--log), on the real program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_cases.h"
#include "model/graph.h"
#include "model/robust_value.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;

const std::string kProgram = ROBUST_MIS_PROGRAM;
const std::string kData = ROBUST_MIS_TEST_DATA;
const std::string kInstance = kData + "/small.txt";
const std::string kCompanion = kData + "/G_standard_solutions_small.txt";

// The digest as sha256sum prints it, for a check that owes nothing to the
// program's own code.
std::string sha256sum(const std::string& file) {
  const auto result = runCommand("sha256sum " + file);
  return result.out.substr(0, 64);
}

nlohmann::json recordOf(const std::string& options) {
  const auto result = runCommand(kProgram + " " + options + " --json");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << "one line";
  return nlohmann::json::parse(result.out);
}

// The weights of `vertices` in every scenario, summed here.
std::vector<std::int64_t> weightsOf(const Graph& graph, const std::vector<std::int32_t>& vertices) {
  std::vector<std::int64_t> sums;
  for (const auto& row : graph.scenarioWeights) {
    std::int64_t sum = 0;
    for (const std::int32_t v : vertices) sum += row[static_cast<std::size_t>(v)];
    sums.push_back(sum);
  }
  return sums;
}

// The fields every record has, whatever the method.
void expectCommonFields(const nlohmann::json& record, const Graph& graph) {
  EXPECT_EQ(record["program"], "robust-mis");
  EXPECT_EQ(record["version"], ROBUST_MIS_VERSION);
  EXPECT_EQ(record["instance"], kInstance);
  EXPECT_EQ(record["instance_sha256"], sha256sum(kInstance));
  EXPECT_EQ(record["n"], graph.vertexCount);
  EXPECT_EQ(record["m"], graph.edgeCount);
  EXPECT_EQ(record["k"], graph.scenarioCount);
  EXPECT_EQ(record["companion"], kCompanion);
  EXPECT_EQ(record["companion_sha256"], sha256sum(kCompanion));

  const auto vertices = record["vertices"].get<std::vector<std::int32_t>>();
  EXPECT_TRUE(std::is_sorted(vertices.begin(), vertices.end()));
  EXPECT_TRUE(testing::isIndependentSet(graph, vertices));
  const auto weights = weightsOf(graph, vertices);
  EXPECT_EQ(record["scenario_weights"].get<std::vector<std::int64_t>>(), weights);
  const std::int64_t value = *std::min_element(weights.begin(), weights.end());
  EXPECT_EQ(record["value"], value);
  std::vector<std::int32_t> binding;
  for (std::size_t s = 0; s < weights.size(); ++s) {
    if (weights[s] == value) binding.push_back(static_cast<std::int32_t>(s));
  }
  EXPECT_EQ(record["binding_scenarios"].get<std::vector<std::int32_t>>(), binding);

  EXPECT_GE(record["wall_seconds"].get<double>(), 0.0);
  EXPECT_GE(record["cpu_seconds"].get<double>(), 0.0);
  // The process holds at least its own code and the graph.
  EXPECT_GT(record["peak_resident_bytes"].get<std::int64_t>(), 1 << 20);
  EXPECT_GE(record["best_seconds"].get<double>(), 0.0);
  EXPECT_LE(record["best_seconds"].get<double>(), record["wall_seconds"].get<double>());
}

TEST(RunRecord, ATimeLimitIsRecordedAsGivenAndNoLimitAsNull) {
  // A limit of 10^9 s or more is beyond the clock's range: no limit, as 0 is,
  // and recorded as none.
  const struct {
    std::string limit;
    double recorded;  // 0: null
  } limits[] = {{"2.5", 2.5},
                {"0", 0},
                {"999999999", 999999999},
                {"1000000000", 0},
                {"1" + std::string(300, '0'), 0}};
  for (const std::string method :
       {"--seed 7 --budget 50", "--exact", "--method tabu --seed 7 --tabu-iterations 1000"}) {
    for (const auto& c : limits) {
      SCOPED_TRACE(method + " --time-limit " + c.limit);
      const nlohmann::json record = recordOf(method + " --time-limit " + c.limit + " " + kInstance);
      if (c.recorded == 0) {
        EXPECT_TRUE(record["time_limit"].is_null()) << record["time_limit"];
      } else {
        EXPECT_EQ(record["time_limit"].get<double>(), c.recorded);
      }
    }
  }
}

TEST(RunRecord, OfAFixedSearchRunFieldByField) {
  const Graph graph(kInstance);
  const nlohmann::json record = recordOf("--seed 7 --budget 3000 --fill " + kInstance);
  expectCommonFields(record, graph);
  EXPECT_EQ(record["method"], "ea");
  EXPECT_EQ(record["seed"], 7);
  EXPECT_EQ(record["seed_from_clock"], false);
  EXPECT_EQ(record["budget"], 3000);
  EXPECT_EQ(record["fill"], true);
  EXPECT_TRUE(record["weights_file"].is_null());
  EXPECT_TRUE(record["weights_sha256"].is_null());
  EXPECT_TRUE(record["time_limit"].is_null());
  EXPECT_EQ(record["status"], "complete");
  EXPECT_EQ(record["vertex_base"], 0);
  EXPECT_TRUE(record["bound"].is_null());
  EXPECT_TRUE(record["gap"].is_null());
  EXPECT_TRUE(record["sum_bound"].is_null());
  EXPECT_TRUE(record["root_bound"].is_null());
  EXPECT_TRUE(record["reduced_bound"].is_null());
  EXPECT_TRUE(record["spectral_bound"].is_null());
  EXPECT_TRUE(record["exact_engine"].is_null());
  EXPECT_TRUE(record["kernel_vertices"].is_null());
  EXPECT_TRUE(record["kernel_edges"].is_null());
  EXPECT_TRUE(record["bitset_components"].is_null());
  EXPECT_TRUE(record["threads"].is_null());
  EXPECT_TRUE(record["nodes"].is_null());
  EXPECT_TRUE(record["best_node"].is_null());
  // The budget counts a mutation as one more generation.
  const auto generations = record["generations"].get<std::int64_t>();
  EXPECT_GT(generations, 2700);
  EXPECT_LE(generations, 3000);
  EXPECT_GT(record["evaluations"].get<std::int64_t>(), generations);
  EXPECT_LE(record["best_generation"].get<std::int64_t>(), generations);

  // The same run in plain mode prints the record's value and set.
  const auto plain =
      runCommand(kProgram + " --seed 7 --budget 3000 --fill --print-solution " + kInstance);
  std::ostringstream expected;
  expected << record["value"].get<std::int64_t>() << '\n';
  const auto vertices = record["vertices"].get<std::vector<std::int32_t>>();
  for (std::size_t i = 0; i < vertices.size(); ++i) expected << (i ? " " : "") << vertices[i];
  expected << '\n';
  EXPECT_EQ(plain.out, expected.str());

  // The independent checker, given the solution file of the same run, agrees
  // with the record on the weights, the value and the binding scenarios.
  testing::TempDir dir;
  const std::string solution = dir.path() + "/solution.txt";
  const nlohmann::json again =
      recordOf("--seed 7 --budget 3000 --fill --output " + solution + " " + kInstance);
  const auto checked =
      runCommand(std::string(ROBUST_MIS_CHECK_SOLUTION) + " " + kInstance + " " + solution);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  const auto joined = [](const nlohmann::json& numbers) {
    std::ostringstream text;
    for (const auto& number : numbers) text << ' ' << number;
    return text.str();
  };
  EXPECT_NE(checked.out.find("weights:" + joined(again["scenario_weights"]) + "\n"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("value: " + again["value"].dump() + "\n"), std::string::npos);
  EXPECT_NE(checked.out.find("binding scenarios:" + joined(again["binding_scenarios"]) + "\n"),
            std::string::npos);
  // Apart from the times, the record of a seed is the same run after run.
  const auto untimed = [](nlohmann::json fields) {
    for (const char* measure :
         {"wall_seconds", "cpu_seconds", "best_seconds", "peak_resident_bytes"}) {
      fields.erase(measure);
    }
    return fields;
  };
  EXPECT_EQ(untimed(again), untimed(record));

  // A seed from the clock is carried by the record, and nothing goes to
  // standard error.
  const auto clock = runCommand(kProgram + " --budget 100 --json " + kInstance);
  EXPECT_EQ(clock.err, "");
  EXPECT_EQ(nlohmann::json::parse(clock.out)["seed_from_clock"], true);
}

TEST(RunRecord, NamesTheWeightsFileAndItsDigest) {
  // Two weights files on the same graph: the record tells the runs apart by
  // the file and its digest, as it does the instance, and its value is the
  // set's value under the file's weights.
  testing::TempDir dir;
  const Graph graph(kInstance);
  struct Case {
    const char* name;
    std::int32_t base;
  };
  for (const Case& weights : {Case{"w1.txt", 1}, Case{"w2.txt", 7}}) {
    SCOPED_TRACE(weights.name);
    const std::string file = dir.path() + "/" + weights.name;
    std::vector<std::vector<std::int32_t>> rows(2);
    {
      std::ofstream out(file);
      for (std::size_t s = 0; s < rows.size(); ++s) {
        for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
          rows[s].push_back(weights.base + (v * 7 + static_cast<std::int32_t>(s) * 3) % 11);
          out << (v ? " " : "") << rows[s].back();
        }
        out << '\n';
      }
    }
    for (const char* method : {"--method tabu", "--exact"}) {
      SCOPED_TRACE(method);
      const nlohmann::json record = recordOf(std::string(method) + " --seed 2 --weights " + file +
                                             " --solutions none " + kInstance);
      EXPECT_EQ(record["instance"], kInstance);
      EXPECT_EQ(record["instance_sha256"], sha256sum(kInstance));
      EXPECT_EQ(record["weights_file"], file);
      EXPECT_EQ(record["weights_sha256"], sha256sum(file));
      EXPECT_EQ(record["k"], 2);
      Graph weighted;
      weighted.scenarioWeights = rows;
      const auto vertices = record["vertices"].get<std::vector<std::int32_t>>();
      EXPECT_TRUE(testing::isIndependentSet(graph, vertices));
      EXPECT_EQ(record["scenario_weights"].get<std::vector<std::int64_t>>(),
                weightsOf(weighted, vertices));
    }
  }
}

TEST(RunRecord, OfAnExactRunCarriesTheBoundAndTheNodes) {
  const Graph graph(kInstance);
  const nlohmann::json record = recordOf("--exact " + kInstance);
  expectCommonFields(record, graph);
  EXPECT_EQ(record["method"], "exact");
  EXPECT_EQ(record["threads"], 1);
  EXPECT_EQ(record["seed_from_clock"], false);
  EXPECT_TRUE(record["budget"].is_null());
  EXPECT_EQ(record["status"], "optimal");
  EXPECT_EQ(record["bound"], record["value"]);
  EXPECT_EQ(record["gap"], 0.0);
  // The bound's story: no scenario's positive weights sum to less than the
  // sum bound; the root's cover, then the reduced root's, lie between it and
  // the optimum.
  std::int64_t sumBound = std::numeric_limits<std::int64_t>::max();
  for (const auto& weights : graph.scenarioWeights) {
    std::int64_t positive = 0;
    for (const std::int32_t w : weights) positive += std::max(w, 0);
    sumBound = std::min(sumBound, positive);
  }
  EXPECT_EQ(record["sum_bound"], sumBound);
  EXPECT_LE(record["root_bound"].get<std::int64_t>(), sumBound);
  EXPECT_GE(record["root_bound"].get<std::int64_t>(), record["reduced_bound"].get<std::int64_t>());
  EXPECT_GE(record["reduced_bound"].get<std::int64_t>(), record["bound"].get<std::int64_t>());
  // Only a time limit that the search does not meet brings the eigenvalue
  // bound in.
  EXPECT_TRUE(record["spectral_bound"].is_null());
  EXPECT_TRUE(record["generations"].is_null());
  EXPECT_GE(record["nodes"].get<std::int64_t>(), 1);
  EXPECT_LE(record["best_node"].get<std::int64_t>(), record["nodes"].get<std::int64_t>());
  // Three scenarios at average degree 6.7 go to the bit-set search; the
  // branch and reduce, asked for, tells its kernel's size.
  EXPECT_EQ(record["exact_engine"], "bitset");
  EXPECT_TRUE(record["kernel_vertices"].is_null());
  EXPECT_TRUE(record["kernel_edges"].is_null());
  EXPECT_TRUE(record["bitset_components"].is_null());
  const nlohmann::json reduced = recordOf("--exact --exact-engine reduce " + kInstance);
  EXPECT_EQ(reduced["exact_engine"], "reduce");
  EXPECT_EQ(reduced["value"], record["value"]);
  EXPECT_LE(reduced["kernel_vertices"].get<std::int64_t>(), graph.vertexCount);
  EXPECT_LE(reduced["kernel_edges"].get<std::int64_t>(), graph.edgeCount);
  // Asked for by name, it hands no component to the bit-set search.
  EXPECT_EQ(reduced["bitset_components"], 0);
}

TEST(RunRecord, OptionsThatCannotGoTogetherAreRefused) {
  testing::expectCommandCases(
      kProgram,
      {
          {"--json --print-solution " + kInstance, 2, "--print-solution: not used with --json"},
          {"--export-lp - --json " + kInstance, 2, "--json: not used with --export-lp"},
          {"--export-lp - --trace t.csv " + kInstance, 2, "--trace: not used with --export-lp"},
          {"--export-lp - --output s.txt " + kInstance, 2, "--output: not used with --export-lp"},
          {"--method tabu --exact-engine reduce " + kInstance, 2,
           "--exact-engine: not used with --method tabu"},
          {"--exact --exact-engine fast " + kInstance, 2,
           "--exact-engine: \"fast\" is not an engine (auto, bitset, reduce)"},
      });
}

std::vector<std::vector<double>> csvRows(const std::string& text, const std::string& header) {
  std::istringstream lines(text);
  std::string line;
  EXPECT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, header);
  std::vector<std::vector<double>> rows;
  while (std::getline(lines, line)) {
    std::vector<double> row;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
    EXPECT_EQ(row.size(), 4u) << line;
    rows.push_back(row);
  }
  return rows;
}

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(Trace, OfAFixedSearchRunIsMonotoneAndEndsWithTheValue) {
  testing::TempDir dir;
  const std::string trace = dir.path() + "/trace.csv";
  const auto result =
      runCommand(kProgram + " --seed 3 --budget 5000 --trace " + trace + " " + kInstance);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto rows = csvRows(fileText(trace), "seconds,generation,evaluations,best");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.front()[1], 0) << "the start row";
  for (std::size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(rows[i][0], rows[i - 1][0]);
    EXPECT_GE(rows[i][1], rows[i - 1][1]);
    EXPECT_GE(rows[i][2], rows[i - 1][2]);
    EXPECT_GE(rows[i][3], rows[i - 1][3]);
  }
  EXPECT_EQ(rows.back()[3], std::stod(result.out));
}

TEST(Trace, OfAnExactRunHasTheBestRisingAndTheBoundFalling) {
  testing::TempDir dir;
  const std::string trace = dir.path() + "/trace.csv";
  const auto result = runCommand(kProgram + " --exact --trace " + trace + " " + kInstance);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto rows = csvRows(fileText(trace), "seconds,nodes,best,bound");
  ASSERT_GE(rows.size(), 2u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(rows[i][1], rows[i - 1][1]);
    EXPECT_GE(rows[i][2], rows[i - 1][2]);
    EXPECT_LE(rows[i][3], rows[i - 1][3]);
  }
  // Proven optimal: the last row's bound is its value, the value printed.
  EXPECT_EQ(rows.back()[2], std::stod(result.out));
  EXPECT_EQ(rows.back()[3], rows.back()[2]);
}

TEST(ProgressLog, WritesLinesOnlyWhenAskedForOrOnATerminal) {
  // Standard error is a pipe here: without --log it holds only the note on
  // how the run ended; with --log, a progress line a second besides.
  const std::string run = kProgram + " --seed 1 --budget 2000000000 --time-limit 1.6 " + kInstance;
  const auto quiet = runCommand(run);
  EXPECT_EQ(quiet.err.rfind("robust-mis: time limit reached after ", 0), 0u) << quiet.err;
  EXPECT_EQ(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 1) << quiet.err;
  const auto logged = runCommand(run + " --log");
  EXPECT_NE(logged.err.find("robust-mis: generation "), std::string::npos) << logged.err;
  EXPECT_NE(logged.err.find(" of 2000000000 ("), std::string::npos) << logged.err;
}

}  // namespace
}  // namespace robust_mis
