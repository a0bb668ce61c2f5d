#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace robust_mis {

// The name that stands for standard output wherever a file is written.
inline constexpr std::string_view kStandardOutputName = "-";

// Hands `write` the stream of the named output: `standardOutput` when the
// name is "-", else the file, created or truncated (bytes written as they
// are). Throws std::runtime_error when the output cannot be written:
// "<file>: cannot write the file" or "cannot write to standard output".
void writeOutputFile(const std::string& name, std::ostream& standardOutput,
                     const std::function<void(std::ostream&)>& write);

// writeOutputFile with `text` as the whole content.
void writeOutputFile(const std::string& name, std::ostream& standardOutput, std::string_view text);

// Flushes standard output and throws std::runtime_error "cannot write to
// standard output" when what was written to it did not all get through (a
// full device, a closed stream).
void finishStandardOutput(std::ostream& standardOutput);

}  // namespace robust_mis
