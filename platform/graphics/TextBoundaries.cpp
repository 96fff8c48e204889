/*
 * Finds caret stops and word edges as byte offsets. Valid UTF-8 goes to Pango's logical
 * attributes, which come one per character; a pointer is walked forward in step with them to turn
 * each character index into a byte offset. Invalid text gets only code-point starts, read from
 * lead bytes.
 */
#include "platform/graphics/TextBoundaries.h"

#include <algorithm>
#include <pango/pango.h>

namespace graphics {

namespace {

bool continuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many bytes a sequence with this lead byte claims.
std::size_t sequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    // ASCII and stray continuation bytes claim one byte.
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

std::vector<std::size_t> codePointStarts(std::string_view text)
{
    std::vector<std::size_t> stops;
    std::size_t i = 0;
    while (i < text.size()) {
        stops.push_back(i);
        // The claim is capped at the text's end, and only continuation bytes are taken, so a
        // sequence cut short ends early. Example: bytes E2 41 give starts 0 and 1, then the end,
        // 2.
        const std::size_t end = std::min(text.size(), i + sequenceLength(text[i]));
        ++i;
        while (i < end && continuationByte(text[i])) {
            ++i;
        }
    }
    stops.push_back(text.size());
    return stops;
}

} // namespace

TextBoundaries textBoundaries(std::string_view text)
{
    if (text.empty()) {
        return {{0}, {}, {}};
    }
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return {codePointStarts(text), {}, {}};
    }
    const glong characters = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
    // Pango writes one attribute per character plus one for the position after the last.
    std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(),
                        attributes.data(), static_cast<int>(attributes.size()));
    TextBoundaries boundaries;
    const char* at = text.data();
    for (glong i = 0; i <= characters; ++i) {
        const auto& attribute = attributes[static_cast<std::size_t>(i)];
        const auto offset = static_cast<std::size_t>(at - text.data());
        // 0 and the size are always kept, whatever Pango marks there.
        if (attribute.is_cursor_position || i == 0 || i == characters) {
            boundaries.characters.push_back(offset);
        }
        if (attribute.is_word_start) {
            boundaries.wordStarts.push_back(offset);
        }
        if (attribute.is_word_end) {
            boundaries.wordEnds.push_back(offset);
        }
        // `at` is not stepped past the end after the last character.
        if (i < characters) {
            at = g_utf8_next_char(at);
        }
    }
    return boundaries;
}

} // namespace graphics
