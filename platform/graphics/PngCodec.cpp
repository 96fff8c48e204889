/*
 * Decodes PNG bytes into premultiplied Cairo bitmaps, and encodes bitmaps back to PNG, through
 * libpng's C interface. A Reader owns libpng's read state over a PngIo that feeds bytes from
 * memory and keeps error text. start reads the header. Then readWhole decodes every row into a
 * bitmap, or reduceRows streams rows through an AreaReducer down to a view's region. libpng works
 * in straight alpha, so rows are premultiplied after decoding and unpremultiplied before encoding
 * unless all are opaque.
 */
#include "platform/graphics/PngCodec.h"

#include "platform/graphics/AreaReducer.h"
#include "platform/graphics/PixelArithmetic.h"

#include <algorithm>
#include <bit>
#include <cairo.h>
#include <csetjmp>
#include <cstring>
#include <new>
#include <png.h>
#include <string>
#include <zlib.h>

namespace graphics {

/*
 * libpng reports errors by longjmp. The functions that call setjmp below hold nothing with a destructor
 * (plain pointers only), and libpng's callbacks reach them through C frames only, so a jump skips no
 * C++ cleanup. Everything owned lives in the callers.
 */

namespace {

// Shared with libpng's callbacks through its io and error pointers. data, size and position serve
// reading, output collects encoded bytes, and message keeps the error text that callers report.
struct PngIo {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    std::vector<std::uint8_t>* output = nullptr;
    char message[200] = "";
};

void pngError(png_structp png, png_const_charp message)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::strncpy(io->message, message ? message : "unknown error", sizeof io->message - 1);
    // Never returns: the jump lands at the setjmp of the function that called into libpng, which
    // then returns false.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // Written as a subtraction so that position + count cannot overflow; position never passes
    // size, so the difference does not wrap.
    if (io->size - io->position < count) {
        png_error(png, "data ends early");
    }
    std::memcpy(out, io->data + io->position, count);
    io->position += count;
}

void writeBytes(png_structp png, png_bytep bytes, png_size_t count)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    bool stored = true;
    // The flag lets png_error run after the catch handler has ended rather than jumping out from
    // inside it.
    try {
        io->output->insert(io->output->end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) {
        png_error(png, "out of memory for the encoded data");
    }
}

void flushBytes(png_structp) {}

bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, bool* interlaced)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // libpng itself refuses larger sides while reading the header.
    png_set_user_limits(png, maximumBitmapSide, maximumBitmapSide);
    // Reads the signature and the chunks before the image data, so the sizes and interlace type
    // are known before any pixel memory is taken.
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    *interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    return true;
}

// Every colour type and depth becomes 8-bit straight-alpha words in Cairo's byte order. Called after
// the caller's setjmp, since libpng may fail here.
void requestNativeRows(png_structp png, png_infop info)
{
    const int colorType = png_get_color_type(png, info);
    // Expands palettes, grey depths under 8 and transparency chunks to full 8-bit channels; 16-bit
    // samples are scaled down to 8.
    png_set_expand(png);
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // Cairo's ARGB32 word lies in memory as B, G, R, A on little-endian machines and A, R, G, B on
    // big-endian ones. The filler adds an alpha of 255 only where the file has no alpha.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
    }
}

bool readPixels(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    requestNativeRows(png, info);
    // With this, png_read_image runs every interlace pass, so each row pointer ends up holding its
    // finished row.
    png_set_interlace_handling(png);
    // Must follow the transform requests so that libpng's row layout reflects them.
    png_read_update_info(png, info);
    png_read_image(png, rows);
    // Reads the chunks after the image data, so a file that is cut short or corrupt there also
    // fails.
    png_read_end(png, nullptr);
    return true;
}

// Alpha 255 and 0 are exact shortcuts. Otherwise scaleByAlpha also scales the alpha byte, so that
// byte is masked off and a is put back. 0x80FF0000 (alpha 128, red 255) gives red 255 × 128 / 255
// = 128, so 0x80800000.
inline std::uint32_t premultiply(std::uint32_t p)
{
    const std::uint32_t a = p >> 24;
    if (a == 255) {
        return p;
    }
    if (a == 0) {
        return 0;
    }
    return (a << 24) | (scaleByAlpha(p, a) & 0x00ffffffu);
}

// Premultiplies in place; false when some pixel is not opaque.
bool premultiplyRow(std::uint32_t* row, int width)
{
    bool opaque = true;
    for (int x = 0; x < width; ++x) {
        // Alpha is read before premultiplying. Once a pixel fails, the test short-circuits, but
        // every pixel is still premultiplied.
        opaque = opaque && (row[x] >> 24) == 255;
        row[x] = premultiply(row[x]);
    }
    return opaque;
}

