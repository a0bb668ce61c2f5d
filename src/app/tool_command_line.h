#pragma once

// What the data tools in this folder share about their command lines, read
// with CLI11 like the program's own: number options checked as the tools
// document them, the exit statuses, and where the output goes.

#include <CLI/CLI.hpp>

#include <charconv>
#include <exception>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/decimal_number.h"

namespace robust_mis::tools {

// `text` as a whole decimal integer: an optional '-' (signed types only) and
// digits, nothing else; empty when it is not one or does not fit.
template <class Integer>
std::optional<Integer> wholeNumber(const std::string& text) {
  Integer result = 0;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, result);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  return result;
}

// Adds an option whose value is a whole decimal integer in min..max, stored in
// `target`, which keeps its value when the option is absent. The value is
// read here rather than by CLI11, whose own conversion takes "010" as octal,
// "0x10" as hexadecimal and wraps "-1" round for unsigned types.
template <class Integer>
CLI::Option* addWholeNumber(CLI::App& app, const std::string& name, Integer& target, Integer min,
                            Integer max, const std::string& help) {
  CLI::Validator check(
      [min, max](const std::string& text) -> std::string {
        const std::optional<Integer> value = wholeNumber<Integer>(text);
        if (!value) return "needs a whole number, not \"" + text + "\"";
        if (*value < min || *value > max) {
          return text + " is outside " + std::to_string(min) + ".." + std::to_string(max);
        }
        return "";
      },
      "");
  return app
      .add_option_function<std::string>(
          name, [&target](const std::string& text) { target = *wholeNumber<Integer>(text); }, help)
      ->check(check);
}

// Adds an option whose value is a decimal number of at least `min`, stored in
// `target` as addWholeNumber does.
inline CLI::Option* addDecimalNumber(CLI::App& app, const std::string& name, double& target,
                                     double min, const std::string& help) {
  std::ostringstream least;
  least << min;
  CLI::Validator check(
      [min, least = least.str()](const std::string& text) -> std::string {
        const std::optional<double> value = robust_mis::finiteDecimal(text);
        if (!value || !(*value >= min)) {
          return "needs a number of at least " + least + ", not \"" + text + "\"";
        }
        return "";
      },
      "");
  return app
      .add_option_function<std::string>(
          name, [&target](const std::string& text) { target = *robust_mis::finiteDecimal(text); }, help)
      ->check(check);
}

// A flag that may be given once, like every option of the tools.
inline CLI::Option* addFlag(CLI::App& app, const std::string& name, bool& target,
                            const std::string& help) {
  return app.add_flag(name, target, help)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

// Runs a tool: `describe` is handed the tool's CLI::App, adds its description
// and its options (with the helpers above) and returns the body to run once
// the command line is parsed; the body returns the exit status. "--help"
// anywhere on the line prints the help on standard output and gives 0, even
// beside values the checks refuse. A command line the tool cannot use gives 2,
// and so does a CLI::ParseError thrown by the body for a combination of values
// it refuses; any other failure gives 1. Messages go to standard error,
// prefixed with the tool's name, and nothing goes to standard output then.
template <class Describe>
int runTool(const std::string& name, int argc, const char* const* argv, Describe describe) {
  try {
    CLI::App app{"", name};
    // CLI11's own help flag is only looked at once every value has passed its
    // checks; this one stops the parse where it stands.
    app.set_help_flag();
    app.add_flag_callback(
           "--help", [] { throw CLI::CallForHelp(); }, "Print this help and exit")
        ->trigger_on_parse();
    app.get_formatter()->column_width(26);
    auto body = describe(app);
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      std::cout << app.help();
      return 0;
    }
    return body();
  } catch (const CLI::ParseError& error) {
    std::cerr << name << ": " << error.what() << "\nRun with --help for more information.\n";
    return 2;
  } catch (const std::bad_alloc&) {
    std::cerr << name << ": out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << name << ": " << error.what() << '\n';
  }
  return 1;
}

// Writes `text` to the named file, or to standard output when the name is
// empty. Throws std::runtime_error naming the file when writing fails.
inline void writeOutput(const std::string& file, const std::string& text) {
  if (file.empty()) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    if (!std::cout) throw std::runtime_error("cannot write to standard output");
    return;
  }
  std::ofstream out(file, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error(file + ": cannot write the file");
}

}  // namespace robust_mis::tools
