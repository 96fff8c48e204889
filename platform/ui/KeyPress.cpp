/*
 * Translates between key-press names such as "ctrl+shift+v" and KeyPress values, with one name
 * table used in both directions so a written name reads back to the same press. Parsing peels off
 * '+'-separated modifiers first, then matches the rest against the table.
 */
#include "platform/ui/KeyPress.h"

#include <array>
#include <utility>

namespace ui {

namespace {

// Note the names differ from the enum for deleteForward ("delete") and enter ("return").
constexpr std::array<std::pair<Key, std::string_view>, 13> keyNames{{
    {Key::left, "left"},
    {Key::right, "right"},
    {Key::up, "up"},
    {Key::down, "down"},
    {Key::home, "home"},
    {Key::end, "end"},
    {Key::backspace, "backspace"},
    {Key::deleteForward, "delete"},
    {Key::enter, "return"},
    {Key::a, "a"},
    {Key::c, "c"},
    {Key::v, "v"},
    {Key::x, "x"},
}};

} // namespace

std::optional<KeyPress> keyPressNamed(std::string_view name)
{
    KeyPress press;
    for (auto plus = name.find('+'); plus != std::string_view::npos; plus = name.find('+')) {
        const auto modifier = name.substr(0, plus);
        // Each modifier may appear once: "shift+shift+a", an unknown modifier or an empty part
        // such as "+a" all fail.
        if (modifier == "shift" && !press.shift) {
            press.shift = true;
        } else if (modifier == "ctrl" && !press.control) {
            press.control = true;
        } else {
            return std::nullopt;
        }
        name.remove_prefix(plus + 1);
    }
    // The rest must match a key name exactly, so "shift+" leaves an empty name and fails.
    for (const auto& [key, keyName] : keyNames) {
        if (keyName == name) {
            press.key = key;
            return press;
        }
    }
    return std::nullopt;
}

std::string nameOf(KeyPress press)
{
    std::string name;
    // Control before shift, so a press with both writes "ctrl+shift+v".
    if (press.control) {
        name += "ctrl+";
    }
    if (press.shift) {
        name += "shift+";
    }
    for (const auto& [key, keyName] : keyNames) {
        if (key == press.key) {
            name += keyName;
        }
    }
    return name;
}

} // namespace ui