// Rows `region.y` to the region's last one of a non-interlaced PNG, their shown part handed to
// `reducer`; the rows below are never decoded.
bool reduceRows(png_structp png, png_infop info, std::uint32_t* row, const FillRegion* region,
                AreaReducer* reducer, bool* opaque)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    requestNativeRows(png, info);
    png_read_update_info(png, info);
    // A non-interlaced file is read from its first row, so rows above the region are decoded into
    // the buffer and dropped; decoding stops after the region's last row.
    for (int y = 0; y < region->y + region->height; ++y) {
        png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
        // premultiplyRow comes first in the &&, so it runs even after a non-opaque row. Only the
        // region's columns, from region.x on, are premultiplied, judged for opacity and handed to
        // the reducer.
        if (y >= region->y) {
            *opaque = premultiplyRow(row + region->x, region->width) && *opaque;
            reducer->addRow(row + region->x);
        }
    }
    return true;
}

// One stored row as straight-alpha bytes in the order libpng was told (BGRA on little-endian machines).
void unpremultiplyRow(const std::uint32_t* in, std::uint32_t* out, int width)
{
    for (int x = 0; x < width; ++x) {
        out[x] = unpremultiplied(in[x]);
    }
}

bool writePixels(png_structp png, png_infop info, const Bitmap& bitmap, bool opaque, png_bytep rowBuffer)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // An opaque bitmap is written as three-channel RGB, any other with alpha; both use 8 bits per
    // channel and no interlacing.
    png_set_IHDR(png, info, png_uint_32(bitmap.width()), png_uint_32(bitmap.height()), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Speed over size: saved screens are large and written while the user waits. Run-length matching
    // after the "sub" filter is several times faster than deflate's search and keeps flat screens small.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    // These are the same byte-order transforms as for reading. For an opaque bitmap, the filler
    // tells libpng to drop the fourth byte of each word.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        if (opaque) {
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        }
    } else {
        png_set_swap_alpha(png);
        if (opaque) {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    }
    for (int y = 0; y < bitmap.height(); ++y) {
        // With alpha 255 everywhere, premultiplied and straight colour agree, so rows go out
        // directly from the bitmap; otherwise each row is first unpremultiplied into rowBuffer.
        if (opaque) {
            png_write_row(png, reinterpret_cast<png_const_bytep>(bitmap.row(y)));
        } else {
            unpremultiplyRow(bitmap.row(y), reinterpret_cast<std::uint32_t*>(rowBuffer), bitmap.width());
            png_write_row(png, rowBuffer);
        }
    }
    png_write_end(png, nullptr);
    return true;
}

// libpng's read state for one decode, released however the decode ends.
struct Reader {
    // io serves as both the error and the read pointer, so pngError and readBytes reach the same
    // PngIo. If either libpng struct cannot be made, info stays null and start reports it.
    explicit Reader(std::span<const std::uint8_t> bytes) : io{bytes.data(), bytes.size()}
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, pngError, pngWarning);
        info = png ? png_create_info_struct(png) : nullptr;
        if (info) {
            png_set_read_fn(png, &io, readBytes);
            // Ancillary chunks are not kept; this also bounds the memory that a hostile chunk could ask for.
            png_set_chunk_malloc_max(png, 1 << 20);
        }
    }
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    PngIo io;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
};

struct Decoded {
    std::shared_ptr<Bitmap> bitmap;
    bool opaque = true;
};

foundation::Status start(Reader& reader, std::span<const std::uint8_t> bytes, const std::string& what)
{
    if (!looksLikePNG(bytes)) {
        return foundation::Error{what + " has no PNG signature"};
    }
    if (!reader.info) {
        return foundation::Error{"libpng could not start reading " + what};
    }
    if (!readHeader(reader.png, reader.info, &reader.width, &reader.height, &reader.interlaced)) {
        return foundation::Error{what + ": " + reader.io.message};
    }
    return foundation::succeeded();
}

foundation::Result<Decoded> readWhole(Reader& reader, const std::string& what)
{
    // The clamp keeps the conversion to int in range; Bitmap::create then refuses any size it does
    // not allow.
    auto bitmap =
        Bitmap::create(int(std::min<png_uint_32>(reader.width, 1u << 30)),
                       int(std::min<png_uint_32>(reader.height, 1u << 30)), Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return foundation::Error{what + " refused: " + bitmap.error().message};
    }
    Bitmap& pixels = **bitmap;
    // The row pointers point straight into the bitmap, so libpng decodes in place with no second
    // copy.
    std::vector<png_bytep> rows(std::size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y) {
        rows[std::size_t(y)] = reinterpret_cast<png_bytep>(pixels.row(y));
    }
    if (!readPixels(reader.png, reader.info, rows.data())) {
        return foundation::Error{what + ": " + reader.io.message};
    }
    Decoded decoded{std::move(*bitmap)};
    for (int y = 0; y < pixels.height(); ++y) {
        // premultiplyRow comes first, so every row is premultiplied even after opaque has become
        // false.
        decoded.opaque = premultiplyRow(pixels.row(y), pixels.width()) && decoded.opaque;
    }
    cairo_surface_mark_dirty(pixels.surface());
    return decoded;
}

} // namespace

