// --method and the methods' options on the real program: which options each
// method takes, the record of a run, the same output for the same seed, and
// --stagnation.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/command_cases.h"
#include "model/graph.h"
#include "model/robust_value.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;

// The program and the test data are found through macros that must be defined at compile time as
// string values; each command below starts from these paths.
const std::string kProgram = ROBUST_MIS_PROGRAM;
const std::string kSmall = std::string(ROBUST_MIS_TEST_DATA) + "/small.txt";
// The ending of a usage message. Where a case appends it, the refusal must be followed at once by
// this pointer, with nothing between them.
const std::string kHelpPointer = "\nRun with --help for more information.\n";

// Runs the program on the small instance and parses what it prints. The status check is an EXPECT
// because a fatal gtest assertion cannot stand in a function that returns a value. After a failed
// run the parse still happens, and output that is not JSON then throws, which fails the calling
// test as well.
nlohmann::json recordOf(const std::string& options) {
  const auto result = runCommand(kProgram + " --instance " + kSmall + " " + options + " --json");
  EXPECT_EQ(result.status, 0) << result.err;
  return nlohmann::json::parse(result.out);
}

// A case without --method is answered with "--method ea", so that is the method when none is
// named. A refused option is named as it was typed: with the --exact flag the message says
// --exact, with --method exact it says --method exact. The thread counts 0 and 65 are both refused
// as out of range, while a count of 2 is refused for the method, not for its value.
TEST(MethodCommand, AMethodTakesOnlyItsOwnOptions) {
  const std::string small = " --instance " + kSmall;
  testing::expectCommandCases(
      kProgram,
      {
          {"--method tabu --memetic-restart 5" + small, 2,
           "robust-mis: --memetic-restart: not used with --method tabu" + kHelpPointer},
          {"--method memetic --tabu-iterations 5" + small, 2,
           "robust-mis: --tabu-iterations: not used with --method memetic"},
          {"--tabu-restart 5" + small, 2, "robust-mis: --tabu-restart: not used with --method ea"},
          {"--method tabu --budget 5" + small, 2, "--budget: not used with --method tabu"},
          {"--method memetic --fill" + small, 2, "--fill: not used with --method memetic"},
          {"--method exact --stagnation 5" + small, 2,
           "--stagnation: not used with --method exact"},
          {"--exact --memetic-local-search-rounds 1" + small, 2,
           "--memetic-local-search-rounds: not used with --exact"},
          {"--exact --method tabu" + small, 2, "robust-mis: --exact: not used with --method tabu"},
          {"--method tabu --threads 2" + small, 2, "--threads: not used with --method tabu"},
          {"--threads 2" + small, 2, "--threads: not used with --method ea"},
          {"--exact --threads 0" + small, 2, "--threads: \"0\" is out of range"},
          {"--exact --threads 65" + small, 2, "--threads: \"65\" is out of range"},
          {"--method greedy" + small, 2,
           "robust-mis: --method: \"greedy\" is not a method (ea, tabu, memetic, exact)"},
          {"--method tabu --stagnation 0" + small, 2, "--stagnation: \"0\" is out of range"},
          {"--export-lp - --method tabu" + small, 2, "--method: not used with --export-lp"},
      });

  // --exact and --method exact are the same run.
  const auto flag = runCommand(kProgram + small + " --exact --method exact --print-solution");
  const auto named = runCommand(kProgram + small + " --method exact --print-solution");
  // The first command gives both spellings together, so this also shows that --exact is accepted
  // beside --method exact, unlike beside --method tabu above.
  EXPECT_EQ(flag.status, 0) << flag.err;
  EXPECT_EQ(flag.out, named.out);
}

// The record fields that change from run to run of the same command.
nlohmann::json withoutTimes(nlohmann::json record) {
  for (const char* field : {"wall_seconds", "cpu_seconds", "best_seconds", "peak_resident_bytes"}) {
    // Erasing a key that the record lacks does nothing, so one list of fields serves every method.
    // The record is taken by value, which leaves the caller's own copy whole.
    record.erase(field);
  }
  return record;
}

