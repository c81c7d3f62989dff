/*
 * Turns pixel arrays into PNG bytes and back without a compression library. Encode puts a filter
 * byte before each row, wraps the rows in stored deflate blocks inside a zlib stream, and frames
 * that stream with checksummed chunks. Decode undoes these steps in reverse order and verifies
 * both kinds of checksum on the way. Write and Read add the file access; Write also checks the
 * image first, since Encode takes its sizes as given.
 */
#include "engine/platform/sdl/Png.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
constexpr size_t kMaxStored = 65535;

// PNG numbers and the zlib checksum are big-endian: 258 is written as 0, 0, 1, 2.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so its start is noted after
    // the length is written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Png::Crc32(out.data() + start, out.size() - start));
}

}  // namespace

// Works a byte at a time from a table built on the first call. The inversions at both ends cancel
// between calls, so passing an earlier result as crc continues it, as if the two pieces had been
// joined.
uint32_t Png::Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Png::Adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        // Reducing at each step keeps both sums below 65521, so they cannot overflow and each fits
        // its 16-bit half of the result. Empty data gives 1.
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> Png::Encode(const PngImage& image) {
    const size_t row = static_cast<size_t>(image.width) * image.channels;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const uint8_t* src = image.pixels.data() + row * y;
        raw.insert(raw.end(), src, src + row);
    }
    std::vector<uint8_t> z;
    z.reserve(raw.size() + raw.size() / kMaxStored * 5 + 16);
    z.push_back(0x78);
    // The second header byte makes the pair a multiple of 31, as zlib requires: 0x7801 is 30721,
    // or 31 * 991.
    z.push_back(0x01);
    size_t pos = 0;
    // Runs at least once, so that even empty data gets a final block. 70000 bytes become a block
    // of 65535 and a last one of 4465.
    do {
        size_t n = std::min(kMaxStored, raw.size() - pos);
        bool last = pos + n == raw.size();
        // Bit 0 marks the last block and the zero type bits mean stored. The length follows low
        // byte first, then its complement: 4465 is 0x1171, written 71 11 8E EE.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    Put32(z, Adler32(raw.data(), raw.size()));

    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(image.width));
    Put32(ihdr, static_cast<uint32_t>(image.height));
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(image.channels == 4 ? 6 : 2), 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

// The image is built in a local and moved to out at the very end, so a failure leaves out as it
// was.
bool Png::Decode(const std::vector<uint8_t>& bytes, PngImage* out, std::string* error) {
    auto fail = [&](const char* why) {
        *error = why;
        return false;
    };
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return fail("not a PNG file");
    size_t p = 8;
    std::vector<uint8_t> z;
    bool header = false, end = false;
    PngImage img;
    while (p + 12 <= bytes.size() && !end) {
        uint32_t len = Get32(&bytes[p]);
        // The loop condition guarantees the 12 bytes of length, type and checksum, so this
        // subtraction cannot wrap below zero.
        if (len > bytes.size() - p - 12) return fail("truncated chunk");
        const uint8_t* type = &bytes[p + 4];
        const uint8_t* data = type + 4;
        if (Crc32(type, len + 4) != Get32(data + len)) return fail("chunk checksum mismatch");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len != 13) return fail("bad IHDR");
            img.width = static_cast<int>(Get32(data));
            img.height = static_cast<int>(Get32(data + 4));
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
                return fail("only 8-bit RGB/RGBA non-interlaced images are read");
            img.channels = data[9] == 6 ? 4 : 3;
            if (img.width <= 0 || img.height <= 0 || img.width > 16384 || img.height > 16384)
                return fail("bad image size");
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The zlib stream may be split over several IDAT chunks at arbitrary points, so it is
            // joined before being read.
            z.insert(z.end(), data, data + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        }
        p += 12 + len;
    }
    if (!header || !end) return fail("missing IHDR or IEND");
    if (z.size() < 6 || (z[0] & 0x0F) != 8 || ((z[0] << 8) | z[1]) % 31 != 0) return fail("bad zlib header");
    std::vector<uint8_t> raw;
    size_t q = 2;
    for (;;) {
        if (q >= z.size()) return fail("truncated deflate data");
        uint8_t h = z[q++];
        // Stored blocks end on a byte boundary, so each block header starts a fresh byte; the type
        // and padding bits above the last-block flag must be zero.
        if ((h >> 1) != 0) return fail("compressed deflate blocks are not supported");
        if (q + 4 > z.size()) return fail("truncated stored block");
        size_t n = z[q] | (z[q + 1] << 8);
        size_t nn = z[q + 2] | (z[q + 3] << 8);
        if ((n ^ 0xFFFF) != nn) return fail("bad stored block length");
        q += 4;
        if (q + n > z.size()) return fail("truncated stored block");
        raw.insert(raw.end(), z.begin() + static_cast<long>(q), z.begin() + static_cast<long>(q + n));
        q += n;
        if (h & 1) break;
    }
    if (q + 4 > z.size() || Get32(&z[q]) != Adler32(raw.data(), raw.size())) return fail("image data checksum mismatch");
    const size_t row = static_cast<size_t>(img.width) * img.channels;
    // This match keeps the row offsets below inside raw: a 2x2 RGB image needs (6 + 1) * 2 = 14
    // bytes.
    if (raw.size() != (row + 1) * img.height) return fail("image data size does not match the header");
    img.pixels.resize(row * img.height);
    for (int y = 0; y < img.height; ++y) {
        if (raw[(row + 1) * y] != 0) return fail("only filter type 0 is supported");
        std::memcpy(&img.pixels[row * y], &raw[(row + 1) * y + 1], row);
    }
    *out = std::move(img);
    return true;
}

bool Png::Write(const std::filesystem::path& file, const PngImage& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels) {
        *error = "bad image for " + file.string();
        return false;
    }
    std::vector<uint8_t> bytes = Encode(image);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing now brings a failed late write into the stream state before it is tested.
    f.flush();
    if (!f) {
        *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool Png::Read(const std::filesystem::path& file, PngImage* out, std::string* error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        *error = "cannot open " + file.string();
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!Decode(bytes, out, error)) {
        *error = file.string() + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace engine
