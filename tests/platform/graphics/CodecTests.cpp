/*
 * Tests image decoding and encoding for PNG, JPEG and WebP. PNG inputs are built byte by byte:
 * pngFile writes the signature, an IHDR chunk, any extra chunks and one IDAT holding a stored zlib
 * stream of unfiltered rows, and putChunk frames each chunk with its length and CRC. JPEG and WebP
 * inputs come from the support encoders, and some are altered in place to claim other sizes.
 * Decoded pixels are compared with pixelNear against premultiplied colours. Failures are checked
 * by words their error message must contain, for both Image::decode and Image::decodeToFill.
 */
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "tests/platform/graphics/PixelProbe.h"
#include "tests/support/ImageFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <turbojpeg.h>
#include <vector>

using namespace graphics;
using graphicstest::makeImage;
using graphicstest::pixelNear;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Computes the CRC-32 that PNG uses, one bit at a time over bytes[from..]. The mask 0u - (crc & 1)
// is all ones when the low bit is set, so the polynomial is applied without a branch.
std::uint32_t crc32(const Bytes& bytes, std::size_t from)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

void putBigEndian(Bytes& out, std::uint32_t value)
{
    for (int shift : {24, 16, 8, 0}) {
        out.push_back(std::uint8_t(value >> shift));
    }
}

// Writes one PNG chunk: the data length big-endian, then the type and data, then a CRC over the
// type and data but not the length, as PNG requires.
void putChunk(Bytes& out, const std::string& type, const Bytes& data)
{
    putBigEndian(out, std::uint32_t(data.size()));
    Bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBigEndian(out, crc32(typed, 0));
}

// A zlib stream of one stored (uncompressed) block.
Bytes storedZlib(const Bytes& raw)
{
    // raw.size() must fit in 16 bits, since the stored block keeps its length and that length's
    // complement in two bytes each. The byte after the two-byte zlib header marks this as the last
    // block, stored.
    Bytes out{0x78,
              0x01,
              0x01,
              std::uint8_t(raw.size()),
              std::uint8_t(raw.size() >> 8),
              std::uint8_t(~raw.size()),
              std::uint8_t(~raw.size() >> 8)};
    out.insert(out.end(), raw.begin(), raw.end());
    // Computes the Adler-32 of the raw bytes, which is appended big-endian as zlib's trailer.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, b << 16 | a);
    return out;
}

