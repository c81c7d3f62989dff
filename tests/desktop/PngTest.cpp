/*
 * Encodes a generated image and decodes it again. Size, channels and bytes must come back
 * unchanged. Checksums are held to known values, and damaged or short input must make Decode
 * return false.
 */
#include <gtest/gtest.h>

#include "engine/platform/sdl/Png.h"

namespace engine {
namespace {

// The i / 13 term breaks the 256-byte repeat of i * 7: byte 0 is 0 but byte 256 is 1792 + 19,
// stored as 19, so shifted data shows.
PngImage Gradient(int w, int h, int channels) {
    PngImage img;
    img.width = w;
    img.height = h;
    img.channels = channels;
    img.pixels.resize(static_cast<size_t>(w) * h * channels);
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 7 + i / 13);
    return img;
}

TEST(Png, RoundTripsAcrossSeveralStoredBlocks) {
    // 300 x 120 x 4 is over 65535 bytes of image data: several stored blocks.
    for (int channels : {3, 4}) {
        PngImage img = Gradient(300, 120, channels);
        PngImage back;
        std::string error;
        ASSERT_TRUE(Png::Decode(Png::Encode(img), &back, &error)) << error;
        EXPECT_EQ(back.width, 300);
        EXPECT_EQ(back.height, 120);
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(back.pixels, img.pixels);
    }
}

TEST(Png, KnownChecksumsAndDamagedFilesAreRefused) {
    const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Png::Crc32(text, sizeof text), 0xCBF43926u);
    EXPECT_EQ(Png::Adler32(reinterpret_cast<const uint8_t*>("Wikipedia"), 9), 0x11E60398u);

    std::vector<uint8_t> bytes = Png::Encode(Gradient(8, 8, 3));
    PngImage out;
    std::string error;
    std::vector<uint8_t> flipped = bytes;
    flipped[60] ^= 0xFF;  // inside the image data
    EXPECT_FALSE(Png::Decode(flipped, &out, &error));
    EXPECT_FALSE(error.empty());
    // 40 bytes end inside a chunk header: 8 of signature, 25 of IHDR, then 7 of the next chunk's 8
    // bytes of length and type.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
    EXPECT_FALSE(Png::Decode(cut, &out, &error));
    EXPECT_FALSE(Png::Decode({1, 2, 3}, &out, &error));
}

}  // namespace
}  // namespace engine
