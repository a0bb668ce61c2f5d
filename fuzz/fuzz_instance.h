#pragma once

// Small instances decoded from fuzz bytes, for the targets that exercise the
// search and the solvers on odd graphs rather than the reader's parsing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace robust_mis::fuzz {

// Bytes taken one at a time; past the end every byte is 0.
class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int32_t below(std::int32_t bound) { return bound > 0 ? byte() % bound : 0; }
  std::uint32_t word() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

enum ShapeFlag : std::uint8_t {
  kComplete = 1,      // every pair joined, on top of the fuzzed records
  kSelfJoined = 2,    // every vertex joined to itself
  kLargeWeights = 4,  // weights scaled so their absolute sum nears 2^31 - 1
  kZeroWeights = 8,   // every weight 0
  kCrLf = 16,         // companion lines end in CR LF
  kFill = 32,         // the fill stage tops the population up before the search
};

// An instance text of n vertices and k scenarios: up to 63 records read from
// the bytes (every kind of tag, self-joining and repeated records among them),
// then those the shape adds, then one weight per byte as a signed byte, scaled
// or zeroed as the shape says.
inline std::string writeInstanceText(ByteSource& bytes, std::int32_t n, std::int32_t k,
                                     std::uint8_t shape) {
  static constexpr char kTags[] = "ex7-#";
  std::string records;
  std::int32_t m = 0;
  const auto addRecord = [&](std::int32_t u, std::int32_t v) {
    records += kTags[bytes.below(5)];
    records += ' ' + std::to_string(u) + ' ' + std::to_string(v) + '\n';
    ++m;
  };
  if (n > 0) {
    for (std::int32_t r = bytes.below(64); r > 0; --r) {
      const std::int32_t u = bytes.below(n);
      addRecord(u, bytes.below(n));
    }
  }
  if (shape & kComplete) {
    for (std::int32_t u = 0; u < n; ++u) {
      for (std::int32_t v = u + 1; v < n; ++v) addRecord(u, v);
    }
  }
  if (shape & kSelfJoined) {
    for (std::int32_t v = 0; v < n; ++v) addRecord(v, v);
  }
  const std::int32_t scale = (shape & kLargeWeights) ? 2147483647 / (128 * std::max(1, n * k)) : 1;
  std::string text = std::to_string(n) + ' ' + std::to_string(m) + ' ' + std::to_string(k) + '\n';
  text += records;
  for (std::int32_t s = 0; s < k; ++s) {
    for (std::int32_t v = 0; v < n; ++v) {
      const auto weight = static_cast<std::int8_t>(bytes.byte());
      text += std::to_string((shape & kZeroWeights) ? 0 : weight * scale) + ' ';
    }
    text += '\n';
  }
  return text;
}

// The first bytes choose the size (0..maxVertices vertices, 1..4 scenarios)
// and the shape; the instance text follows from the next ones.
struct DecodedInstance {
  std::int32_t vertexCount = 0;
  std::int32_t scenarioCount = 0;
  std::uint8_t shape = 0;
  std::string text;
};

inline DecodedInstance decodeInstance(ByteSource& bytes, std::int32_t maxVertices) {
  DecodedInstance instance;
  instance.vertexCount = bytes.below(maxVertices + 1);
  instance.scenarioCount = 1 + bytes.below(4);
  instance.shape = bytes.byte();
  instance.text =
      writeInstanceText(bytes, instance.vertexCount, instance.scenarioCount, instance.shape);
  return instance;
}

}  // namespace robust_mis::fuzz
