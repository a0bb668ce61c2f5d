/*
 * Feeds exactStatusLine a table of hand-filled results and compares the whole returned line,
 * newline included, so a change of wording, field order or rounding fails the test.
 */
#include "app/exact_status_line.h"

#include <gtest/gtest.h>

namespace robust_mis {
namespace {

TEST(ExactStatusLine, NamesTheProgramTheStatusAndTheFigures) {
  // The gap is the distance between bound and value over the size of the value: 200 and 203 give 3
  // / 200 = 1.50%, and -4 and -2 give 2 / 4 = 50.00%. Seconds keep three decimals, so 0.0784
  // becomes 0.078.
  const struct {
    RunStatus status;
    std::int64_t value;
    std::int64_t bound;
    std::uint64_t nodes;
    double seconds;
    const char* line;
  } cases[] = {
      {RunStatus::kOptimal, 409, 409, 3353, 0.0784,
       "p: optimal, value 409, bound 409, gap "
       "0.00%, 3353 nodes, 0.078 s\n"},
      {RunStatus::kTimeLimit, 200, 203, 7, 12.5,
       "p: time limit, value 200, bound 203, gap "
       "1.50%, 7 nodes, 12.500 s\n"},
      // The gap is taken relative to a value of at least 1.
      {RunStatus::kInterrupted, 0, 5, 0, 0,
       "p: interrupted, value 0, bound 5, gap 500.00%, "
       "0 nodes, 0.000 s\n"},
      {RunStatus::kNodeLimit, -4, -2, 1024, 1,
       "p: node limit, value -4, bound -2, gap "
       "50.00%, 1024 nodes, 1.000 s\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ExactResult result;
    result.status = c.status;
    result.value = c.value;
    result.bound = c.bound;
    result.nodes = c.nodes;
    result.seconds = c.seconds;
    EXPECT_EQ(exactStatusLine("p", result), c.line);
  }
}

}  // namespace
}  // namespace robust_mis
