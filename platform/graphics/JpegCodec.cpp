#include "platform/graphics/JpegCodec.h"

#include "platform/graphics/AreaReducer.h"

#include <algorithm>
#include <bit>
#include <cairo.h>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <turbojpeg.h>
#include <vector>
// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jerror.h>
#include <jpeglib.h>

namespace graphics {

/*
 * Decoding goes through libjpeg's scanline interface, so a picture shown on a screen never needs its
 * whole bitmap: libjpeg scales by eighths while it decodes, decodes only the columns kept
 * (jpeg_crop_scanline), skips the rows above them (jpeg_skip_scanlines), and each row it gives is
 * area-averaged at once into the result.
 *
 * libjpeg reports a failure through error_exit, which must not return: it jumps back to the setjmp of
 * the function below that called into the library. Those functions hold nothing with a destructor
 * (plain pointers only), and between them and the jump there are only libjpeg's C frames, so the jump
 * skips no C++ cleanup; everything owned lives in their callers. Warnings (data ending early, a corrupt
 * segment) jump too: a half-grey photo is not a decoded one.
 */

namespace {

// Cairo's ARGB32 words as bytes in memory, for the decoder and for the encoder.
constexpr J_COLOR_SPACE nativeColorSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr int nativePixelFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

// A progressive or multi-scan file keeps every coefficient of the picture while it decodes, two bytes a
// sample (384 MB at the bitmap limit in full colour); one that needs more is refused instead of being
// let to exhaust memory. Sequential files need a few rows whatever their size.
constexpr long decoderMemoryLimit = 512L * 1024 * 1024;

struct ErrorJump {
    jpeg_error_mgr manager; // first: libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failDecoding(j_common_ptr common)
{
    auto* errors = reinterpret_cast<ErrorJump*>(common->err);
    if (common->err->msg_code == JERR_NO_BACKING_STORE) {
        std::snprintf(errors->message, sizeof errors->message, "decoding it needs more than %ld MB",
                      decoderMemoryLimit >> 20);
    } else {
        common->err->format_message(common, errors->message);
    }
    std::longjmp(errors->jump, 1);
}

void handleMessage(j_common_ptr common, int level)
{
    // Below zero is a warning; trace messages are not wanted.
    if (level < 0) {
        failDecoding(common);
    }
}

// libjpeg's decompressor for one decode over bytes in memory, released however the decode ends.
struct Reader {
    explicit Reader(std::span<const std::uint8_t> bytes)
        : bytes(bytes), what("JPEG data of " + std::to_string(bytes.size()) + " bytes")
    {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = failDecoding;
        errors.manager.emit_message = handleMessage;
    }
    ~Reader() { jpeg_destroy_decompress(&info); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    foundation::Error failure() const { return foundation::Error{what + ": " + errors.message}; }

    std::span<const std::uint8_t> bytes;
    std::string what;
    jpeg_decompress_struct info{};
    ErrorJump errors{};
};

bool readHeader(jpeg_decompress_struct* info, ErrorJump* errors, const std::uint8_t* data, std::size_t size)
{
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = decoderMemoryLimit;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    return true;
}

// Starts decoding at `eighths` / 8 of the picture's size; the scaled size is then in output_width and
// output_height.
bool startScaled(jpeg_decompress_struct* info, ErrorJump* errors, int eighths)
{
    if (setjmp(errors->jump)) {
        return false;
    }
    info->scale_num = static_cast<unsigned>(eighths);
    info->scale_denom = 8;
    info->out_color_space = nativeColorSpace;
    jpeg_start_decompress(info);
    return true;
}

// The rows and columns of the scaled picture that a decode keeps, and where they go: straight into
// `target`'s rows, or through `reducer`. `row` holds one scaled row.
struct RowPlan {
    int top = 0;
    int rows = 0;
    int left = 0;
    // Columns decoded; none when all are.
    int cropLeft = 0;
    int cropWidth = 0;
    Bitmap* target = nullptr;
    AreaReducer* reducer = nullptr;
    std::uint32_t* row = nullptr;
};

bool readRows(jpeg_decompress_struct* info, ErrorJump* errors, const RowPlan* plan)
{
    if (setjmp(errors->jump)) {
        return false;
    }
    JDIMENSION firstColumn = 0;
    if (plan->cropWidth > 0) {
        JDIMENSION x = static_cast<JDIMENSION>(plan->cropLeft);
        JDIMENSION width = static_cast<JDIMENSION>(plan->cropWidth);
        // Moves x left to a block boundary.
        jpeg_crop_scanline(info, &x, &width);
        firstColumn = static_cast<JDIMENSION>(plan->left) - x;
    }
    if (plan->top > 0) {
        jpeg_skip_scanlines(info, static_cast<JDIMENSION>(plan->top));
    }
    JSAMPROW buffer = reinterpret_cast<JSAMPROW>(plan->row);
    for (int y = 0; y < plan->rows; ++y) {
        JSAMPROW row = plan->reducer ? buffer : reinterpret_cast<JSAMPROW>(plan->target->row(y));
        jpeg_read_scanlines(info, &row, 1);
        if (plan->reducer) {
            plan->reducer->addRow(plan->row + firstColumn);
        }
    }
    // The rows below are still read through (skipping decodes their data without making pixels, and
    // the last one is made), so that a file cut short or corrupt there fails as it would whole.
    const JDIMENSION remaining = info->output_height - info->output_scanline;
    if (remaining > 1) {
        jpeg_skip_scanlines(info, remaining - 1);
    }
    if (remaining > 0) {
        jpeg_read_scanlines(info, &buffer, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

// A started decode: the header read, the picture's size checked to be something libjpeg can decode.
foundation::Status start(Reader& reader)
{
    if (!looksLikeJPEG(reader.bytes)) {
        return foundation::Error{reader.what + " has no JPEG signature"};
    }
    if (!readHeader(&reader.info, &reader.errors, reader.bytes.data(), reader.bytes.size())) {
        return reader.failure();
    }
    return foundation::succeeded();
}

// The smallest eighth of a `part` that still has at least `output` pixels.
int eighthsCovering(PixelSize part, PixelSize output)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (std::int64_t(part.width) * eighths >= std::int64_t(output.width) * 8 &&
            std::int64_t(part.height) * eighths >= std::int64_t(output.height) * 8) {
            return eighths;
        }
    }
    return 8;
}

foundation::Status decodeInto(Reader& reader, RowPlan& plan, int scaledWidth)
{
    std::vector<std::uint32_t> row(static_cast<std::size_t>(scaledWidth));
    plan.row = row.data();
    if (!readRows(&reader.info, &reader.errors, &plan)) {
        return reader.failure();
    }
    return foundation::succeeded();
}

} // namespace

bool looksLikeJPEG(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

foundation::Result<std::shared_ptr<const Image>> decodeJPEG(std::span<const std::uint8_t> bytes, double scale)
{
    Reader reader(bytes);
    if (auto started = start(reader); !started) {
        return started.error();
    }
    const int width = int(reader.info.image_width);
    const int height = int(reader.info.image_height);
    if (auto checked = Bitmap::checkSize(width, height); !checked) {
        return foundation::Error{reader.what + " refused: " + checked.error().message};
    }
    if (!startScaled(&reader.info, &reader.errors, 8)) {
        return reader.failure();
    }
    auto bitmap = Bitmap::create(width, height, Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return foundation::Error{reader.what + " refused: " + bitmap.error().message};
    }
    RowPlan plan;
    plan.rows = height;
    plan.target = bitmap->get();
    if (auto decoded = decodeInto(reader, plan, width); !decoded) {
        return decoded.error();
    }
    cairo_surface_mark_dirty((*bitmap)->surface());
    return Image::withBitmap(std::move(*bitmap), scale > 0 ? scale : 1, true);
}

foundation::Result<std::shared_ptr<const Image>> decodeJPEGForView(std::span<const std::uint8_t> bytes,
                                                                   PixelSize view, Fitting fitting)
{
    Reader reader(bytes);
    if (auto started = start(reader); !started) {
        return started.error();
    }
    const PixelSize source{int(reader.info.image_width), int(reader.info.image_height)};
    const FillRegion region = FillRegion::of(source, view, fitting);
    if (!startScaled(&reader.info, &reader.errors,
                     eighthsCovering({region.width, region.height}, region.output))) {
        return reader.failure();
    }
    const PixelSize scaled{int(reader.info.output_width), int(reader.info.output_height)};
    // The part shown, in the scaled picture's pixels.
    const double sx = double(scaled.width) / source.width;
    const double sy = double(scaled.height) / source.height;
    const int left = int(std::lround(region.x * sx));
    const int top = int(std::lround(region.y * sy));
    const PixelSize part{
        std::clamp(int(std::lround((region.x + region.width) * sx)) - left, 1, scaled.width - left),
        std::clamp(int(std::lround((region.y + region.height) * sy)) - top, 1, scaled.height - top)};
    const PixelSize output{std::min(region.output.width, part.width),
                           std::min(region.output.height, part.height)};
    const Size points{double(region.width), double(region.height)};

    auto bitmap = Bitmap::create(output.width, output.height, Bitmap::Fill::uninitialized);
    if (!bitmap) {
        return foundation::Error{reader.what + " refused: " + bitmap.error().message};
    }
    RowPlan plan;
    plan.top = top;
    plan.rows = part.height;
    plan.left = left;
    std::optional<AreaReducer> reducer;
    if (left == 0 && top == 0 && part == scaled && output == part) {
        plan.target = bitmap->get();
    } else {
        reducer.emplace(part, **bitmap);
        plan.reducer = &*reducer;
        // A column more on each side than the part: the edge columns of a crop may be made as if they
        // were the picture's edges (smooth chroma upsampling has no neighbour there).
        const int cropLeft = std::max(0, left - 1);
        const int cropRight = std::min(scaled.width, left + part.width + 1);
        if (cropLeft > 0 || cropRight < scaled.width) {
            plan.cropLeft = cropLeft;
            plan.cropWidth = cropRight - cropLeft;
        }
    }
    if (auto decoded = decodeInto(reader, plan, scaled.width); !decoded) {
        return decoded.error();
    }
    cairo_surface_mark_dirty((*bitmap)->surface());
    return Image::withBitmapOfSize(std::move(*bitmap), points, true);
}

foundation::Result<std::vector<std::uint8_t>> encodeJPEG(const Image& image, double quality)
{
    if (!image.hasBitmap()) {
        return foundation::Error{"cannot encode an image without a bitmap as JPEG"};
    }
    const Bitmap& bitmap = *image.bitmap();
    cairo_surface_flush(bitmap.surface());
    Handle handle(tjInitCompress());
    if (!handle) {
        return foundation::Error{"libjpeg-turbo could not start encoding"};
    }
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const int level = std::clamp(int(std::lround(quality * 100)), 1, 100);
    // Premultiplied colour is the colour over black, which is what an opaque format keeps.
    if (tjCompress2(handle.get(), bitmap.data(), bitmap.width(), bitmap.stride(), bitmap.height(),
                    nativePixelFormat, &encoded, &size, TJSAMP_420, level, 0) != 0) {
        tjFree(encoded);
        return foundation::Error{"JPEG encoding of " + std::to_string(bitmap.width()) + " x " +
                                 std::to_string(bitmap.height()) +
                                 " pixels failed: " + tjGetErrorStr2(handle.get())};
    }
    std::vector<std::uint8_t> output(encoded, encoded + size);
    tjFree(encoded);
    return output;
}

} // namespace graphics
