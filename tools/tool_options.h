#pragma once

// The command line of a data tool: options "--name value" and flags "--name",
// each given at most once. Shared by the tools in this folder.

#include <charconv>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace robust_mis::tools {

// A command line that the tool cannot use; the tool prints the message and its
// usage text and exits with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ToolOptions {
 public:
  // Throws UsageError for an unknown name, a repeated one, a value missing
  // after an option, or a word that is not an option.
  ToolOptions(int argc, const char* const* argv, const std::set<std::string>& valued,
              const std::set<std::string>& flags) {
    for (int i = 1; i < argc; ++i) {
      const std::string word = argv[i];
      if (flags.count(word) != 0) {
        if (!flags_.insert(word).second) throw UsageError(word + " is given twice");
      } else if (valued.count(word) != 0) {
        if (i + 1 >= argc) throw UsageError(word + " needs a value");
        if (!values_.emplace(word, argv[++i]).second) throw UsageError(word + " is given twice");
      } else {
        throw UsageError("unknown option \"" + word + "\"");
      }
    }
  }

  bool has(const std::string& name) const {
    return flags_.count(name) != 0 || values_.count(name) != 0;
  }

  std::string text(const std::string& name, const std::string& fallback) const {
    const auto found = values_.find(name);
    return found == values_.end() ? fallback : found->second;
  }

  // The option's value as a whole decimal integer in min..max, or `fallback`
  // when the option is absent.
  template <class Integer>
  Integer integer(const std::string& name, Integer min, Integer max, Integer fallback) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return fallback;
    const std::string& value = found->second;
    Integer result = 0;
    const char* end = value.data() + value.size();
    const auto parsed = std::from_chars(value.data(), end, result);
    if (value.empty() || parsed.ec != std::errc() || parsed.ptr != end) {
      throw UsageError(name + " needs a whole number, not \"" + value + "\"");
    }
    if (result < min || result > max) {
      throw UsageError(name + " is " + value + "; it must lie in " + std::to_string(min) + ".." +
                       std::to_string(max));
    }
    return result;
  }

  // The option's value as a decimal number of at least `min`.
  double number(const std::string& name, double min, double fallback) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return fallback;
    const std::string& value = found->second;
    double result = 0;
    const char* end = value.data() + value.size();
    const auto parsed = std::from_chars(value.data(), end, result);
    if (value.empty() || parsed.ec != std::errc() || parsed.ptr != end || !(result >= min)) {
      throw UsageError(name + " needs a number of at least " + std::to_string(min) + ", not \"" +
                       value + "\"");
    }
    return result;
  }

 private:
  std::set<std::string> flags_;
  std::map<std::string, std::string> values_;
};

// Runs a tool's body and turns its failures into exit statuses: "--help"
// anywhere prints the usage (0); a UsageError prints its message and the
// usage (2); any other exception prints its message (1). Messages go to
// standard error, prefixed with the tool's name.
template <class Body>
int runTool(const char* name, const char* usage, int argc, const char* const* argv, Body body) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::cout << usage;
      return 0;
    }
  }
  try {
    return body();
  } catch (const UsageError& error) {
    std::cerr << name << ": " << error.what() << "\n\n" << usage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << name << ": " << error.what() << '\n';
    return 1;
  }
}

// The instance file, which comes before the options.
inline std::string leadingInstance(int argc, const char* const* argv) {
  if (argc < 2 || argv[1][0] == '-') throw UsageError("the instance file comes first");
  return argv[1];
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
