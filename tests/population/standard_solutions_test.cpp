#include "population/standard_solutions.h"

#include <gtest/gtest.h>

#include "model/input_error.h"
#include "test_support.h"

namespace robust_mis {
namespace {

VertexList firstList(const std::string& line) {
  return parseStandardSolutions(line + "\n", 1, "c.txt").at(0);
}

TEST(StandardSolutions, ReadsTheListFieldOfALine) {
  const struct {
    const char* line;
    VertexList list;
  } cases[] = {
      {"7,3 17 8 ,7", {3, 17, 8}},
      {"7,3 17 8,7", {3, 17}},  // 8 is not followed by a blank
      {"7,3 17 8", {3, 17}},    // no tail field
      {"7,", {}},
      {"7,,3 17", {}},                 // empty list field
      {"3 17 8 ", {3, 17, 8}},         // no comma: the whole line is the list field
      {"a b c,1 2 ,x y z ,", {1, 2}},  // lead and tail never matter
      {"0,12a 4 ,9", {12, 4}},         // conversion stops at the first non-digit
      {"0,+7 -3 ,9", {7, -3}},         // signs are taken
      {"0,5 5 ,9", {5, 5}},            // a repeat is kept by the reader
      {"0,1 2 \r", {1, 2}},            // CRLF line end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstList(c.line), c.list) << c.line;
  }
}

TEST(StandardSolutions, ReadsExactlyOneListPerScenario) {
  // Fewer lines than scenarios: the missing ones are empty lists.
  const Population three = parseStandardSolutions("0,1 ,\n\n2,3 4 ,\n", 5, "c.txt");
  EXPECT_EQ(three, (Population{{1}, {}, {3, 4}, {}, {}}));
  // Surplus lines are not read, not even when they are malformed.
  const Population two = parseStandardSolutions("0,1 ,\r\n1,2 ,\r\nx,  ,\n", 2, "c.txt");
  EXPECT_EQ(two, (Population{{1}, {2}}));
  EXPECT_TRUE(parseStandardSolutions("0,1 ,\n", 0, "c.txt").empty());
}

TEST(StandardSolutions, BadTokensNameTheFileLineAndToken) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"0,1 ,\n0,1  2 ,\n", "c.txt:2: the token \"\" holds no number (two blanks in a row"},
      {"0, 1 ,\n", "c.txt:1: the token \"\" holds no number"},
      {"0,1 x2 ,\n", "c.txt:1: the token \"x2\" holds no number"},
      {"0,99999999999 ,\n", "c.txt:1: the token \"99999999999\" is outside the 32-bit"},
      // Binary and huge tokens are shown short and printable.
      {"0,1 \x01\xfe ,\n", "c.txt:1: the token \"\\x01\\xfe\" holds no number"},
      {"0,yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy ,\n",
       "c.txt:1: the token \"yyyyyyyyyyyyyyyyyyyyyyyy...\" holds no number"},
  };
  for (const auto& c : cases) {
    try {
      parseStandardSolutions(c.text, 2, "c.txt");
      ADD_FAILURE() << c.text;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(StandardSolutions, ListsThatAreNoIndependentSetAreRejected) {
  //  0 - 1   2   3
  const Graph graph = testing::graphFromText("4 1 2 e 0 1 1 1 1 1 1 1 1 1");
  const struct {
    Population lists;
    const char* message;
  } cases[] = {
      {{{0, 2}, {4}}, "c.txt:2: vertex 4 is outside 0..3"},
      {{{-1}, {}}, "c.txt:1: vertex -1 is outside 0..3"},
      {{{2, 3, 2}, {}}, "c.txt:1: vertex 2 is listed twice"},
      {{{3}, {2, 1, 0}}, "c.txt:2: vertices 1 and 0 are adjacent"},
  };
  for (const auto& c : cases) {
    try {
      checkStandardSolutions(graph, c.lists, "c.txt");
      ADD_FAILURE() << c.message;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  EXPECT_NO_THROW(checkStandardSolutions(graph, {{0, 2, 3}, {}}, "c.txt"));
}

TEST(StandardSolutions, AdjacencyIsFoundBeyondTheFirstWordOfARow) {
  // 130 vertices, 3 - 129 and 100 joined to itself; a vertex joined only to
  // itself may stand in a list, as the repair would take it.
  std::string text = "130 2 1 e 3 129 e 100 100";
  for (int v = 0; v < 130; ++v) text += " 1";
  const Graph graph = testing::graphFromText(text);
  EXPECT_NO_THROW(checkStandardSolutions(graph, {{100, 129, 70}}, "c.txt"));
  try {
    checkStandardSolutions(graph, {{100, 129, 70, 3}}, "c.txt");
    ADD_FAILURE() << "an adjacent pair was accepted";
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("c.txt:1: vertices 129 and 3 are adjacent"),
              std::string::npos)
        << error.what();
  }
}

TEST(StandardSolutions, FileNameSitsBesideTheInstance) {
  EXPECT_EQ(standardSolutionsFileName("v300e30000s10_1.txt"),
            "G_standard_solutions_v300e30000s10_1.txt");
  EXPECT_EQ(standardSolutionsFileName("runs/a/x.txt"), "runs/a/G_standard_solutions_x.txt");
}

TEST(StandardSolutions, LoadsTheCompanionOfAnInstanceFile) {
  testing::TempDir dir;
  const Graph graph(dir.write("g.txt", "3 1 2 e 0 1 1 1 1 1 1 1"));
  EXPECT_THROW(loadStandardSolutions(graph), InputError);
  dir.write("G_standard_solutions_g.txt", "0,0 2 ,2\n1,1 ,1\n");
  EXPECT_EQ(loadStandardSolutions(graph), (Population{{0, 2}, {1}}));
}

}  // namespace
}  // namespace robust_mis