// A PNG file from unfiltered rows, with optional chunks (PLTE, tRNS) before the data.
Bytes pngFile(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType,
              const std::vector<Bytes>& rows, const std::vector<std::pair<std::string, Bytes>>& extra = {})
{
    Bytes out{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    Bytes header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    // Bit depth and colour type, followed by the compression, filter and interlace methods, all 0.
    header.insert(header.end(), {depth, colorType, 0, 0, 0});
    putChunk(out, "IHDR", header);
    for (const auto& [type, data] : extra) {
        putChunk(out, type, data);
    }
    // Each row gets a leading 0, which is filter type None, so the rows go in exactly as given.
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // With no rows, as in the oversized cases below, IDAT holds an empty stream and the pixel data
    // is missing.
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}

const Color red = Color::rgb(1, 0, 0);
const Color blue = Color::rgb(0, 0, 1);

struct PngVariant {
    std::string name;
    Bytes file;
    std::vector<Color> expected; // first row, left to right
};

// A comment chunk larger than the decoder keeps for ancillary data.
Bytes largeComment()
{
    Bytes comment{'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    // 2 << 20 is 2 MiB: the keyword Comment, its NUL separator, then text.
    comment.resize(2 << 20, 'a');
    return comment;
}

TEST(PngDecoding, ColourTypesAndDepthsBecomePremultipliedPixels)
{
    // The palette's second entry is blue, and its tRNS alpha of 0x80 makes it half covered. The
    // 16-bit RGBA pixel has full green and alpha 0x8000, expected as 0x80 / 255. The 2-bit grey
    // byte 0b00'01'11'00 gives levels 0, 1 and 3 out of 3 for the three pixels, and its last two
    // bits are padding.
    const std::vector<PngVariant> variants{
        {"grey", pngFile(2, 1, 8, 0, {{0x00, 0xff}}), {Color::blackColor(), Color::whiteColor()}},
        {"palette with transparency",
         pngFile(2, 1, 8, 3, {{0, 1}}, {{"PLTE", {0xff, 0, 0, 0, 0, 0xff}}, {"tRNS", {0xff, 0x80}}}),
         {red, blue.withAlpha(128 / 255.0)}},
        {"16-bit RGBA",
         pngFile(1, 1, 16, 6, {{0, 0, 0xff, 0xff, 0, 0, 0x80, 0}}),
         {Color::rgb(0, 1, 0, 0x80 / 255.0)}},
        {"grey with alpha", pngFile(1, 1, 8, 4, {{0xff, 0x40}}), {Color::white(1, 0x40 / 255.0)}},
        {"2-bit grey",
         pngFile(3, 1, 2, 0, {{0b00'01'11'00}}),
         {Color::blackColor(), Color::white(1 / 3.0), Color::whiteColor()}},
        {"large text chunk skipped",
         pngFile(1, 1, 8, 0, {{0x80}}, {{"tEXt", largeComment()}}),
         {Color::white(0x80 / 255.0)}},
    };
    for (const PngVariant& v : variants) {
        auto image = Image::decode(v.file);
        ASSERT_TRUE(image) << v.name << ": " << image.error().message;
        ASSERT_EQ((*image)->pixelWidth(), int(v.expected.size())) << v.name;
        for (std::size_t x = 0; x < v.expected.size(); ++x) {
            EXPECT_TRUE(pixelNear(**image, int(x), 0, v.expected[x])) << v.name;
        }
    }
}

TEST(PngCodec, RoundTripKeepsPixelsSizeAndOpacity)
{
    // At scale 2, alpha is 0 down the first column and rises with x + y elsewhere, so both fully
    // clear and partly covered pixels must round-trip.
    auto translucent = makeImage(5, 3, 2, [](int x, int y) {
        return Color::rgb(x / 4.0, y / 2.0, 0.5, x == 0 ? 0.0 : (x + y) / 7.0 + 0.1);
    });
    auto encoded = encodePNG(*translucent);
    ASSERT_TRUE(encoded) << encoded.error().message;
    auto decoded = decodePNG(*encoded, 2);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ((*decoded)->size(), translucent->size());
    EXPECT_FALSE((*decoded)->isOpaque());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The tolerance of 1.5 steps of 8 bits leaves room for rounding through premultiplied
            // pixels.
            EXPECT_TRUE(pixelNear(**decoded, x, y, translucent->colorAt(x, y), 1.5 / 255));
        }
    }

    auto opaque = makeImage(4, 2, 1, [](int x, int y) { return Color::rgb(x / 3.0, 0.25, y, 1); });
    // The copy made by withBitmap is the one encoded, and its decoded form must be opaque.
    auto opaqueEncoded = encodePNG(*Image::withBitmap(opaque->bitmap(), 1, true));
    ASSERT_TRUE(opaqueEncoded);
    auto opaqueDecoded = Image::decode(*opaqueEncoded);
    ASSERT_TRUE(opaqueDecoded);
    EXPECT_TRUE((*opaqueDecoded)->isOpaque());
    EXPECT_TRUE(pixelNear(**opaqueDecoded, 3, 1, opaque->colorAt(3, 1), 1.0 / 255));
}

TEST(JpegCodec, RoundTripIsCloseAndOpaque)
{
    // Red fills the left half and a blue-grey the right. Samples at x 4 and 28 stay clear of the
    // edge at 16, where compression mixes the two, and the 0.05 tolerance covers quantisation at
    // quality 0.95.
    auto image = makeImage(32, 16, 1, [](int x, int) { return x < 16 ? red : Color::rgb(0.2, 0.4, 0.8); });
    auto encoded = encodeJPEG(*image, 0.95);
    ASSERT_TRUE(encoded) << encoded.error().message;
    auto decoded = Image::decode(*encoded);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ((*decoded)->pixelWidth(), 32);
    EXPECT_TRUE((*decoded)->isOpaque());
    EXPECT_TRUE(pixelNear(**decoded, 4, 8, red, 0.05));
    EXPECT_TRUE(pixelNear(**decoded, 28, 8, Color::rgb(0.2, 0.4, 0.8), 0.05));
}

// What a page shows of such an animation goes through the compositor, which paints nothing beneath an
// opaque image: the canvas its first frame leaves bare must not count as opaque.
TEST(WebpDecoding, AnAnimationsCanvasIsTransparentWhereItsFirstFrameDoesNotReach)
{
    const auto frame = makeImage(8, 8, 1, [](int, int) { return red; });
    // An 8 by 8 red frame sits on a 16 by 16 canvas. The checks expect red at (2, 2) and a bare
    // pixel at (12, 12).
    const Bytes file = testsupport::webpAnimationOnLargerCanvas(*frame, 16, 16);
    const std::vector<std::pair<std::string, foundation::Result<ImagePtr>>> decodings{
        {"whole", Image::decode(file)},
        {"for a view of the same size", Image::decodeToFill(file, {16, 16})},
    };
    for (const auto& [name, decoded] : decodings) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_FALSE((*decoded)->isOpaque());
        EXPECT_TRUE(pixelNear(**decoded, 2, 2, red, 1.0 / 255));
        // The top byte of a pixel is its alpha, which must be 0 where the canvas is bare.
        EXPECT_EQ((*decoded)->bitmap()->pixel(12, 12) >> 24, 0u);
    }
    // An animation whose frame fills its canvas gives an opaque image.
    const auto covering = Image::decode(testsupport::webpFile(*frame, testsupport::WebpKind::animated));
    ASSERT_TRUE(covering) << covering.error().message;
    EXPECT_TRUE((*covering)->isOpaque());
}

Bytes validPng()
{
    return encodePNG(*makeImage(16, 16, 1, [](int x, int y) { return Color::rgb(x / 15.0, y / 15.0, 0.5); }))
        .value();
}

Bytes validJpeg()
{
    return encodeJPEG(*makeImage(16, 8, 1, [](int x, int) { return Color::white(x / 15.0); }), 0.9).value();
}

// A tall picture whose middle rows are all that a phone screen shows of it.
Bytes tallJpeg()
{
    return testsupport::jpegFile(*testsupport::boardPicture(64, 1024), TJSAMP_420, false);
}

// The start-of-frame segment's height and width, rewritten in place.
Bytes jpegClaiming(int width, int height, bool progressive = false)
{
    Bytes bytes = progressive ? testsupport::jpegFile(*testsupport::boardPicture(16, 8), TJSAMP_420, true)
                              : validJpeg();
    // Finds the first baseline (0xC0) or progressive (0xC2) start-of-frame marker. After the
    // marker's two bytes, its two length bytes and one precision byte come the height and width,
    // big-endian, at offsets 5 to 8. The bound i + 9 < size keeps all of those offsets inside the
    // file.
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xff && (bytes[i + 1] == 0xc0 || bytes[i + 1] == 0xc2)) {
            bytes[i + 5] = std::uint8_t(height >> 8);
            bytes[i + 6] = std::uint8_t(height);
            bytes[i + 7] = std::uint8_t(width >> 8);
            bytes[i + 8] = std::uint8_t(width);
            return bytes;
        }
    }
    ADD_FAILURE() << "no start-of-frame segment";
    return bytes;
}

