/*
 * Turns the library's parsed ranges into the one part of the file to send. Anything but a single
 * well-formed range falls back to the whole file. A "-N" range takes the last N bytes, and a start
 * at or past the end is unsatisfiable.
 */
#include "tools/dev-backend/FileRange.h"

#include <algorithm>

namespace devbackend {

FileRange FileRange::choose(const httplib::Ranges& asked, std::size_t fileSize)
{
    FileRange whole{Kind::whole, 0, fileSize};
    if (asked.size() != 1) {
        return whole;
    }
    auto [first, last] = asked.front();
    if ((first < 0 && last < 0) || (first >= 0 && last >= 0 && first > last)) {
        return whole;
    }
    FileRange unsatisfiable{Kind::unsatisfiable, 0, 0};
    if (first < 0) {
        // "-N": the last N bytes.
        auto length = std::min(static_cast<std::size_t>(last), fileSize);
        return length == 0 ? unsatisfiable : FileRange{Kind::part, fileSize - length, length};
    }
    auto offset = static_cast<std::size_t>(first);
    if (offset >= fileSize) {
        return unsatisfiable;
    }
    // The end bound is inclusive and clamped to the file: "0-99" on a 50-byte file gives end 50
    // and length 50.
    auto end = last < 0 ? fileSize : std::min(static_cast<std::size_t>(last) + 1, fileSize);
    return {Kind::part, offset, end - offset};
}

} // namespace devbackend
