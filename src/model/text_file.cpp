#include "model/text_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "model/input_error.h"

namespace robust_mis {

std::string readTextFile(const std::string& fileName) {
  std::error_code error;
  if (std::filesystem::is_directory(fileName, error)) {
    throw InputError(fileName, std::string(kCannotOpenFile) + " (it is a directory)");
  }
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw InputError(fileName, kCannotOpenFile);
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw InputError(fileName, std::string(kCannotOpenFile) + " (read failed)");
  return content;
}

}  // namespace robust_mis
