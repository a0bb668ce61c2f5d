/*
 * Writes a CSV trace either to a file descriptor of its own or to the caller's stream, which
 * serves when fd_ stays -1. The constructor's header and each row() go through put(), which keeps
 * the first failure in failure_ and refuses any later write, so a trace stops at its first error
 * and never resumes after a gap.
 */
#include "app/trace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "app/output_file.h"

namespace robust_mis {

TraceFile::TraceFile(const std::string& name, const std::string& header,
                     std::ostream& standardOutput)
    : name_(name), out_(&standardOutput) {
  if (name != kStandardOutputName) {
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw OutputError(name, errno);
  }
  if (!put(header + '\n')) {
    if (fd_ < 0) throw std::runtime_error("cannot write to standard output");
    throw std::runtime_error(failure_);
  }
}

TraceFile::~TraceFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TraceFile::put(const std::string& text) {
  if (!failure_.empty()) return false;
  if (fd_ < 0) {
    *out_ << text;
    out_->flush();
    if (!*out_) failure_ = "cannot write to standard output";
    return failure_.empty();
  }
  std::size_t done = 0;
  // write() may take only part of the text, so each turn resumes at done.
  while (done < text.size()) {
    const ssize_t written = ::write(fd_, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      failure_ = OutputError(name_, errno).what();
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

void TraceFile::row(double seconds, std::int64_t a, std::int64_t b, std::int64_t c) {
  // Three 64-bit numbers of at most 20 characters, three commas and the newline fill 64 bytes at
  // most, half the buffer.
  char line[128];
  std::snprintf(line, sizeof line, "%.6f,%lld,%lld,%lld\n", seconds, static_cast<long long>(a),
                static_cast<long long>(b), static_cast<long long>(c));
  put(line);
}

}  // namespace robust_mis
