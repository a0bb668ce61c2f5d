#pragma once

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace robust_mis {

// The name that stands for standard output wherever a file is written.
inline constexpr std::string_view kStandardOutputName = "-";

// An output file that cannot be written; the message names the file and
// gives the system's reason: "out.sol: cannot write the file (No space left
// on device)".
class OutputError : public std::runtime_error {
 public:
  // `errorNumber` is the errno of the failed call.
  OutputError(const std::string& fileName, int errorNumber);
};

// Hands `write` the stream of the named output: `standardOutput` when the
// name is "-", else the file, created or truncated (bytes written as they
// are). Throws OutputError when the file cannot be written, and
// std::runtime_error "cannot write to standard output" for standard output.
void writeOutputFile(const std::string& name, std::ostream& standardOutput,
                     const std::function<void(std::ostream&)>& write);

// writeOutputFile with `text` as the whole content.
void writeOutputFile(const std::string& name, std::ostream& standardOutput, std::string_view text);

// Flushes standard output and throws std::runtime_error "cannot write to
// standard output" when what was written to it did not all get through (a
// full device, a closed stream).
void finishStandardOutput(std::ostream& standardOutput);

// Checks, without changing anything, that the named output could be written
// now: an existing file is opened for writing (not truncated), a new one
// needs a folder that exists and may be written. Throws OutputError with the
// reason when not. "-" passes.
void checkOutputFile(const std::string& name);

// A file by its identity (device and inode), so that two names of one file
// (a link, another path) are seen to be the same.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the named file, or none when it does not exist (or cannot
// be looked at); "-" has none.
bool identifyFile(const std::string& name, FileIdentity& identity);

// A file a run reads, by its role ("the instance file", "the weights file",
// "the companion file").
struct RunInput {
  std::string role;
  std::string name;
};

// What is wrong when the output `name`, given by `option`, is the same file
// as one of `inputs`: "--output: g.txt is the instance file (g.txt), an
// input of the run"; empty when it is none of them (an output that does not
// exist yet is none).
std::string outputOverInput(const std::string& option, const std::string& name,
                            const std::vector<RunInput>& inputs);

}  // namespace robust_mis
