/*
 * Runs a file's bytes through OpenSSL's digest interface block by block and spells the result in
 * hex. The file and the digest context are held by unique_ptr, so a throw at any step still closes
 * the one and frees the other.
 */
#include "app/file_digest.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>

#include "model/input_error.h"

namespace robust_mis {

std::string fileSha256(const std::string& fileName) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) throw InputError(fileName, "cannot open the file to take its SHA-256 digest");
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw InputError(fileName, "cannot start a SHA-256 digest");
  }
  std::array<unsigned char, 1 << 16> block{};
  for (;;) {
    const std::size_t read = std::fread(block.data(), 1, block.size(), file.get());
    if (read > 0 && EVP_DigestUpdate(context.get(), block.data(), read) != 1) {
      throw InputError(fileName, "cannot take the SHA-256 digest");
    }
    // A short block means the end of the file or a read error; ferror after the loop tells them
    // apart. A file of exactly 65536 bytes takes a second read, which returns 0 and ends the loop.
    if (read < block.size()) break;
  }
  if (std::ferror(file.get())) throw InputError(fileName, "cannot read the file for its digest");
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
    throw InputError(fileName, "cannot finish the SHA-256 digest");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * static_cast<std::size_t>(length));
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first: byte 0x3a becomes "3a".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace robust_mis