Bytes validWebp()
{
    return testsupport::webpFile(*testsupport::boardPicture(64, 64), testsupport::WebpKind::lossless);
}

// A lossless WebP whose bitstream header claims another size (14 bits each, less one).
Bytes webpClaiming(int width, int height)
{
    Bytes bytes = validWebp();
    const std::string chunk = "VP8L";
    const auto at = std::search(bytes.begin(), bytes.end(), chunk.begin(), chunk.end());
    // The chunk must reach 13 bytes past its tag: the tag, a 4-byte size, the lossless signature
    // byte 0x2f at offset 8, and the 32-bit header after it.
    if (at == bytes.end() || at + 13 > bytes.end() || at[8] != 0x2f) {
        ADD_FAILURE() << "no lossless bitstream header";
        return bytes;
    }
    std::uint32_t bits = std::uint32_t(at[9]) | std::uint32_t(at[10]) << 8 | std::uint32_t(at[11]) << 16 |
                         std::uint32_t(at[12]) << 24;
    // The low 28 bits hold width - 1 and then height - 1, 14 bits each, little-endian, and the top
    // four bits are kept. For 16383 by 16383, both fields become 16382, which is about 268
    // megapixels.
    bits = (bits & ~0x0fffffffu) | std::uint32_t(width - 1) | std::uint32_t(height - 1) << 14;
    for (int i = 0; i < 4; ++i) {
        at[9 + i] = std::uint8_t(bits >> (8 * i));
    }
    return bytes;
}

