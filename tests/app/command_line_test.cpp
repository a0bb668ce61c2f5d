// The command line of the program and, where a rule is shared, of the data
// tools: the tables run over every program the rule applies to.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_cases.h"
#include "model/graph.h"
#include "model/robust_value.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::CommandCase;
using testing::ProgramCall;
using testing::runCommand;

const std::string kProgram = ROBUST_MIS_PROGRAM;
const std::string kData = ROBUST_MIS_TEST_DATA;
const std::string kSmall = kData + "/small.txt";
const std::string kHelpPointer = "\nRun with --help for more information.\n";

std::string onSmall(const std::string& options) {
  return kProgram + " --instance " + kSmall + " " + options;
}

// Golden outputs: any change in the order of draws changes them. The
// vertices are printed in increasing order.
TEST(CommandLine, GoldenRunsOnTheSmallFixture) {
  const struct {
    const char* options;
    const char* out;
  } cases[] = {
      {"--seed 1 --budget 500 --print-solution", "95\n2 4 5 9 10 11 13 22\n"},
      {"--seed 2 --budget 500 --print-solution", "105\n0 1 3 5 7 11 21 23\n"},
      {"--seed 3 --budget 500 --print-solution", "103\n0 5 7 9 10 11 16\n"},
      {"--seed 7 --print-solution", "104\n5 8 9 12 19 22 23\n"},
      {"--seed 1 --budget 500", "95\n"},
      {"--seed 5 --budget 3000 --fill --print-solution", "104\n5 8 9 12 19 22 23\n"},
      // Numbers are decimal: 010 is ten, not eight.
      {"--seed 8 --budget 500 --print-solution", "95\n5 8 12 18 19 22 23\n"},
      {"--seed 10 --budget 500 --print-solution", "90\n1 2 5 6 11 18 21 23\n"},
      {"--seed 010 --budget 500 --print-solution", "90\n1 2 5 6 11 18 21 23\n"},
      // A time limit of 0 is none.
      {"--seed 1 --budget 500 --time-limit 0 --print-solution", "95\n2 4 5 9 10 11 13 22\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const auto result = runCommand(onSmall(c.options));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST(CommandLine, PrintedSolutionIsAnAscendingIndependentSetOfThePrintedValue) {
  const Graph graph(kSmall);
  for (int seed = 10; seed < 14; ++seed) {
    const std::string options = "--budget 3000 --print-solution --seed " + std::to_string(seed);
    const auto result = runCommand(onSmall(options));
    ASSERT_EQ(result.status, 0) << result.err;
    const Solution printed = testing::readPrintedSolution(result.out);
    EXPECT_TRUE(testing::isMaximalIndependentSet(graph, printed.vertices)) << result.out;
    EXPECT_TRUE(std::is_sorted(printed.vertices.begin(), printed.vertices.end())) << result.out;
    EXPECT_EQ(robustValue(graph, printed.vertices), printed.value) << result.out;
    EXPECT_EQ(runCommand(onSmall(options)).out, result.out);
  }
}

TEST(CommandLine, FillLetsASingleScenarioInstanceBeSearched) {
  testing::TempDir dir;
  const std::string instance = dir.write("one.txt", "5 4 1 e 0 1 e 1 2 e 2 3 e 3 4 4 5 6 2 8\n");
  dir.write("G_standard_solutions_one.txt", "0,0 2 4 ,18\n");
  const auto refused = runCommand(kProgram + " --seed 3 --budget 100 --instance " + instance);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("run with --fill"), std::string::npos) << refused.err;

  const auto filled = runCommand(
      kProgram + " --seed 3 --budget 100 --fill --print-solution --instance " + instance);
  EXPECT_EQ(filled.status, 0) << filled.err;
  EXPECT_EQ(filled.out, "18\n0 2 4\n");

  // One vertex has one maximal independent set: --fill cannot help, and the
  // message says so instead of suggesting it.
  const std::string single = dir.write("single.txt", "1 0 1 7\n");
  dir.write("G_standard_solutions_single.txt", "0,0 ,7\n");
  const auto tooSmall = runCommand(kProgram + " --seed 3 --fill --instance " + single);
  EXPECT_EQ(tooSmall.status, 1);
  EXPECT_NE(tooSmall.err.find("too small to search"), std::string::npos) << tooSmall.err;
  EXPECT_EQ(tooSmall.err.find("run with --fill"), std::string::npos) << tooSmall.err;
}

TEST(CommandLine, WithoutArgumentsReadsTheDefaultFilesOfTheWorkingDirectory) {
  testing::TempDir dir;
  std::filesystem::copy_file(kSmall, dir.path() + "/v300e30000s10_1.txt");
  std::filesystem::copy_file(kData + "/G_standard_solutions_small.txt",
                             dir.path() + "/G_standard_solutions_v300e30000s10_1.txt");
  const auto result = runCommand("cd " + dir.path() + " && " + kProgram);
  EXPECT_EQ(result.status, 0) << result.err;
  std::int32_t value = -1;
  std::istringstream out(result.out);
  EXPECT_TRUE(out >> value);
  EXPECT_GT(value, 0);
  EXPECT_EQ(result.out, std::to_string(value) + "\n");
  // The seed came from the clock, and is shown so that the run can be repeated.
  std::uint32_t seed = 0;
  ASSERT_EQ(std::sscanf(result.err.c_str(), "robust-mis: seed %u\n", &seed), 1) << result.err;
  EXPECT_EQ(result.err, "robust-mis: seed " + std::to_string(seed) + "\n");
  const auto repeated =
      runCommand("cd " + dir.path() + " && " + kProgram + " --seed " + std::to_string(seed));
  EXPECT_EQ(repeated.out, result.out);
  EXPECT_EQ(repeated.err, "");
}

// The instance may be the one positional argument instead of --instance; the
// companion is then found beside it all the same.
TEST(CommandLine, TheInstanceMayBeGivenAsTheOnePositionalArgument) {
  const std::string run = " --seed 2 --budget 500 --print-solution";
  const auto named = runCommand(onSmall(run));
  ASSERT_EQ(named.status, 0) << named.err;
  for (const std::string& command :
       {kProgram + " " + kSmall + run, kProgram + run + " " + kSmall}) {
    SCOPED_TRACE(command);
    const auto positional = runCommand(command);
    EXPECT_EQ(positional.status, 0) << positional.err;
    EXPECT_EQ(positional.out, named.out);
  }
  testing::expectCommandCases(
      kProgram,
      {
          {kSmall + " --instance " + kSmall, 2,
           "robust-mis: the instance is given twice: as INSTANCE and with --instance" +
               kHelpPointer},
          {kSmall + " " + kSmall, 2, "robust-mis: The following argument was not expected: "},
          {kData + "/missing.txt --seed 1", 1,
           "robust-mis: " + kData + "/missing.txt: Ne mogu otvoriti datoteku"},
      });
}

TEST(CommandLine, CompanionIsFoundBesideTheInstanceOrNamedExplicitly) {
  testing::TempDir dir;
  std::filesystem::copy_file(kSmall, dir.path() + "/inst.txt");
  const std::string companion = dir.write("elsewhere.txt", "0,,\n1,,\n2,,\n");
  const auto missing =
      runCommand(kProgram + " --seed 1 --budget 10 --instance " + dir.path() + "/inst.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(
      missing.err.find(dir.path() + "/G_standard_solutions_inst.txt: Ne mogu otvoriti datoteku"),
      std::string::npos)
      << missing.err;
  const auto named = runCommand(kProgram + " --seed 1 --budget 10 --instance " + dir.path() +
                                "/inst.txt --solutions " + companion);
  EXPECT_EQ(named.status, 0) << named.err;
}

// Each mode uses some of the options; any other option is refused before the
// instance is read, rather than silently ignored.
TEST(CommandLine, AnOptionTheModeDoesNotUseIsAnError) {
  const std::string instance = " --instance " + kSmall;
  std::vector<CommandCase> cases = {
      {"--exact --budget 5" + instance, 2, "robust-mis: --budget: not used with --exact"},
      {"--fill --exact" + instance, 2, "robust-mis: --fill: not used with --exact"},
      // Refused even where the instance cannot be read: the command line comes first.
      {"--exact --fill --instance /no/such/file", 2, "--fill: not used with --exact"},
      {"--exact --export-lp -" + instance, 2, "robust-mis: --exact: not used with --export-lp"},
  };
  for (const std::string option : {"--seed 1", "--budget 5", "--solutions x", "--print-solution",
                                   "--fill", "--time-limit 1", "--exact"}) {
    cases.push_back({"--export-lp -" + instance + " " + option, 2,
                     "robust-mis: " + option.substr(0, option.find(' ')) +
                         ": not used with --export-lp" + kHelpPointer});
  }
  testing::expectCommandCases(kProgram, cases);

  // What each mode does use.
  const auto exact =
      runCommand(onSmall("--exact --seed 4 --solutions " + kData +
                         "/G_standard_solutions_small.txt --time-limit 0 --print-solution"));
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(exact.out, "106\n0 5 7 9 12 20 23\n");
  const auto search = runCommand(
      onSmall("--seed 4 --budget 50 --solutions " + kData +
              "/G_standard_solutions_small.txt --time-limit 100 --fill --print-solution"));
  EXPECT_EQ(search.status, 0) << search.err;
}

TEST(CommandLine, ExitStatuses) {
  testing::expectCommandCases(
      kProgram,
      {
          {"--bogus", 2, "robust-mis: The following argument was not expected: --bogus"},
          {"--seed 1 --seed 2", 2, "robust-mis: --seed: At Most 1 required"},
          {"--print-solution --print-solution", 2, "--print-solution: At Most 1 required"},
          {"--instance", 2, "robust-mis: --instance: 1 required"},
          {"--instance " + kData + "/no-such-file.txt", 1,
           "no-such-file.txt: Ne mogu otvoriti datoteku"},
          {"--instance " + kData, 1, "Ne mogu otvoriti datoteku (Is a directory)"},
      });
}

// The programs that take a --seed, with what they need besides it.
std::vector<ProgramCall> seededPrograms() {
  return {
      {"robust-mis", kProgram + " --budget 10 --instance " + kSmall},
      {"generate-instance", std::string(ROBUST_MIS_GENERATE_INSTANCE) + " --vertices 4 --edges 2"},
      {"solve-exact", std::string(ROBUST_MIS_SOLVE_EXACT) + " " + kSmall},
  };
}

// The decimal number one more than `digits`, of any length.
std::string plusOne(std::string digits) {
  auto at = digits.rbegin();
  for (; at != digits.rend() && *at == '9'; ++at) *at = '0';
  if (at == digits.rend()) return "1" + digits;
  ++*at;
  return digits;
}

// One grammar for every number: decimal digits after an optional '-', and a
// message that says what is wrong, naming the option and the value.
TEST(EveryProgram, NumbersAreDecimalAndRefusedWithTheReason) {
  const ProgramCall program = {"robust-mis", kProgram + " --instance " + kSmall};
  const struct {
    ProgramCall call;
    std::string option;
    std::string range;
  } options[] = {
      {program, "--seed", "0..4294967295"},
      {seededPrograms()[1], "--seed", "0..18446744073709551615"},
      {seededPrograms()[2], "--seed", "0..18446744073709551615"},
      {program, "--budget", "1..2147483647"},
      {seededPrograms()[1], "--scenarios", "1..2147483647"},
      {seededPrograms()[2], "--scenario", "0..2147483647"},
      {seededPrograms()[2], "--rounds", "0..9223372036854775807"},
  };
  const struct {
    std::string value;  // as the shell gets it
    std::string fault;  // the message after the quoted value; RANGE stands for the range
  } values[] = {
      {"0x10", "is not a whole number (decimal digits only)"},
      {"1e6", "is not a whole number"},
      {"+5", "is not a whole number"},
      {"1.5", "is not a whole number"},
      {"'7 '", "is not a whole number"},
      {"''", "is not a whole number"},
      {"-1", "is negative (range RANGE)"},
      {"-99999999999999999999999", "is negative (range RANGE)"},
      {"99999999999999999999999", "is out of range RANGE"},
  };
  for (const auto& o : options) {
    const std::string aboveRange = plusOne(o.range.substr(o.range.find("..") + 2));
    std::vector<CommandCase> cases = {
        {o.option + " " + aboveRange, 2,
         o.call.name + ": " + o.option + ": \"" + aboveRange + "\" is out of range " + o.range +
             kHelpPointer},
    };
    if (o.range.front() == '1') {
      cases.push_back({o.option + " 0", 2, o.option + ": \"0\" is out of range " + o.range});
    }
    for (const auto& v : values) {
      std::string fault = v.fault;
      if (const auto at = fault.find("RANGE"); at != std::string::npos) {
        fault.replace(at, 5, o.range);
      }
      std::string shown = v.value;
      shown.erase(std::remove(shown.begin(), shown.end(), '\''), shown.end());
      cases.push_back({o.option + " " + v.value, 2,
                       o.call.name + ": " + o.option + ": \"" + shown + "\" " + fault});
    }
    testing::expectCommandCases(o.call.command, cases);
  }
}

TEST(EveryProgram, LeadingZerosAreDecimal) {
  for (const ProgramCall& call : seededPrograms()) {
    SCOPED_TRACE(call.name);
    const auto ten = runCommand(call.command + " --seed 10");
    ASSERT_EQ(ten.status, 0) << ten.err;
    EXPECT_EQ(runCommand(call.command + " --seed 010").out, ten.out);
    EXPECT_EQ(runCommand(call.command + " --seed 0000000000000000000000010").out, ten.out);
  }
  EXPECT_NE(runCommand(seededPrograms()[1].command + " --seed 8").out,
            runCommand(seededPrograms()[1].command + " --seed 010").out);
}

// The programs that take a --time-limit, on the small fixture, and what a run
// without a limit prints on standard error.
struct TimedProgram {
  ProgramCall call;
  std::string errWithoutLimit;
};

std::vector<TimedProgram> timedPrograms() {
  return {
      {{"robust-mis", onSmall("--seed 1 --budget 500 --print-solution")}, ""},
      {{"robust-mis", onSmall("--exact --print-solution")},
       "robust-mis: optimal, value 106, bound 106, gap 0.00%"},
      {{"solve-exact", std::string(ROBUST_MIS_SOLVE_EXACT) + " " + kSmall + " --print-solution"},
       "solve-exact: optimal, value 106, bound 106, gap 0.00%"},
      {{"build-companion", std::string(ROBUST_MIS_BUILD_COMPANION) + " " + kSmall}, ""},
  };
}

// One meaning of --time-limit: decimal seconds, 0 for none; a limit too far
// for the clock is none as well.
TEST(EveryProgram, TimeLimitZeroOrFarAwayIsNoLimit) {
  for (const TimedProgram& timed : timedPrograms()) {
    const auto unlimited = runCommand(timed.call.command);
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    const std::vector<std::string> limits = {
        "0", "0.0", "-0", "1000000000000", "5000.", std::string(300, '9')};
    for (const std::string& limit : limits) {
      SCOPED_TRACE(timed.call.command + " --time-limit " + limit.substr(0, 20));
      const auto limited = runCommand(timed.call.command + " --time-limit " + limit);
      EXPECT_EQ(limited.status, 0) << limited.err;
      EXPECT_EQ(limited.out, unlimited.out);
      EXPECT_EQ(limited.err.rfind(timed.errWithoutLimit, 0), 0u) << limited.err;
    }
  }
}

TEST(EveryProgram, TimeLimitOtherThanDecimalSecondsIsRefused) {
  const std::string notSeconds = "is not a number of seconds (decimal digits, at most one point)";
  for (const TimedProgram& timed : timedPrograms()) {
    const std::string prefix = timed.call.name + ": --time-limit: ";
    testing::expectCommandCases(
        timed.call.command,
        {
            {"--time-limit -3", 2, prefix + "\"-3\" is negative (0 means no limit)" + kHelpPointer},
            {"--time-limit -0.5", 2, prefix + "\"-0.5\" is negative"},
            {"--time-limit inf", 2, prefix + "\"inf\" " + notSeconds},
            {"--time-limit nan", 2, prefix + "\"nan\" " + notSeconds},
            {"--time-limit 1e3", 2, prefix + "\"1e3\" " + notSeconds},
            {"--time-limit 0x10", 2, prefix + "\"0x10\" " + notSeconds},
            {"--time-limit +1", 2, prefix + "\"+1\" " + notSeconds},
            {"--time-limit 1.2.3", 2, prefix + "\"1.2.3\" " + notSeconds},
            {"--time-limit ''", 2, prefix + "\"\" " + notSeconds},
            {"--time-limit soon", 2, prefix + "\"soon\" " + notSeconds},
            {"--time-limit 1 --time-limit 2", 2, "--time-limit: At Most 1 required"},
        });
  }
}

// "-" is standard output wherever a file is written, and a file name is a file.
TEST(EveryProgram, DashIsStandardOutput) {
  const testing::TempDir dir;
  const std::string generate =
      std::string(ROBUST_MIS_GENERATE_INSTANCE) + " --vertices 9 --edges 5";
  const struct {
    std::string name;
    std::string command;  // without the option that names the output
    std::string option;
  } writers[] = {
      {"robust-mis", onSmall(""), "--export-lp"},
      {"robust-mis positional", kProgram + " " + kSmall, "--export-lp"},
      {"solve-exact", std::string(ROBUST_MIS_SOLVE_EXACT) + " " + kSmall, "--export-lp"},
      {"generate-instance", generate, "--output"},
      {"build-companion", std::string(ROBUST_MIS_BUILD_COMPANION) + " " + kSmall, "--output"},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    const std::string file = dir.path() + "/written";
    const auto toFile = runCommand(w.command + " " + w.option + " " + file);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    const std::string written = testing::readFile(file);
    EXPECT_FALSE(written.empty());
    const auto toDash = runCommand(w.command + " " + w.option + " -");
    EXPECT_EQ(toDash.status, 0) << toDash.err;
    EXPECT_EQ(toDash.out, written);
    EXPECT_EQ(toDash.err, "");
    EXPECT_FALSE(std::filesystem::exists("-"));
  }
}

// A result that never reached the reader is no complete run: a full device or
// a closed standard output ends every program with status 1.
TEST(EveryProgram, AnOutputThatCannotBeWrittenIsAnError) {
  const std::string solve = std::string(ROBUST_MIS_SOLVE_EXACT) + " " + kSmall;
  const ProgramCall writers[] = {
      {"robust-mis", onSmall("--seed 1 --budget 50")},
      {"robust-mis", onSmall("--exact")},
      {"robust-mis", onSmall("--export-lp -")},
      {"solve-exact", solve + " --print-solution"},
      {"solve-exact", solve + " --export-lp -"},
      {"generate-instance", std::string(ROBUST_MIS_GENERATE_INSTANCE) + " --vertices 9 --edges 5"},
      {"build-companion", std::string(ROBUST_MIS_BUILD_COMPANION) + " " + kSmall},
  };
  for (const ProgramCall& w : writers) {
    for (const char* redirect : {">/dev/full", ">&-"}) {
      SCOPED_TRACE(w.command + " " + redirect);
      const auto result = runCommand("sh -c '" + w.command + " " + redirect + "'");
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(result.err.find(w.name + ": cannot write to standard output\n"), std::string::npos)
          << result.err;
    }
  }
  // Help and version too.
  for (const std::string& command : {kProgram + " --help", kProgram + " --version"}) {
    SCOPED_TRACE(command);
    const auto result = runCommand("sh -c '" + command + " >/dev/full'");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "robust-mis: cannot write to standard output\n");
  }
  const auto unwritable = runCommand(onSmall("--export-lp /no/such/dir.lp"));
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err,
            "robust-mis: /no/such/dir.lp: cannot write the file (No such file or directory)\n");
}

