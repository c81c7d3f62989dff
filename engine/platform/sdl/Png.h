#pragma once
// A small PNG writer and reader for screenshots: 8-bit RGB or RGBA, filter 0,
// the image data in stored (uncompressed) deflate blocks, so neither side
// needs zlib. Read accepts exactly what Write produces (and any PNG of that
// form); compressed or interlaced files are refused with a reason.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct PngImage {
    int width = 0;
    int height = 0;
    int channels = 3;             // 3 RGB, 4 RGBA
    std::vector<uint8_t> pixels;  // rows top to bottom, width * channels bytes each

    // Bytes of one pixel (x right, y down from the top row).
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

class Png {
public:
    static std::vector<uint8_t> Encode(const PngImage& image);
    // False and a reason in error for anything it cannot read.
    static bool Decode(const std::vector<uint8_t>& bytes, PngImage* out, std::string* error);

    static bool Write(const std::filesystem::path& file, const PngImage& image, std::string* error);
    static bool Read(const std::filesystem::path& file, PngImage* out, std::string* error);

    static uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
    static uint32_t Adler32(const uint8_t* data, size_t size);
};

}  // namespace engine
