#include "model/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "model/input_error.h"

namespace robust_mis {

std::string readTextFile(const std::string& fileName, std::size_t maxRegularBytes,
                         std::size_t maxStreamBytes) {
  std::error_code error;
  if (std::filesystem::is_directory(fileName, error)) throw FileOpenError(fileName, EISDIR);
  errno = 0;
  std::ifstream in(fileName, std::ios::binary);
  // The stream keeps no reason; errno holds that of the open that failed.
  if (!in) throw FileOpenError(fileName, errno != 0 ? errno : ENOENT);

  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  const bool sized = !error && std::filesystem::is_regular_file(fileName, error) && !error;
  const std::size_t maxBytes = sized ? maxRegularBytes : maxStreamBytes;
  const auto tooLarge = [&] {
    return InputError(fileName, "the file holds more than " + std::to_string(maxBytes) +
                                    " bytes, the largest input supported");
  };
  // A regular file tells its size: one too large is refused before a byte is
  // read, and the content is read into a string of that size.
  if (sized && size > maxBytes) throw tooLarge();

  // Otherwise (a pipe, a device, a file that grows meanwhile) the content is
  // read in blocks, up to one byte past the limit, and joined at the end,
  // each block freed as it is copied, so that memory stays near the content's
  // size and never passes the limit by more than a block.
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::deque<std::string> blocks;
  std::size_t total = 0;
  std::string content;
  if (sized) content.resize(static_cast<std::size_t>(size));
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  total = static_cast<std::size_t>(in.gcount());
  content.resize(total);
  while (in && total <= maxBytes) {
    std::string block(std::min(kBlock, maxBytes + 1 - total), '\0');
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    block.resize(static_cast<std::size_t>(in.gcount()));
    total += block.size();
    if (!block.empty()) blocks.push_back(std::move(block));
  }
  if (in.bad()) throw FileOpenError(fileName, errno != 0 ? errno : EIO);
  if (total > maxBytes) throw tooLarge();
  content.reserve(total);
  while (!blocks.empty()) {
    content += blocks.front();
    blocks.pop_front();
  }
  return content;
}

}  // namespace robust_mis
