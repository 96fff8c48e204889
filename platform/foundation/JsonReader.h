#pragma once

#include "platform/foundation/Result.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace foundation {

/*
 * JSON text that may be hostile (a server's answer, a file someone edited) read within bounds, so that
 * what it costs stays in proportion to what the caller expects rather than to what the text can make.
 *
 * 1. Arrays and objects nested deeper than `maxDepth` are refused as soon as the parser reaches them.
 * 2. More than `maxValues` values in all (every array, object, text, number, Boolean and null) are
 *    refused: a tree costs tens of bytes per value, so this bounds the memory of any text.
 * 3. An integer written without fraction or exponent that does not fit 64 bits is refused rather than
 *    read as an approximate number (one too large for a double is refused by the parser itself).
 * Anything else that is not JSON is refused too; the error says what and at which byte.
 */
class JsonReader {
public:
    struct Limits {
        int maxDepth = 64;
        std::size_t maxValues = std::size_t{1} << 20;
    };

    static Result<nlohmann::json> parse(std::string_view text, Limits limits);
    static Result<nlohmann::json> parse(std::string_view text) { return parse(text, Limits{}); }
};

} // namespace foundation
