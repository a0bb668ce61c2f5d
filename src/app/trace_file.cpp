#include "app/trace_file.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "app/output_file.h"

namespace robust_mis {

TraceFile::TraceFile(const std::string& name, const std::string& header,
                     std::ostream& standardOutput)
    : name_(name), out_(&standardOutput) {
  if (name != kStandardOutputName) {
    file_.open(name, std::ios::binary | std::ios::trunc);
    out_ = &file_;
  }
  *out_ << header << '\n';
  out_->flush();
  if (!*out_) throw std::runtime_error(name_ + ": cannot write the file");
}

void TraceFile::row(double seconds, std::int64_t a, std::int64_t b, std::int64_t c) {
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", seconds);
  *out_ << time << ',' << a << ',' << b << ',' << c << '\n';
  out_->flush();
  if (!*out_) throw std::runtime_error(name_ + ": cannot write the file");
}

}  // namespace robust_mis
