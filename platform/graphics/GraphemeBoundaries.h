#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace graphics {

// Byte offsets where a caret may stand in a UTF-8 text, in order: 0, the start of every user-perceived
// character (a letter with its combining marks, an emoji sequence) and the text's size. Invalid UTF-8
// falls back to code-point starts, every stray byte counting as one character.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);

} // namespace graphics
