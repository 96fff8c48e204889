/*
 * Reads and writes text on SDL's clipboard, copying SDL's buffer into a std::string.
 */
#include "platform/shell/SdlClipboard.h"

#include <SDL.h>

namespace shell {

bool SdlClipboard::setText(const std::string& text)
{
    // SDL reports success as 0.
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::optional<std::string> SdlClipboard::text() const
{
    if (!SDL_HasClipboardText()) {
        return std::nullopt;
    }
    char* text = SDL_GetClipboardText();
    if (!text) {
        return std::nullopt;
    }
    std::string copied(text);
    // SDL's clipboard buffer is freed with SDL_free only after its text is copied.
    SDL_free(text);
    return copied;
}

} // namespace shell
