#pragma once

#include "platform/ui/KeyPress.h"

#include <optional>
#include <string>

namespace ui {

// What a view that takes typed text offers the window's keyboard input while it is first responder.
class TextInput {
public:
    virtual ~TextInput() = default;
    // Typed (or committed by an input method) text, replacing the selection.
    virtual void insertText(const std::string& text) = 0;
    // What an input method is composing, shown at the caret until it is typed or given up (empty).
    virtual void setMarkedText(const std::string& text) = 0;
    // Return, Backspace, Delete, the arrows, Home and End, Ctrl+A.
    virtual void pressKey(KeyPress press) = 0;
    // The selected text, if any; `cut` removes it as well.
    virtual std::optional<std::string> copy() = 0;
    virtual std::optional<std::string> cut() = 0;
};

} // namespace ui
