#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The keys that edit text; letters only where a shortcut uses them.
enum class Key { left, right, up, down, home, end, backspace, deleteForward, enter, a, c, v, x };

struct KeyPress {
    Key key = Key::enter;
    bool shift = false;
    bool control = false;
    bool operator==(const KeyPress&) const = default;
};

// "shift+home", "ctrl+v", "left": modifiers joined by '+' before the key's name, in any order; none
// when a part is not a known name.
std::optional<KeyPress> keyPressNamed(std::string_view name);
// The name `keyPressNamed` reads back, modifiers first.
std::string nameOf(KeyPress press);

} // namespace ui