bool looksLikePNG(std::span<const std::uint8_t> bytes)
{
    // png_sig_cmp compares the first 8 bytes with the PNG signature; shorter input is refused
    // before the call.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

foundation::Result<std::shared_ptr<const Image>> decodePNG(std::span<const std::uint8_t> bytes, double scale)
{
    const std::string what = "PNG data of " + std::to_string(bytes.size()) + " bytes";
    Reader reader(bytes);
    if (auto started = start(reader, bytes, what); !started) {
        return started.error();
    }
    auto decoded = readWhole(reader, what);
    if (!decoded) {
        return decoded.error();
    }
    return Image::withBitmap(std::move(decoded->bitmap), scale > 0 ? scale : 1, decoded->opaque);
}

foundation::Result<std::shared_ptr<const Image>> decodePNGForView(std::span<const std::uint8_t> bytes,
                                                                  PixelSize view, Fitting fitting)
{
    const std::string what = "PNG data of " + std::to_string(bytes.size()) + " bytes";
    Reader reader(bytes);
    if (auto started = start(reader, bytes, what); !started) {
        return started.error();
    }
    const PixelSize source{int(reader.width), int(reader.height)};
    const FillRegion region = FillRegion::of(source, view, fitting);
    const Size points{double(region.width), double(region.height)};
    // Interlaced files arrive in passes rather than finished rows, so they cannot stream through
    // the reducer. They, and the whole picture at full size, are decoded whole.
    if (reader.interlaced || (region.isWholeOf(source) && !region.isReduced())) {
        auto decoded = readWhole(reader, what);
        if (!decoded) {
            return decoded.error();
        }
        if (region.isWholeOf(source) && !region.isReduced()) {
            return Image::withBitmapOfSize(std::move(decoded->bitmap), points, decoded->opaque);
        }
        auto reduced = Bitmap::create(region.output.width, region.output.height, Bitmap::Fill::uninitialized);
        if (!reduced) {
            return foundation::Error{what + " refused: " + reduced.error().message};
        }
        // The whole picture is in memory here, so the shown region is reduced from it afterwards.
        reduceInto(*decoded->bitmap, region.x, region.y, {region.width, region.height}, **reduced);
        return Image::withBitmapOfSize(std::move(*reduced), points, decoded->opaque);
    }
    auto reduced = Bitmap::create(region.output.width, region.output.height, Bitmap::Fill::uninitialized);
    if (!reduced) {
        return foundation::Error{what + " refused: " + reduced.error().message};
    }
    AreaReducer reducer({region.width, region.height}, **reduced);
    // libpng writes whole rows, so the buffer has the source's full width even though only the
    // region's columns are kept.
    std::vector<std::uint32_t> row(std::size_t(source.width));
    bool opaque = true;
    if (!reduceRows(reader.png, reader.info, row.data(), &region, &reducer, &opaque)) {
        return foundation::Error{what + ": " + reader.io.message};
    }
    return Image::withBitmapOfSize(std::move(*reduced), points, opaque);
}

foundation::Result<std::vector<std::uint8_t>> encodePNG(const Image& image)
{
    if (!image.hasBitmap()) {
        return foundation::Error{"cannot encode an image without a bitmap as PNG"};
    }
    const Bitmap& bitmap = *image.bitmap();
    // Makes the bitmap's bytes current with any drawing Cairo still holds before they are read.
    cairo_surface_flush(bitmap.surface());
    std::vector<std::uint8_t> output;
    output.reserve(std::size_t(bitmap.stride()) * bitmap.height() / 4);
    std::vector<std::uint32_t> rowBuffer(std::size_t(bitmap.width()));
    PngIo io;
    io.output = &output;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return foundation::Error{"libpng could not start writing"};
    }
    png_set_write_fn(png, &io, writeBytes, flushBytes);
    // Either the image reports itself opaque or every pixel is checked; opaque output drops the
    // alpha channel.
    const bool opaque = image.isOpaque() || bitmap.isEveryPixelOpaque();
    const bool written =
        writePixels(png, info, bitmap, opaque, reinterpret_cast<png_bytep>(rowBuffer.data()));
    png_destroy_write_struct(&png, &info);
    if (!written) {
        return foundation::Error{"PNG encoding of " + std::to_string(bitmap.width()) + " x " +
                                 std::to_string(bitmap.height()) + " pixels failed: " + io.message};
    }
    return output;
}

} // namespace graphics
