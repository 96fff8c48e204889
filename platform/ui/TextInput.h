#pragma once

#include <string>

namespace ui {

// What a view that takes typed text offers the window's keyboard input while it is first responder.
class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void pressReturn() = 0;
};

} // namespace ui
