/*
 * Builds command-line options on CLI11 and runs a program's body inside one place that turns its
 * outcome into an exit status. The add functions bind options to variables the caller owns, which
 * must outlive the parse, since values are written through references. runCommandLine lets its
 * `describe` callback add the options, parses, and only then calls the body that callback
 * returned. Checks that compare options, such as refuseUnused, belong in that body, because option
 * counts mean nothing before the parse. Errors travel as exceptions up to runCommandLine, where
 * their type decides between status 1 and 2.
 */
#include "app/command_line.h"

#include <csignal>
#include <exception>
#include <new>
#include <ostream>

#include "app/stop_request.h"
#include "formats/graph_format.h"

namespace robust_mis {

// The range is quoted only for faults it explains: with 1..2147483647, "0" gives `"0" is out of
// range 1..2147483647`, while "abc" is told about digits alone.
std::string numberFaultMessage(std::string_view text, NumberFault fault, const std::string& range) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  switch (fault) {
    case NumberFault::kNone:
      break;
    case NumberFault::kMalformed:
      return quoted + " is not a whole number (decimal digits only)";
    case NumberFault::kNegative:
      return quoted + " is negative (range " + range + ")";
    case NumberFault::kOutOfRange:
      return quoted + " is out of range " + range;
  }
  // Reached for kNone; to a CLI11 validator an empty string means the value is accepted.
  return "";
}

CLI::Option* addSeconds(CLI::App& app, const std::string& name, double& target,
                        const std::string& help) {
  CLI::Validator check(
      [](const std::string& text) -> std::string {
        const std::string quoted = "\"" + text + "\"";
        switch (readSeconds(text).fault) {
          case NumberFault::kNone:
          // readSeconds clamps extreme values instead of reporting this fault, so there is nothing
          // to refuse.
          case NumberFault::kOutOfRange:
            break;
          case NumberFault::kMalformed:
            return quoted + " is not a number of seconds (decimal digits, at most one point)";
          case NumberFault::kNegative:
            return quoted + " is negative (0 means no limit)";
        }
        return "";
      },
      "");
  // The option is taken as text so that readSeconds alone interprets it: "1e3" is refused rather
  // than converted by CLI11. The check runs first, so the callback can ignore the fault.
  return app
      .add_option_function<std::string>(
          name, [&target](const std::string& text) { target = readSeconds(text).value; }, help)
      ->check(check)
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

CLI::Option* addText(CLI::App& app, const std::string& name, std::string& target,
                     const std::string& help) {
  return app.add_option(name, target, help)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

CLI::Option* addFlag(CLI::App& app, const std::string& name, bool& target,
                     const std::string& help) {
  return app.add_flag(name, target, help)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

Graph GraphInput::load(const std::string& fileName) const {
  // A name that graphFormatNamed does not know falls back to the extension just as an empty one
  // does, so a misspelling is reported only if graphFormatCheck has seen it.
  const std::optional<GraphFormat> named = graphFormatNamed(format);
  return readGraph(fileName, named ? *named : graphFormatOf(fileName), weights);
}

Graph GraphInput::loadOrEndOnSignal(std::string_view program, const std::string& fileName) const {
  // The guard needs a name: an unnamed temporary would be destroyed before load() starts.
  const LoadingInterruptGuard guard(program, fileName);
  return load(fileName);
}

CLI::Validator graphFormatCheck() {
  return CLI::Validator(
      [](const std::string& name) -> std::string {
        if (graphFormatNamed(name)) return "";
        return "\"" + name + "\" is not a graph format (" + kGraphFormatNames + ")";
      },
      "");
}

void addGraphInput(CLI::App& app, GraphInput& input) {
  addText(app, "--format", input.format,
          "Format of the graph file: instance, dimacs, metis or\n"
          "edge-list (default: by its extension: .clq .dimacs .col\n"
          "DIMACS, .graph .metis METIS, .edges .el an edge list,\n"
          "any other the instance format)")
      ->type_name("NAME")
      ->check(graphFormatCheck());
  addText(app, "--weights", input.weights,
          "Weights file: one scenario's weights a line, replacing\n"
          "any the graph file holds")
      ->type_name("FILE");
}

void refuseUnused(const CLI::Option& mode, std::initializer_list<const CLI::Option*> unused) {
  // The order of `unused` decides which option is named when several clash.
  if (mode.count() == 0) return;
  for (const CLI::Option* option : unused) {
    if (option->count() != 0) {
      throw UsageError(option->get_name() + ": not used with " + mode.get_name());
    }
  }
}

int runCommandLine(const std::string& name, int argc, const char* const* argv, std::ostream& out,
                   std::ostream& err, const std::function<CommandBody(CLI::App&)>& describe) {
  // A reader that went away is a write that failed, reported like any other,
  // not a death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  const auto usageError = [&](const std::string& what) {
    err << name << ": " << what << "\nRun with --help for more information.\n";
    return 2;
  };
  // Help or version that did not get out is a failure, as a result is.
  const auto printed = [&](const std::string& text) {
    // The flush comes before the test, since a buffered write may not fail until then.
    out << text << std::flush;
    if (out) return 0;
    err << name << ": cannot write to standard output\n";
    return 1;
  };
  try {
    CLI::App app{"", name};
    // CLI11's own help flag is only looked at once every value has passed its
    // checks; these stop the parse where they stand.
    app.set_help_flag();
    app.add_flag_callback(
           "-h,--help", [] { throw CLI::CallForHelp(); }, "Print this help and exit")
        ->trigger_on_parse();
    app.add_flag_callback(
           "--version", [] { throw CLI::CallForVersion(); }, "Print the version and exit")
        ->trigger_on_parse();
    app.get_formatter()->column_width(26);
    // The body may hold pointers to options that `app` owns, so it has to run while `app` is in
    // scope.
    const CommandBody body = describe(app);
    // Help and version requests are themselves ParseErrors in CLI11; without this inner try they
    // would reach the outer handler and give 2.
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      return printed(app.help());
    } catch (const CLI::CallForVersion&) {
      return printed(name + ' ' + ROBUST_MIS_VERSION + '\n');
    }
    const int status = body();
    // A status line or note on standard error that did not get out turns a
    // success into a failure; there is nowhere left to say so.
    err.flush();
    // A non-zero status from the body is kept as it is; only 0 can become 1 here.
    return status == 0 && !err ? 1 : status;
  } catch (const CLI::ParseError& error) {
    // Handlers are tried in order, and these types all derive from std::exception, so the general
    // handler must stay last or usage errors would give 1.
    return usageError(error.what());
  } catch (const UsageError& error) {
    return usageError(error.what());
  } catch (const std::bad_alloc&) {
    err << name << ": out of memory\n";
  } catch (const std::exception& error) {
    err << name << ": " << error.what() << '\n';
  }
  return 1;
}

}  // namespace robust_mis
