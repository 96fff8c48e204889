#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace graphics {

// Byte offsets in a UTF-8 text, each list in order.
struct TextBoundaries {
    // Where a caret may stand: 0, the start of every user-perceived character (a letter with its
    // combining marks, an emoji sequence) and the text's size.
    std::vector<std::size_t> characters;
    // Where words start and end, by the language's rules.
    std::vector<std::size_t> wordStarts;
    std::vector<std::size_t> wordEnds;
};

// Invalid UTF-8 falls back to code-point starts, every stray byte counting as one character, and no words.
TextBoundaries textBoundaries(std::string_view text);

} // namespace graphics
