/*
 * Builds a complete PNG in memory and then writes it to disk in one go. The pixels become
 * filter-prefixed rows, the rows are wrapped in a zlib stream of stored blocks, and that stream
 * becomes the single IDAT chunk between IHDR and IEND. Two checksums are involved: Adler-32 closes
 * the zlib stream, and CRC-32 closes each chunk around it.
 */
#include "png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

// Entry n is the result of shifting byte n through the reflected polynomial bit by bit, which lets
// crc32 handle a whole byte per lookup.
std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// PNG and zlib store these numbers with the highest byte first.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // Marked after the length field because the CRC covers type and data but not the length.
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  static const auto table = make_crc_table();
  // Inverting on entry and exit lets a caller pass an earlier result as crc to continue over more
  // data.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler) {
  std::uint32_t a = adler & 0xffff, b = adler >> 16;
  for (std::size_t i = 0; i < size; ++i) {
    // Reducing at each step keeps both sums below 65521. From the default start, the single byte
    // 97 gives a = 98 and b = 98, so 0x00620062.
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

std::vector<std::uint8_t> encode_png(const std::uint8_t* rgba, int width, int height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
  chunk(out, "IHDR", header);

  // Each scanline starts with filter type 0 (none).
  std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> raw;
  raw.reserve((row + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba + static_cast<std::size_t>(y) * row, rgba + static_cast<std::size_t>(y + 1) * row);
  }

  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::size_t pos = 0;
  do {
    // A stored block has a 16-bit length, so 100000 bytes split into 65535 and 34465. The length
    // is followed by its complement: 18 is written as 18, 0, 237, 255. The do loop emits a final
    // block even for empty input.
    std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Computed over the raw rows, without the block headers.
  put32(z, adler32(raw.data(), raw.size()));
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

bool write_png(const std::string& path, const std::uint8_t* rgba, int width, int height) {
  auto data = encode_png(rgba, width, height);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose comes first so the file is closed even after a short write, and a failed final flush
  // also counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kv