struct BadInput {
    std::string name;
    Bytes bytes;
    // What the error names when decoding the whole picture, and when decoding it for a phone screen
    // (which may get further before it fails, since a reduced picture may exceed the limits).
    std::string errorMentions;
    std::string fillErrorMentions;
};

TEST(ImageDecoding, BadInputIsAnErrorThatSaysWhatFailed)
{
    Bytes png = validPng();
    Bytes jpeg = validJpeg();
    Bytes webp = validWebp();
    // Keeps the 8-byte PNG signature, and for WebP the 12-byte RIFF header, so detection picks the
    // format before the filler bytes make it fail.
    Bytes pngGarbage(png.begin(), png.begin() + 8);
    Bytes jpegGarbage{0xff, 0xd8, 0xff};
    Bytes webpGarbage(webp.begin(), webp.begin() + 12);
    Bytes tall = tallJpeg();
    // Adds 300 filler bytes that are the same on every run.
    for (int i = 0; i < 300; ++i) {
        pngGarbage.push_back(std::uint8_t(i * 89 + 7));
        jpegGarbage.push_back(std::uint8_t(i * 89 + 7));
        webpGarbage.push_back(std::uint8_t(i * 89 + 7));
    }
    // The oversized PNGs carry no rows, so where the size check passes for a screen, the decoder
    // runs out of data. 9000 by 9000 is 81 megapixels, and 30000 by 30000 is 900.
    const std::vector<BadInput> inputs{
        {"empty", {}, "not PNG, JPEG or WebP", "not PNG, JPEG or WebP"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "not PNG, JPEG or WebP", "not PNG, JPEG or WebP"},
        {"PNG cut in half", Bytes(png.begin(), png.begin() + png.size() / 2), "PNG data of", "PNG data of"},
        {"PNG cut after the signature", Bytes(png.begin(), png.begin() + 12), "PNG data of", "PNG data of"},
        {"PNG signature then garbage", pngGarbage, "PNG data of", "PNG data of"},
        {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "JPEG data of",
         "JPEG data of"},
        {"JPEG signature then garbage", jpegGarbage, "JPEG data of", "JPEG data of"},
        // The screen shows rows from the middle; the missing ones are below them.
        {"tall JPEG cut at nine tenths", Bytes(tall.begin(), tall.begin() + tall.size() * 9 / 10),
         "Premature end", "Premature end"},
        {"WebP cut in half", Bytes(webp.begin(), webp.begin() + webp.size() / 2), "WebP data of",
         "WebP data of"},
        {"WebP signature then garbage", webpGarbage, "WebP data of", "WebP data of"},
        {"PNG wider than 32767", pngFile(40000, 1, 8, 0, {}), "PNG data of", "PNG data of"},
        {"PNG of 81 megapixels", pngFile(9000, 9000, 8, 0, {}), "above the limit", "PNG data of"},
        {"JPEG wider than 32767", jpegClaiming(40000, 8), "side above 32767", "JPEG data of"},
        {"JPEG of 81 megapixels", jpegClaiming(9000, 9000), "above the limit", "JPEG data of"},
        // A progressive file holds all its coefficients while it decodes, whatever the screen.
        {"progressive JPEG of 900 megapixels", jpegClaiming(30000, 30000, true), "above the limit",
         "needs more than 512 MB"},
        {"WebP of 268 megapixels", webpClaiming(16383, 16383), "above the limit", "WebP data of"},
    };
    for (const BadInput& input : inputs) {
        auto image = Image::decode(input.bytes);
        ASSERT_FALSE(image) << input.name;
        EXPECT_NE(image.error().message.find(input.errorMentions), std::string::npos)
            << input.name << ": " << image.error().message;
        auto shown = Image::decodeToFill(input.bytes, {117, 253});
        ASSERT_FALSE(shown) << input.name << ", for a screen";
        EXPECT_NE(shown.error().message.find(input.fillErrorMentions), std::string::npos)
            << input.name << ", for a screen: " << shown.error().message;
    }
}

