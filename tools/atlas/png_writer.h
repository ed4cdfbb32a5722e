#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Encodes 8-bit RGBA pixels (rows from the top) as a PNG. The image data goes
// into stored (uncompressed) deflate blocks: larger files, but no compressor
// to get wrong, and any PNG reader opens them.
std::vector<std::uint8_t> encode_png(const std::uint8_t* rgba, int width, int height);

// Writes encode_png() to `path`; false when the file cannot be written.
bool write_png(const std::string& path, const std::uint8_t* rgba, int width, int height);

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);

}  // namespace kv
