// The program's outputs never cost a result or an input: they are checked
// before the instance is read, one that names an input of the run is
// refused, and one that fails at the end leaves the result on standard
// output and the reason on standard error. Every method is tried.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;

const std::string kProgram = ROBUST_MIS_PROGRAM;
const std::string kData = ROBUST_MIS_TEST_DATA;

// Each method, with options that keep its run short.
const struct {
  const char* name;
  const char* options;
} kMethods[] = {
    {"ea", "--seed 3 --budget 200"},
    {"tabu", "--method tabu --seed 3 --tabu-iterations 300"},
    {"memetic", "--method memetic --seed 3 --memetic-generations 5"},
    {"exact", "--exact"},
    {"exact on two threads", "--exact --threads 2"},
};

// The bundled small instance, its companion and a weights file, copied into
// `dir`, with a link to the instance and the companion.
struct Inputs {
  explicit Inputs(const testing::TempDir& dir)
      : instance(dir.path() + "/small.txt"),
        companion(dir.path() + "/G_standard_solutions_small.txt"),
        weights(dir.path() + "/weights.txt") {
    std::filesystem::copy_file(kData + "/small.txt", instance);
    std::filesystem::copy_file(kData + "/G_standard_solutions_small.txt", companion);
    std::filesystem::create_directory(dir.path() + "/sub");
    std::filesystem::create_symlink(instance, dir.path() + "/sub/link.txt");
    std::filesystem::create_hard_link(companion, dir.path() + "/sub/hard.txt");
  }
  std::string instance;
  std::string companion;
  std::string weights;
};

TEST(RunOutputs, AnOutputNamingAnInputOfTheRunIsRefusedBeforeAnythingIsRead) {
  const testing::TempDir dir;
  const Inputs inputs(dir);
  const std::string instanceText = testing::readFile(inputs.instance);
  const std::string companionText = testing::readFile(inputs.companion);
  const struct {
    const char* name;
    std::string output;  // the option and its file
    std::string message;
  } outputs[] = {
      {"--output on the instance", "--output " + inputs.instance,
       "--output: " + inputs.instance + " is the instance file"},
      {"--trace on the instance through a link", "--trace " + dir.path() + "/sub/link.txt",
       "--trace: " + dir.path() + "/sub/link.txt is the instance file (" + inputs.instance + ")"},
      {"--output on the companion through another path",
       "--output " + dir.path() + "/sub/../G_standard_solutions_small.txt",
       "is the companion file (" + inputs.companion + ")"},
      {"--trace on the companion through a hard link", "--trace " + dir.path() + "/sub/hard.txt",
       "is the companion file"},
  };
  for (const auto& method : kMethods) {
    for (const auto& output : outputs) {
      SCOPED_TRACE(std::string(method.name) + ", " + output.name);
      const auto result =
          runCommand(kProgram + " " + inputs.instance + " " + method.options + " " + output.output);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err.rfind("robust-mis: ", 0), 0u) << result.err;
      EXPECT_NE(result.err.find(output.message), std::string::npos) << result.err;
      EXPECT_EQ(testing::readFile(inputs.instance), instanceText);
      EXPECT_EQ(testing::readFile(inputs.companion), companionText);
    }
  }
  // The weights file and --export-lp too; and --output and --trace on one file.
  dir.write("weights.txt", "1 2 3\n");
  const auto weights = runCommand(kProgram + " " + inputs.instance + " --weights " +
                                  inputs.weights + " --export-lp " + inputs.weights);
  EXPECT_EQ(weights.status, 2);
  EXPECT_NE(weights.err.find("--export-lp: " + inputs.weights + " is the weights file"),
            std::string::npos)
      << weights.err;
  EXPECT_EQ(testing::readFile(inputs.weights), "1 2 3\n");
  const auto lp =
      runCommand(kProgram + " " + inputs.instance + " --export-lp " + dir.path() + "/sub/link.txt");
  EXPECT_EQ(lp.status, 2);
  EXPECT_EQ(testing::readFile(inputs.instance), instanceText);
  const auto both = runCommand(kProgram + " " + inputs.instance + " --exact --output " +
                               dir.path() + "/x --trace " + dir.path() + "/x");
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("--trace: " + dir.path() + "/x is also the --output file"),
            std::string::npos)
      << both.err;
  // The record is standard output: the solution file may not go there too.
  const auto json = runCommand(kProgram + " " + inputs.instance + " --exact --json --output -");
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json.out, "");
  EXPECT_NE(json.err.find("--output -: not used with --json"), std::string::npos) << json.err;
}

