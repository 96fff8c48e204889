#pragma once

#include <cstdint>

namespace samplewallpapers {

// A small generator whose sequence is fixed by its seed on every platform, unlike the standard
// library's distributions, so the sample images come out byte for byte the same on every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    // Uniform in [0, 1).
    float unit();
    // Uniform in [low, high).
    float range(float low, float high);
    // Uniform in [low, high], both included.
    int integer(int low, int high);

    // A value in [0, 1) fixed by the three inputs alone, for per-pixel noise that does not depend on
    // the order in which pixels are visited.
    static float hash(std::uint64_t seed, std::int64_t x, std::int64_t y);

private:
    std::uint64_t state_;
};

} // namespace samplewallpapers
