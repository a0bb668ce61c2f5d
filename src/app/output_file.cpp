#include "app/output_file.h"

#include <fstream>
#include <ostream>
#include <stdexcept>

namespace robust_mis {

void writeOutputFile(const std::string& name, std::ostream& standardOutput,
                     const std::function<void(std::ostream&)>& write) {
  if (name == kStandardOutputName) {
    write(standardOutput);
    finishStandardOutput(standardOutput);
    return;
  }
  std::ofstream file(name, std::ios::binary);
  if (file) write(file);
  file.close();
  if (!file) throw std::runtime_error(name + ": cannot write the file");
}

void writeOutputFile(const std::string& name, std::ostream& standardOutput, std::string_view text) {
  writeOutputFile(name, standardOutput, [text](std::ostream& stream) {
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  });
}

void finishStandardOutput(std::ostream& standardOutput) {
  standardOutput.flush();
  if (!standardOutput) throw std::runtime_error("cannot write to standard output");
}

}  // namespace robust_mis
