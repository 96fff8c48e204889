#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace graphics {

namespace {

const cairo_user_data_key_t pixelMemoryKey{};

/*
 * Pixel buffers of 4 MB or more (a third of a phone's screen and up: pages, canvases, the frame) are
 * mapped from the kernel and unmapped when freed. Taken from malloc they would not be given back:
 * glibc raises its mapping threshold after the first large free and then serves buffers of that size
 * from per-thread arenas, which keep what is freed in them, so a gallery that decodes pages on some
 * threads and lets them go on others held several screens more than its pages. Smaller ones, many and
 * short-lived (text, the frames of a cross-dissolve), stay with malloc, which serves them faster.
 *
 * The last few mappings let go are kept for the next buffers of their sizes: pages shown one after
 * another and a canvas drawn again take buffers of the same sizes again and again, and a fresh mapping
 * costs a page fault and a cleared page for every 4 kB (a third of the time a screen-sized JPEG takes
 * to decode). A few, and no more bytes than four tablet screens, bound what lies idle; a buffer larger
 * than that (a picture decoded whole) goes back at once.
 */
constexpr std::size_t mappedPixelBytes = std::size_t(4) << 20;
constexpr std::size_t spareMappings = 4;
constexpr std::size_t spareBytes = std::size_t(96) << 20;

struct PixelMemory {
    std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    bool mapped = false;
};

class SpareMappings {
public:
    // A kept mapping of `bytes`, the latest kept first; null when none has that size.
    PixelMemory* take(std::size_t bytes)
    {
        std::lock_guard lock(mutex_);
        const auto found =
            std::find_if(kept_.rbegin(), kept_.rend(), [bytes](PixelMemory* m) { return m->bytes == bytes; });
        if (found == kept_.rend()) {
            return nullptr;
        }
        PixelMemory* memory = *found;
        kept_.erase(std::next(found).base());
        keptBytes_ -= memory->bytes;
        return memory;
    }
    // Keeps `memory`; returns the mappings that no longer fit, the oldest first.
    std::vector<PixelMemory*> keep(PixelMemory* memory)
    {
        std::lock_guard lock(mutex_);
        if (memory->bytes > spareBytes) {
            return {memory};
        }
        kept_.push_back(memory);
        keptBytes_ += memory->bytes;
        std::vector<PixelMemory*> released;
        while (kept_.size() > spareMappings || keptBytes_ > spareBytes) {
            released.push_back(kept_.front());
            keptBytes_ -= kept_.front()->bytes;
            kept_.erase(kept_.begin());
        }
        return released;
    }

private:
    std::mutex mutex_;
    std::vector<PixelMemory*> kept_;
    std::size_t keptBytes_ = 0;
};

SpareMappings& spares()
{
    // Never destroyed: bitmaps may still be let go while the process exits.
    static auto* kept = new SpareMappings;
    return *kept;
}

void unmap(PixelMemory* memory)
{
    ::munmap(memory->data, memory->bytes);
    delete memory;
}

void releasePixels(void* pointer)
{
    auto* memory = static_cast<PixelMemory*>(pointer);
    if (memory->mapped) {
        for (PixelMemory* released : spares().keep(memory)) {
            unmap(released);
        }
    } else {
        std::free(memory->data);
        delete memory;
    }
}

// Null when out of memory; the pixels are cleared only when asked.
PixelMemory* allocatePixels(std::size_t bytes, bool cleared)
{
    if (bytes >= mappedPixelBytes) {
        if (PixelMemory* spare = spares().take(bytes)) {
            if (cleared) {
                std::memset(spare->data, 0, bytes);
            }
            return spare;
        }
    }
    auto* memory = new (std::nothrow) PixelMemory{nullptr, bytes, bytes >= mappedPixelBytes};
    if (!memory) {
        return nullptr;
    }
    if (memory->mapped) {
        // A new mapping reads as zeros.
        void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        memory->data = mapped == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(mapped);
    } else {
        memory->data = static_cast<std::uint8_t*>(cleared ? std::calloc(bytes, 1) : std::malloc(bytes));
    }
    if (!memory->data) {
        delete memory;
        return nullptr;
    }
    return memory;
}

// The pixels belong to the surface, so a Cairo pattern that outlives the bitmap still reads valid memory.
cairo_surface_t* surfaceOwning(PixelMemory* memory, int width, int height, int stride)
{
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(memory->data, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &pixelMemoryKey, memory, releasePixels) !=
            CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        releasePixels(memory);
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
    PixelMemory* memory = allocatePixels(bytes, fill == Fill::clear);
    if (!memory) {
        return foundation::Error{"out of memory for a bitmap of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels"};
    }
    std::uint8_t* data = memory->data;
    if (fill == Fill::opaqueBlack) {
        auto* words = reinterpret_cast<std::uint32_t*>(data);
        std::fill(words, words + bytes / 4, 0xff000000u);
    }
    cairo_surface_t* surface = surfaceOwning(memory, width, height, stride);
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

bool Bitmap::isEveryPixelOpaque() const
{
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* pixels = row(y);
        if (!std::all_of(pixels, pixels + width_, [](std::uint32_t p) { return (p >> 24) == 0xff; })) {
            return false;
        }
    }
    return true;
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
    return std::make_shared<Bitmap>(Private{}, width_, height_, stride_, data_,
                                    cairo_surface_reference(surface_));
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
