// Sets of a DIMACS or METIS instance go through the program, check-solution
// and convert-instance numbered from 1, as those files number their vertices;
// the instance format keeps its numbering from 0.

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "model/random_instance.h"
#include "model/text_file.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;
using testing::TempDir;

const std::string kProgram = ROBUST_MIS_PROGRAM;
const std::string kCheck = ROBUST_MIS_CHECK_SOLUTION;
const std::string kConvert = ROBUST_MIS_CONVERT_INSTANCE;

// The vertices of the program's --print-solution output (its second line).
std::vector<std::int64_t> printedSet(const std::string& out) {
  std::istringstream line(out.substr(out.find('\n') + 1));
  std::vector<std::int64_t> set;
  for (std::int64_t v = 0; line >> v;) set.push_back(v);
  return set;
}

// The vertices of a solution file (its lines that are not comments).
std::vector<std::int64_t> solutionFileSet(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::int64_t> set;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '#') set.push_back(std::stoll(line));
  }
  return set;
}

std::vector<std::int64_t> shifted(std::vector<std::int64_t> set, std::int64_t by) {
  for (std::int64_t& v : set) v += by;
  return set;
}

std::string joined(const std::vector<std::int64_t>& set, const char* between) {
  std::ostringstream text;
  for (std::size_t i = 0; i < set.size(); ++i) text << (i == 0 ? "" : between) << set[i];
  return text.str();
}

TEST(VertexNumbering, DimacsAndMetisSetsGoRoundTheToolsNumberedFromOne) {
  const TempDir dir;
  const std::string text = randomInstanceText({40, 150, 3, 1, 60, 11});
  const std::string instance = dir.write("g.txt", text);
  const std::string search = " --seed 5 --budget 3000 --solutions none";
  const auto plain = runCommand(kProgram + search + " --print-solution " + instance);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string value = plain.out.substr(0, plain.out.find('\n'));
  const std::vector<std::int64_t> fromZero = printedSet(plain.out);
  ASSERT_FALSE(fromZero.empty());

  const struct {
    const char* format;
    const char* file;
    bool separateWeights;  // DIMACS holds one scenario: the three go to a weights file
  } formats[] = {{"dimacs", "g.clq", true}, {"metis", "g.graph", false}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    const std::string graph = dir.path() + "/" + f.file;
    const std::string weightsFile = dir.path() + "/w.txt";
    const std::string weights = f.separateWeights ? " --weights " + weightsFile : "";
    const auto converted =
        runCommand(kConvert + " " + instance + " " + graph +
                   (f.separateWeights ? " --weights-output " + weightsFile : ""));
    ASSERT_EQ(converted.status, 0) << converted.err;

    // The same search on the same graph finds the same set, shown from 1: on
    // standard output, in the run record and in the solution file.
    const std::string solution = dir.path() + "/solution.txt";
    const auto printed = runCommand(kProgram + search + " --print-solution " + graph + weights +
                                    " --output " + solution);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, value + "\n" + joined(shifted(fromZero, 1), " ") + "\n");
    const std::string solutionText = readTextFile(solution);
    EXPECT_NE(solutionText.find("\n# vertex_base 1\n"), std::string::npos) << solutionText;
    EXPECT_EQ(solutionFileSet(solutionText), shifted(fromZero, 1));
    const auto json = runCommand(kProgram + search + " --json " + graph + weights);
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json record = nlohmann::json::parse(json.out);
    EXPECT_EQ(record["vertex_base"], 1);
    EXPECT_EQ(record["vertices"].get<std::vector<std::int64_t>>(), shifted(fromZero, 1));

    // check-solution reads all three forms in the file's numbering, the
    // printed one from standard input.
    const std::string bare = dir.write("bare.txt", joined(shifted(fromZero, 1), "\n") + "\n");
    for (const std::string& check :
         {kCheck + " " + graph + weights + " " + solution,
          kCheck + " " + graph + weights + " - < " + dir.write("printed.txt", printed.out),
          kCheck + " --list " + graph + weights + " " + bare}) {
      SCOPED_TRACE(check);
      const auto checked = runCommand(check);
      EXPECT_EQ(checked.status, 0) << checked.err;
      EXPECT_NE(checked.out.find("\nvalue: " + value + "\n"), std::string::npos) << checked.out;
      EXPECT_TRUE(checked.out.ends_with("\nvalid\n")) << checked.out;
    }
    // There is no vertex 0.
    const auto zero =
        runCommand(kCheck + " --list " + graph + weights + " " + dir.write("0.txt", "0\n"));
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.out, "vertices: 1\ninvalid: vertex 0 is outside 1..40 (line 1)\n");

    // Converted back, the graph is the instance it came from, byte for byte,
    // and the set numbered from 0 is its set again.
    const std::string back = dir.path() + "/back.txt";
    const auto returned = runCommand(kConvert + " " + graph + weights + " " + back);
    ASSERT_EQ(returned.status, 0) << returned.err;
    EXPECT_EQ(readTextFile(back), text);
    const auto again = runCommand(kCheck + " --list " + back + " " +
                                  dir.write("zero.txt", joined(fromZero, " ") + "\n"));
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    // The solution file names the graph it was found on.
    const auto other = runCommand(kCheck + " " + back + " " + solution);
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("the solution is for the instance with SHA-256 " +
                             record["instance_sha256"].get<std::string>() + " (" + graph +
                             "), but " + back + " has SHA-256 "),
              std::string::npos)
        << other.err;
  }
}

}  // namespace
}  // namespace robust_mis
