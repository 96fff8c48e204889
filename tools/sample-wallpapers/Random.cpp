/*
 * Generates a seeded sequence by a fixed-step counter and a stateless coordinate hash, both passed
 * through the same 64-bit mixer and scaled to floats.
 */
#include "tools/sample-wallpapers/Random.h"

namespace samplewallpapers {

namespace {

// SplitMix64's finaliser: a strong, cheap mix of 64 bits.
std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

float toUnit(std::uint64_t bits)
{
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the largest
    // result is 1 − 2^-24 and 1 is never reached.
    return static_cast<float>(bits >> 40) / static_cast<float>(1ULL << 24);
}

} // namespace

std::uint64_t Random::next()
{
    state_ += 0x9e3779b97f4a7c15ULL;
    return mix(state_);
}

float Random::unit()
{
    return toUnit(next());
}

float Random::range(float low, float high)
{
    return low + (high - low) * unit();
}

int Random::integer(int low, int high)
{
    auto span = static_cast<std::uint64_t>(high - low) + 1;
    // For integer(0, 4) the span is 5, so next() % 5 yields 0 to 4.
    return low + static_cast<int>(next() % span);
}

float Random::hash(std::uint64_t seed, std::int64_t x, std::int64_t y)
{
    auto bits = mix(seed ^ mix(static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ULL +
                               static_cast<std::uint64_t>(y) * 0xc2b2ae3d27d4eb4fULL));
    return toUnit(bits);
}

} // namespace samplewallpapers