// Runs `command` through sh with standard output a pipe whose reader is gone
// before it starts, and SIGPIPE as a fresh process has it; returns the wait
// status.
int runIntoClosedPipe(const std::string& command) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

// A closed pipe is a write that failed: status 1 and the message, not a
// silent death by SIGPIPE; a status line that cannot reach standard error
// makes the run a failure too.
TEST(EveryProgram, AClosedPipeOrStandardErrorIsAFailedWrite) {
  testing::TempDir dir;
  const std::string err = dir.path() + "/err.txt";
  const std::string commands[] = {
      onSmall("--seed 1 --budget 50 --print-solution"),
      std::string(ROBUST_MIS_SOLVE_EXACT) + " --print-solution " + kSmall,
      std::string(ROBUST_MIS_GENERATE_INSTANCE) + " --vertices 9 --edges 5",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const int status = runIntoClosedPipe(command + " 2>" + err);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream message(err);
    std::string line;
    std::getline(message, line);
    EXPECT_NE(line.find(": cannot write to standard output"), std::string::npos) << line;
  }
  const auto noStatusLine = runCommand("sh -c '" + onSmall("--exact") + " 2>/dev/full'");
  EXPECT_EQ(noStatusLine.status, 1);
}

// The program's --exact and solve-exact end with the same status line, and
// print the same set in increasing order, each in its own list form.
TEST(EveryProgram, ExactSolversShareTheStatusLine) {
  const struct {
    std::string name;
    std::string command;
    std::string out;
  } solvers[] = {
      {"robust-mis", onSmall("--exact --print-solution"), "106\n0 5 7 9 12 20 23\n"},
      {"solve-exact", std::string(ROBUST_MIS_SOLVE_EXACT) + " " + kSmall + " --print-solution",
       "106\n0 5 7 9 12 20 23 \n"},
  };
  for (const auto& s : solvers) {
    SCOPED_TRACE(s.name);
    const auto result = runCommand(s.command);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, s.out);
    EXPECT_TRUE(std::regex_match(
        result.err, std::regex(s.name + ": optimal, value 106, bound 106, gap 0\\.00%, [0-9]+ "
                                        "nodes, [0-9]+\\.[0-9]{3} s\n")))
        << result.err;
  }
}

}  // namespace
}  // namespace robust_mis
