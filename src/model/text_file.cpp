#include "model/text_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "model/input_error.h"

namespace robust_mis {

std::string readTextFile(const std::string& fileName, std::size_t maxBytes) {
  std::error_code error;
  if (std::filesystem::is_directory(fileName, error)) {
    throw InputError(fileName, std::string(kCannotOpenFile) + " (it is a directory)");
  }
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw InputError(fileName, kCannotOpenFile);

  // Read in blocks up to one byte past the limit: a pipe or a device has no
  // size to ask for in advance, and may never end.
  std::string content;
  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  if (!error && size <= maxBytes) content.reserve(static_cast<std::size_t>(size));
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  while (in && content.size() <= maxBytes) {
    const std::size_t before = content.size();
    content.resize(before + kBlock);
    in.read(content.data() + before, static_cast<std::streamsize>(kBlock));
    content.resize(before + static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw InputError(fileName, std::string(kCannotOpenFile) + " (read failed)");
  if (content.size() > maxBytes) {
    throw InputError(fileName, "the file holds more than " + std::to_string(maxBytes) +
                                   " bytes, the largest input supported");
  }
  return content;
}

}  // namespace robust_mis