TEST(RunOutputs, AnOutputThatCannotBeWrittenEndsTheRunBeforeTheInstanceIsRead) {
  // The instance is missing as well: the output's fault is the one reported,
  // with the system's reason, so nothing was read or searched.
  for (const auto& method : kMethods) {
    for (const std::string option : {"--output", "--trace"}) {
      SCOPED_TRACE(std::string(method.name) + " " + option);
      const auto result = runCommand(kProgram + " /no/such/instance.txt " + method.options +
                                     " --time-limit 30 " + option + " /nonexistent/x.sol");
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err,
                "robust-mis: /nonexistent/x.sol: cannot write the file (No such file or "
                "directory)\n");
    }
  }
  const auto lp = runCommand(kProgram + " /no/such/instance.txt --export-lp /nonexistent/x.lp");
  EXPECT_EQ(lp.status, 1);
  EXPECT_EQ(lp.err,
            "robust-mis: /nonexistent/x.lp: cannot write the file (No such file or directory)\n");
  // A trace whose very header does not get through.
  const auto trace = runCommand(kProgram + " /no/such/instance.txt --exact --trace /dev/full");
  EXPECT_EQ(trace.status, 1);
  EXPECT_EQ(trace.err, "robust-mis: /dev/full: cannot write the file (No space left on device)\n");
}

TEST(RunOutputs, ASolutionFileThatFailsAtTheEndLosesNoResult) {
  // /dev/full opens but takes nothing: the write fails only at the end.
  const std::string small = kData + "/small.txt";
  for (const auto& method : kMethods) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string(method.name) + (json ? " --json" : ""));
      const std::string run =
          kProgram + " " + small + " " + method.options + (json ? " --json" : "");
      const auto good = runCommand(run);
      ASSERT_EQ(good.status, 0) << good.err;
      const auto full = runCommand(run + " --output /dev/full");
      EXPECT_EQ(full.status, 1);
      if (json) {
        // The record is the same but for the times.
        EXPECT_EQ(full.out.substr(0, full.out.find("\"wall_seconds\"")),
                  good.out.substr(0, good.out.find("\"wall_seconds\"")));
      } else {
        EXPECT_EQ(full.out, good.out);
      }
      // The status line still comes, then the failure with its reason.
      // (The exact solver's line ends in its seconds.)
      const std::string statusLine = good.err.substr(0, good.err.rfind(','));
      EXPECT_EQ(full.err.rfind(statusLine, 0), 0u) << full.err;
      EXPECT_NE(full.err.find("robust-mis: /dev/full: cannot write the file (No space left on "
                              "device)\n"),
                std::string::npos)
          << full.err;
    }
  }
}

TEST(RunOutputs, ASolutionFileMayBeANamedPipe) {
  // The check before the run does not open the pipe: its reader would see the
  // end of its input before the solution came.
  const testing::TempDir dir;
  const auto result =
      runCommand("(cd " + dir.path() + " && mkfifo pipe && { cat pipe > got & } && " + kProgram +
                 " " + kData + "/small.txt --exact --output pipe; wait)");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "106\n");
  EXPECT_NE(testing::readFile(dir.path() + "/got").find("# value 106\n"), std::string::npos);
}

}  // namespace
}  // namespace robust_mis
