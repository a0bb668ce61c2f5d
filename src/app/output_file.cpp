/*
 * Writes a run's results to a named file or to standard output, and holds the checks that can be
 * made on an output name beforehand. Both forms of writeOutputFile branch on the name: standard
 * output is written and then flushed and tested, while a file goes through writeBytes. Failures
 * are thrown, those of a file with the errno of the system call that failed.
 */
#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>

namespace robust_mis {

OutputError::OutputError(const std::string& fileName, int errorNumber)
    : std::runtime_error(fileName + ": cannot write the file (" + std::strerror(errorNumber) +
                         ")") {}

namespace {

// Writes `text` to the file, created or truncated; throws OutputError with
// the errno of the first call that fails.
void writeBytes(const std::string& name, std::string_view text) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw OutputError(name, errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      // A signal came before any byte was written, so the same rest is tried again.
      if (errno == EINTR) continue;
      // close may change errno, so the reason of the failed write is saved first.
      const int code = errno;
      ::close(fd);
      throw OutputError(name, code);
    }
    // write may take fewer bytes than asked: if 4096 of 10000 went out, the next call starts at
    // byte 4096 with 5904 left.
    done += static_cast<std::size_t>(written);
  }
  // Some file systems report a failed write only on close, so its result counts as well.
  if (::close(fd) != 0) throw OutputError(name, errno);
}

}  // namespace

void writeOutputFile(const std::string& name, std::ostream& standardOutput,
                     const std::function<void(std::ostream&)>& write) {
  if (name == kStandardOutputName) {
    write(standardOutput);
    finishStandardOutput(standardOutput);
    return;
  }
  std::ostringstream text;
  // The whole text is built in memory before the file is opened, so an exception from the callback
  // leaves an existing file as it was.
  write(text);
  writeBytes(name, text.view());
}

void writeOutputFile(const std::string& name, std::ostream& standardOutput, std::string_view text) {
  if (name == kStandardOutputName) {
    standardOutput.write(text.data(), static_cast<std::streamsize>(text.size()));
    finishStandardOutput(standardOutput);
    return;
  }
  writeBytes(name, text);
}

void finishStandardOutput(std::ostream& standardOutput) {
  standardOutput.flush();
  // The flush must come first: until then the bytes may sit in the stream's buffer and a full
  // device goes unnoticed.
  if (!standardOutput) throw std::runtime_error("cannot write to standard output");
}

void checkOutputFile(const std::string& name) {
  if (name == kStandardOutputName) return;
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) throw OutputError(name, EISDIR);
    // A pipe is not opened: closing it again would end its reader's input.
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
      if (::access(name.c_str(), W_OK) != 0) throw OutputError(name, errno);
      return;
    }
    // A file or device is opened as it will be, but not truncated.
    const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw OutputError(name, errno);
    ::close(fd);
    return;
  }
  // Only a missing name may go on to the folder check; other reasons, such as a folder on the path
  // that may not be searched, are reported as they are.
  if (errno != ENOENT) throw OutputError(name, errno);
  // A new file: its folder must be there and writable.
  const std::filesystem::path parent = std::filesystem::path(name).parent_path();
  // "out.sol" has an empty parent and is checked against ".", while "results/out.sol" is checked
  // against "results".
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  if (::stat(folder.c_str(), &status) != 0) throw OutputError(name, errno);
  if (!S_ISDIR(status.st_mode)) throw OutputError(name, ENOTDIR);
  // Creating a file in a folder takes both write and search permission on it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) throw OutputError(name, errno);
}

bool identifyFile(const std::string& name, FileIdentity& identity) {
  if (name.empty() || name == kStandardOutputName) return false;
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return false;
  identity.device = static_cast<unsigned long long>(status.st_dev);
  identity.inode = static_cast<unsigned long long>(status.st_ino);
  return true;
}

std::string outputOverInput(const std::string& option, const std::string& name,
                            const std::vector<RunInput>& inputs) {
  FileIdentity output;
  if (!identifyFile(name, output)) return "";
  for (const RunInput& input : inputs) {
    FileIdentity identity;
    // An input that cannot be identified, such as "-", is passed over. The first match in the
    // order of the list gives the message.
    if (identifyFile(input.name, identity) && identity == output) {
      std::string message = option;
      message += ": " + name;
      message += " is " + input.role;
      message += " (" + input.name;
      message += "), an input of the run";
      return message;
    }
  }
  return "";
}

}  // namespace robust_mis