TEST(PngEncoding, IsRgbExactlyWhenEveryPixelIsOpaque)
{
    struct Case {
        std::string name;
        graphics::ImagePtr image;
        int colourType; // the IHDR byte: 2 RGB, 6 RGBA
    };
    auto opaque = makeImage(3, 2, 1, [](int x, int y) { return Color::rgb(x / 2.0, y, 0.5); });
    const std::vector<Case> cases{
        {"every pixel opaque, not known to be", opaque, 2},
        {"one pixel translucent",
         makeImage(3, 2, 1,
                   [](int x, int y) { return Color::rgb(x / 2.0, y, 0.5, x == 2 && y == 1 ? 0.5 : 1); }),
         6},
        {"one pixel clear",
         makeImage(3, 2, 1, [](int x, int) { return Color::rgb(0.2, 0.4, 0.6, x == 0 ? 0 : 1); }), 6},
    };
    for (const Case& c : cases) {
        // No image here is known to be opaque, so choosing RGB depends on the encoder looking at
        // the pixels themselves.
        ASSERT_FALSE(c.image->isOpaque()) << c.name;
        auto encoded = encodePNG(*c.image);
        ASSERT_TRUE(encoded) << c.name;
        // Byte 25 is the IHDR colour type: 8 signature bytes, 4 of length, 4 of type, 4 of width,
        // 4 of height and 1 of depth come before it.
        EXPECT_EQ(int((*encoded)[25]), c.colourType) << c.name;
        auto decoded = Image::decode(*encoded);
        ASSERT_TRUE(decoded) << c.name;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Decoding must give back exactly the same pixels, whether or not alpha was
                // written.
                EXPECT_EQ((*decoded)->pixel(x, y), c.image->pixel(x, y))
                    << c.name << " (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(ImageEncoding, ImageWithoutBitmapIsAnError)
{
    // An empty image has no bitmap, and both encoders must fail on it.
    EXPECT_FALSE(encodePNG(*Image::empty()));
    EXPECT_FALSE(encodeJPEG(*Image::empty(), 0.8));
}

TEST(Image, CreateChecksItsPixelCountAndKeepsScale)
{
    // Two by two needs four pixels, so three are refused.
    EXPECT_FALSE(Image::create(2, 2, 1, std::vector<std::uint32_t>(3)));
    auto image = Image::create(4, 2, 2, std::vector<std::uint32_t>(8, 0xff0000ffu));
    ASSERT_TRUE(image);
    // Width and height are given in pixels and size in points: 4 by 2 at scale 2 is 2 by 1, while
    // pixelNear still takes pixel (3, 1).
    EXPECT_EQ((*image)->size(), (Size{2, 1}));
    EXPECT_TRUE(pixelNear(**image, 3, 1, blue));
    EXPECT_TRUE(Image::empty()->isEmpty());
    EXPECT_EQ(Image::empty()->size(), (Size{0, 0}));
    EXPECT_EQ((*image)->withRenderingMode(RenderingMode::alwaysTemplate)->renderingMode(),
              RenderingMode::alwaysTemplate);
}

} // namespace
