#pragma once

#include "platform/foundation/Result.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/KeyPress.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class CommandKind { tap, swipe, type, pressReturn, key, wait, screenshot, expect, network };
enum class SwipeDirection { left, right };
enum class ExpectKind { console, banner, alert, text, noText, photo };

// One line of a headless script, read and checked before anything runs.
struct ScriptCommand {
    CommandKind kind = CommandKind::wait;
    int line = 0;
    std::string text; // identifier or title to tap, text to type, file, expected text
    std::optional<graphics::Point> point;
    SwipeDirection direction = SwipeDirection::left;
    double seconds = 0;
    ExpectKind expect = ExpectKind::console;
    std::optional<int> count; // `expect photos N`
    bool online = true;       // `network online` or `network offline`
    ui::KeyPress key;         // `key [MODIFIER+]NAME`
};

// The script language of docs/headless-scripts.md: one command per line, `#` starts a comment.
// Any line that does not read fails the whole script, naming the line.
foundation::Result<std::vector<ScriptCommand>> parseScript(std::string_view text);
// The line as written, for messages.
std::string describe(const ScriptCommand& command);

} // namespace shell