// The restart settings are small next to the budgets (200 of 3000 iterations, 30 of 300
// generations), which leaves room for restarts inside the compared runs. A restart that drew on
// anything but the seed could then show up as a difference.
TEST(MethodCommand, EveryMethodGivesTheSameRecordForTheSameSeed) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"tabu", "--method tabu --tabu-iterations 3000 --tabu-restart 200"},
      {"memetic", "--method memetic --memetic-generations 300 --memetic-restart 30"},
      {"ea", "--method ea --budget 3000"},
  };
  // The test loads the instance itself, so the set and the value in the record are checked against
  // the graph and not against the program's own word.
  const Graph graph(kSmall);
  for (const auto& [name, options] : runs) {
    SCOPED_TRACE(options);
    const nlohmann::json record = recordOf(options + " --seed 12");
    // A second process runs the same command; all fields but the times and the memory peak must
    // agree, the counters included.
    EXPECT_EQ(withoutTimes(recordOf(options + " --seed 12")), withoutTimes(record));
    EXPECT_EQ(record["method"], name);
    EXPECT_EQ(record["status"], "complete");
    // The evolutionary search's budget counts its mutations too.
    if (name != "ea") {
      EXPECT_EQ(record["generations"], record["budget"]);
    }
    EXPECT_GT(record["evaluations"].get<std::int64_t>(), 0);
    EXPECT_LE(record["best_generation"].get<std::int64_t>(), record["generations"]);
    const auto vertices = record["vertices"].get<VertexList>();
    EXPECT_TRUE(testing::isIndependentSet(graph, vertices));
    // The value is worked out again from the recorded vertices, so a record whose value belongs to
    // another set fails here.
    EXPECT_EQ(record["value"], robustValue(graph, vertices));
  }
}

TEST(MethodCommand, WithATimeLimitOnlyABudgetGivenEndsTheRun) {
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"--method tabu", "--tabu-iterations"},
      {"--method memetic", "--memetic-generations"},
  };
  for (const auto& [method, budget] : runs) {
    SCOPED_TRACE(method);
    // Without the budget, the time limit ends the run: the budget recorded is
    // the largest the option takes.
    const nlohmann::json limited = recordOf(method + " --seed 2 --time-limit 0.2");
    EXPECT_EQ(limited["status"], "time limit");
    // This is the largest signed 32-bit number. A recorded default budget would show that leaving
    // the option out had not lifted the limit.
    EXPECT_EQ(limited["budget"], 2147483647);
    // Given, it ends the run as before.
    const nlohmann::json given = recordOf(method + " --seed 2 --time-limit 60 " + budget + " 20");
    EXPECT_EQ(given["status"], "complete");
    EXPECT_EQ(given["generations"], 20);
  }
}

TEST(MethodCommand, StagnationEndsARunThatManyGenerationsAfterItsBest) {
  for (const char* method : {"ea", "tabu", "memetic"}) {
    SCOPED_TRACE(method);
    // No budget is given, so the default one must be large enough for 40 generations without a
    // better set to come first; otherwise the status would be "complete".
    const nlohmann::json record =
        recordOf(std::string("--method ") + method + " --seed 2 --stagnation 40");
    EXPECT_EQ(record["status"], "stagnation");
    // With a best found in generation 12, for example, the run must end at generation 52 exactly,
    // neither one earlier nor one later.
    EXPECT_EQ(record["generations"].get<std::int64_t>(),
              record["best_generation"].get<std::int64_t>() + 40);
  }
}

}  // namespace
}  // namespace robust_mis

namespace robust_mis {
namespace {

// A path of 70 000 vertices: beyond what the bit matrix holds.
std::string longPathInstance() {
  constexpr int kVertices = 70000;
  // The header announces one edge fewer than there are vertices, 69999, and one scenario. The loop
  // below must write exactly that many records, since the loader goes by the counts.
  std::string text = std::to_string(kVertices) + " " + std::to_string(kVertices - 1) + " 1\n";
  for (int v = 0; v + 1 < kVertices; ++v) {
    text += "e " + std::to_string(v) + " " + std::to_string(v + 1) + "\n";
  }
  // The weights run through 1 to 7 and start again: vertex 6 weighs 7 and vertex 7 weighs 1. They
  // stay small, so their sum is far below the loader's limit.
  for (int v = 0; v < kVertices; ++v) text += std::to_string(1 + v % 7) + " ";
  return text + "\n";
}

TEST(MethodCommand, OnAGraphBeyondTheBitMatrixTheSearchIsRefusedByName) {
  testing::TempDir dir;
  const std::string instance = dir.write("path.txt", longPathInstance());
  const auto result = runCommand(kProgram + " --instance " + instance + " --method ea --seed 1");
  // The options are valid here and the instance is what cannot be handled, hence status 1 and not
  // the 2 of a wrong option. The whole error text is compared and standard output must stay empty.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "robust-mis: " + instance +
                ": the graph has 70000 vertices; the evolutionary search (--method ea) holds the "
                "graph as a bit matrix, for at most 65536 vertices. The methods tabu and memetic "
                "work on graphs of any size\n");
}

}  // namespace
}  // namespace robust_mis
