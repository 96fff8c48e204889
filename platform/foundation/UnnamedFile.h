#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace foundation {

// Bytes kept on storage rather than in memory: a file without a name in the temporary folder, so that
// nothing is left behind however the process ends, and closing it (when this object goes) frees it.
// Reads may come from any thread.
class UnnamedFile {
public:
    static Result<UnnamedFile> create(std::span<const std::uint8_t> bytes);

    UnnamedFile(UnnamedFile&& other) noexcept;
    UnnamedFile& operator=(UnnamedFile&& other) noexcept;
    ~UnnamedFile();

    std::size_t size() const { return size_; }
    Result<std::vector<std::uint8_t>> read() const;

private:
    UnnamedFile(int descriptor, std::size_t size) : descriptor_(descriptor), size_(size) {}

    int descriptor_ = -1;
    std::size_t size_ = 0;
};

} // namespace foundation
