#include "platform/graphics/Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace graphics {

namespace {

const cairo_user_data_key_t pixelMemoryKey{};

// The pixels belong to the surface, so a Cairo pattern that outlives the bitmap still reads valid memory.
cairo_surface_t* surfaceOwning(std::uint8_t* data, int width, int height, int stride)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &pixelMemoryKey, data, std::free) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::free(data);
        return nullptr;
    }
    return surface;
}

} // namespace

foundation::Status Bitmap::checkSize(int width, int height)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        return foundation::Status::failure("bitmap of " + size + " pixels has no area");
    }
    if (width > maximumBitmapSide || height > maximumBitmapSide) {
        return foundation::Status::failure("bitmap of " + size + " pixels has a side above " +
                                           std::to_string(maximumBitmapSide));
    }
    if (std::int64_t(width) * height > maximumBitmapPixels) {
        return foundation::Status::failure("bitmap of " + size + " pixels is above the limit of " +
                                           std::to_string(maximumBitmapPixels) + " pixels");
    }
    return foundation::succeeded();
}

foundation::Result<std::shared_ptr<Bitmap>> Bitmap::create(int width, int height, Fill fill)
{
    if (auto checked = checkSize(width, height); !checked) {
        return checked.error();
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const std::size_t bytes = std::size_t(stride) * height;
    auto* data = static_cast<std::uint8_t*>(fill == Fill::clear ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (!data) {
        return foundation::Error{"out of memory for a bitmap of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels"};
    }
    if (fill == Fill::opaqueBlack) {
        auto* words = reinterpret_cast<std::uint32_t*>(data);
        std::fill(words, words + bytes / 4, 0xff000000u);
    }
    cairo_surface_t* surface = surfaceOwning(data, width, height, stride);
    if (!surface) {
        return foundation::Error{"Cairo could not wrap a bitmap of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels"};
    }
    return std::make_shared<Bitmap>(Private{}, width, height, stride, data, surface);
}

foundation::Result<std::shared_ptr<Bitmap>> Bitmap::wrap(std::uint8_t* pixels, int width, int height,
                                                         int stride)
{
    if (auto checked = checkSize(width, height); !checked) {
        return checked.error();
    }
    if (!pixels || stride < width * 4 || stride % 4 != 0) {
        return foundation::Error{"cannot wrap " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels with rows of " + std::to_string(stride) + " bytes"};
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return foundation::Error{"Cairo could not wrap " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels with rows of " + std::to_string(stride) +
                                 " bytes"};
    }
    return std::make_shared<Bitmap>(Private{}, width, height, stride, pixels, surface);
}

Bitmap::Bitmap(Private, int width, int height, int stride, std::uint8_t* data, cairo_surface_t* surface)
    : width_(width), height_(height), stride_(stride), data_(data), surface_(surface)
{
}

Bitmap::~Bitmap()
{
    cairo_surface_destroy(surface_);
}

std::shared_ptr<Bitmap> Bitmap::copy() const
{
    auto result = create(width_, height_, Fill::uninitialized);
    if (!result) {
        return nullptr;
    }
    cairo_surface_flush(surface_);
    std::memcpy((*result)->data_, data_, std::size_t(stride_) * height_);
    cairo_surface_mark_dirty((*result)->surface_);
    return *result;
}

std::shared_ptr<Bitmap> Bitmap::sharingStorage() const
{
    return std::make_shared<Bitmap>(Private{}, width_, height_, stride_, data_, cairo_surface_reference(surface_));
}

void Bitmap::swapStorage(Bitmap& other)
{
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(stride_, other.stride_);
    std::swap(data_, other.data_);
    std::swap(surface_, other.surface_);
}

} // namespace graphics
