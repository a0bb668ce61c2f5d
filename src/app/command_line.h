#pragma once

// The command line shared by the program and the data tools, read with
// CLI11: the number options in the grammar of app/decimal_number.h, flags,
// -h/--help and --version, the rule that an option a mode does not use is an
// error, and the exit statuses.
//
// Exit statuses: 0 for work done, help or version; 1 for a failure of the
// work itself (an input that cannot be read, an output that cannot be
// written); 2 for a command line that cannot be used, with nothing on
// standard output and on standard error
//   <program>: <what is wrong>
//   Run with --help for more information.

#include <CLI/CLI.hpp>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/decimal_number.h"
#include "model/graph.h"

namespace robust_mis {

// A command line whose options are each well formed but cannot be used
// together; the runner turns it into status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What is wrong with `text` as the value of a number option, for instance
// "\"-1\" is negative (range 0..4294967295)"; `range` is spelled "min..max".
std::string numberFaultMessage(std::string_view text, NumberFault fault, const std::string& range);

// Adds an option whose value is a whole number in min..max (see
// readWholeNumber); `target` (an Integer or an std::optional of one) keeps its
// value when the option is absent. A value outside the grammar or the range
// is refused with numberFaultMessage's words after the option's name.
template <class Integer, class Target>
CLI::Option* addWholeNumber(CLI::App& app, const std::string& name, Target& target, Integer min,
                            Integer max, const std::string& help) {
  const std::string range = std::to_string(min) + ".." + std::to_string(max);
  CLI::Validator check(
      [min, max, range](const std::string& text) -> std::string {
        const NumberFault fault = readWholeNumber<Integer>(text, min, max).fault;
        return fault == NumberFault::kNone ? "" : numberFaultMessage(text, fault, range);
      },
      "");
  return app
      .add_option_function<std::string>(
          name,
          [&target, min, max](const std::string& text) {
            target = readWholeNumber<Integer>(text, min, max).value;
          },
          help)
      ->check(check)
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

// Adds an option whose value is a number of seconds (see readSeconds), stored
// in `target`, which keeps its value when the option is absent. 0 means no
// limit wherever a time limit is read.
CLI::Option* addSeconds(CLI::App& app, const std::string& name, double& target,
                        const std::string& help);

// Adds an option with a text value (a file name), stored in `target`.
CLI::Option* addText(CLI::App& app, const std::string& name, std::string& target,
                     const std::string& help);

// Adds a flag, stored in `target`.
CLI::Option* addFlag(CLI::App& app, const std::string& name, bool& target, const std::string& help);

// How a graph file is read, as --format and --weights give it: the format by
// name (empty: by the file's extension, see graphFormatOf) and a weights file
// whose rows replace the graph file's weights (empty: none).
struct GraphInput {
  std::string format;
  std::string weights;

  // The instance read from `fileName` (see readGraph); throws InputError.
  Graph load(const std::string& fileName) const;
  // The same, for a program that answers stop signals once it has its
  // instance: a SIGINT or SIGTERM while reading ends the process with status 1
  // and a line that names `program` (see LoadingInterruptGuard).
  Graph loadOrEndOnSignal(std::string_view program, const std::string& fileName) const;
};

// The check of an option that names a graph format: one of instance, dimacs,
// metis, edge-list; another name is a usage error that lists them.
CLI::Validator graphFormatCheck();

// Adds --format NAME (checked by graphFormatCheck) and --weights FILE, stored
// in `input`.
void addGraphInput(CLI::App& app, GraphInput& input);

// Throws UsageError "<option>: not used with <mode>" for the first of `unused`
// given on the command line when `mode` is: a mode's options are refused
// rather than silently ignored.
void refuseUnused(const CLI::Option& mode, std::initializer_list<const CLI::Option*> unused);

// The body of a program, run once its command line is parsed; returns the
// exit status.
using CommandBody = std::function<int()>;

// Runs a program named `name`: `describe` is handed its CLI::App, adds the
// description and the options (each may be given once) and returns the body.
// -h or --help anywhere on the line prints the help on `out` and gives 0,
// even beside values the checks refuse; --version prints "<name> <version>".
// A command line that cannot be parsed, and a UsageError or CLI::ParseError
// thrown by the body before it writes anything, give 2; any other exception
// gives 1, its message on `err` after "<name>: ". Help or version that
// cannot be written, and a successful body whose `err` cannot be written,
// give 1. SIGPIPE is ignored, so that a closed pipe is a failed write.
int runCommandLine(const std::string& name, int argc, const char* const* argv, std::ostream& out,
                   std::ostream& err, const std::function<CommandBody(CLI::App&)>& describe);

}  // namespace robust_mis
