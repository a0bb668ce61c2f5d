/*
 * Pins down how text is read as whole numbers and as seconds, and which fault is reported when it
 * is refused. Whole-number cases are tables of text, expected fault and expected value, run by one
 * helper against a given type and inclusive range; seconds have their own table and loop, since
 * that reader takes no range. The same text may give different faults in different ranges, so a
 * row only has meaning together with the bounds passed beside it.
 */
#include "app/decimal_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace robust_mis {
namespace {

// One row of a table; in rows that expect a fault the value is a filler 0 that is not compared.
template <class Integer>
struct WholeCase {
  std::string text;
  NumberFault fault;
  Integer value;  // when the fault is kNone
};

// Callers name Integer explicitly, so that a plain 0 or 1 converts to the type under test instead
// of taking part in deduction.
template <class Integer>
void expectWholeNumbers(Integer min, Integer max, const std::vector<WholeCase<Integer>>& cases) {
  for (const WholeCase<Integer>& c : cases) {
    // The quotes make an empty text or a stray space visible in a failure message.
    SCOPED_TRACE("\"" + c.text + "\" in " + std::to_string(min) + ".." + std::to_string(max));
    const NumberReading<Integer> reading = readWholeNumber<Integer>(c.text, min, max);
    EXPECT_EQ(reading.fault, c.fault);
    if (c.fault == NumberFault::kNone) {
      EXPECT_EQ(reading.value, c.value);
    }
  }
}

constexpr NumberFault kNone = NumberFault::kNone;
constexpr NumberFault kMalformed = NumberFault::kMalformed;
constexpr NumberFault kNegative = NumberFault::kNegative;
constexpr NumberFault kOutOfRange = NumberFault::kOutOfRange;

// The form is judged before the size, and the sign before the magnitude: in a range starting at 0,
// "-99999999999999999999999" is negative rather than out of range, while "-0" is simply 0.
TEST(WholeNumber, OnlyDecimalDigitsAfterAnOptionalMinus) {
  expectWholeNumbers<std::uint32_t>(0, std::numeric_limits<std::uint32_t>::max(),
                                    {
                                        {"0", kNone, 0},
                                        {"010", kNone, 10},
                                        {"000", kNone, 0},
                                        {"-0", kNone, 0},
                                        {"4294967295", kNone, 4294967295U},
                                        {"0x10", kMalformed, 0},
                                        {"1e6", kMalformed, 0},
                                        {"+5", kMalformed, 0},
                                        {"1.5", kMalformed, 0},
                                        {"5.", kMalformed, 0},
                                        {" 5", kMalformed, 0},
                                        {"5 ", kMalformed, 0},
                                        {"", kMalformed, 0},
                                        {"-", kMalformed, 0},
                                        {"--1", kMalformed, 0},
                                        {"- 1", kMalformed, 0},
                                        {"inf", kMalformed, 0},
                                        {"-1", kNegative, 0},
                                        {"-99999999999999999999999", kNegative, 0},
                                        {"4294967296", kOutOfRange, 0},
                                        {"18446744073709551616", kOutOfRange, 0},
                                    });
}

// The last value that fits and the first that does not, for each type. A value below zero counts
// as negative only where the minimum is not itself below zero; otherwise it is out of range.
TEST(WholeNumber, RangesAtTheExtremesOfEachType) {
  expectWholeNumbers<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max(),
                                    {
                                        {"18446744073709551615", kNone, ~std::uint64_t{0}},
                                        {"18446744073709551616", kOutOfRange, 0},
                                        {"-1", kNegative, 0},
                                    });
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int,
  // and the minus sign is applied only after the literal is typed.
  expectWholeNumbers<std::int32_t>(std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max(),
                                   {
                                       {"-2147483648", kNone, -2147483647 - 1},
                                       {"-2147483649", kOutOfRange, 0},
                                       {"2147483647", kNone, 2147483647},
                                       {"2147483648", kOutOfRange, 0},
                                       {"-0", kNone, 0},
                                       {"-7", kNone, -7},
                                   });
  // Here the huge negative text is out of range, not negative, because this range admits negative
  // numbers.
  expectWholeNumbers<std::int64_t>(
      std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
      {
          {"-9223372036854775808", kNone, std::numeric_limits<std::int64_t>::min()},
          {"-9223372036854775809", kOutOfRange, 0},
          {"9223372036854775807", kNone, std::numeric_limits<std::int64_t>::max()},
          {"9223372036854775808", kOutOfRange, 0},
          {"-99999999999999999999999", kOutOfRange, 0},
      });
  // A range away from zero on either side.
  expectWholeNumbers<std::int32_t>(1, 5,
                                   {
                                       {"1", kNone, 1},
                                       {"5", kNone, 5},
                                       {"0", kOutOfRange, 0},
                                       {"-0", kOutOfRange, 0},
                                       {"6", kOutOfRange, 0},
                                       {"-1", kNegative, 0},
                                   });
  // With a maximum below zero, "-1", "0" and "3" all lie above the range and share one fault.
  expectWholeNumbers<std::int32_t>(-5, -2,
                                   {
                                       {"-5", kNone, -5},
                                       {"-2", kNone, -2},
                                       {"-6", kOutOfRange, 0},
                                       {"-1", kOutOfRange, 0},
                                       {"0", kOutOfRange, 0},
                                       {"3", kOutOfRange, 0},
                                   });
}

// Seconds have no out-of-range case: 400 nines give the largest finite double instead of infinity,
// and a positive value too small for a double, 1e-401 here, gives the smallest positive one. It
// must not become 0, which the command line takes as no limit.
TEST(Seconds, DigitsWithAtMostOnePoint) {
  const struct {
    std::string text;
    NumberFault fault;
    double value;
  } cases[] = {
      {"0", kNone, 0},
      {"2", kNone, 2},
      {"0.25", kNone, 0.25},
      {".5", kNone, 0.5},
      {"5.", kNone, 5},
      {"007.50", kNone, 7.5},
      {"-0", kNone, 0},
      {"1000000000000", kNone, 1e12},
      {std::string(400, '9'), kNone, std::numeric_limits<double>::max()},
      {"0." + std::string(400, '0') + "1", kNone, std::numeric_limits<double>::denorm_min()},
      {"-3", kNegative, 0},
      {"-0.5", kNegative, 0},
      {"", kMalformed, 0},
      {".", kMalformed, 0},
      {"-", kMalformed, 0},
      {"1.2.3", kMalformed, 0},
      {"1e3", kMalformed, 0},
      {"0x1p3", kMalformed, 0},
      {"+1", kMalformed, 0},
      {"inf", kMalformed, 0},
      {"-inf", kMalformed, 0},
      {"nan", kMalformed, 0},
      {" 1", kMalformed, 0},
      {"1,5", kMalformed, 0},
      {"soon", kMalformed, 0},
  };
  for (const auto& c : cases) {
    // Cut to 20 characters so that the 400-digit texts do not flood the message.
    SCOPED_TRACE(c.text.substr(0, 20));
    const NumberReading<double> reading = readSeconds(c.text);
    EXPECT_EQ(reading.fault, c.fault);
    if (c.fault == kNone) {
      // Exact comparison works because fractions such as 0.25 and 7.5 have exact binary forms; it
      // does not tell -0.0 from 0.0, so the "-0" row accepts either.
      EXPECT_EQ(reading.value, c.value);
    }
  }
}

}  // namespace
}  // namespace robust_mis
