/*
 * Turns script text into checked ScriptCommand values, and commands back into readable lines.
 * parseScript cuts the text at newlines, trims each line, skips blank lines and lines starting
 * with '#', and passes the rest to parseLine with its 1-based line number. parseLine splits off
 * the verb with splitWord and reads the arguments with argument, number and count, whose bounds
 * reject values out of range. The first line that fails ends parsing, and its message starts with
 * "line N: ". describe rebuilds a command's line from its fields for messages.
 */
#include "platform/shell/HeadlessScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace shell {

namespace {

// Carriage returns count as blanks, so scripts with CRLF line ends read the same; an all-blank
// view gives an empty view.
std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The rest of a line, without one pair of surrounding double quotes.
std::string argument(std::string_view text)
{
    text = trim(text);
    // Quotes are removed only when they stand at both ends: `"a b"` gives a b, while `"x` stays as
    // written; quotes inside are kept.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    return std::string(text);
}

// Bounds of the numbers a script may hold; anything beyond them is a typo, never a test.
constexpr double maxWaitSeconds = 3600;
constexpr double maxTapCoordinate = 10000;
constexpr int maxPhotoCount = 1000000;

// Default stream formatting, so the bounds print as "3600" and "10000" in messages.
std::string format(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Whether `text` is written as a decimal number, however large or small.
bool looksNumeric(std::string_view text)
{
    // An out-of-range result still counts as numeric, so `tap 1e999 5` fails with the coordinate
    // message instead of being read as a title to tap.
    double value = 0;
    const auto* end = text.data() + text.size();
    auto [pointer, error] = std::from_chars(text.data(), end, value);
    return pointer == end && !text.empty() &&
           (error == std::errc() || error == std::errc::result_out_of_range);
}

// A finite number from `low` to `high`; nothing for any other text.
std::optional<double> number(std::string_view text, double low, double high)
{
    double value = 0;
    const auto* end = text.data() + text.size();
    auto [pointer, error] = std::from_chars(text.data(), end, value);
    // from_chars reads "inf" and "nan", so the isfinite test is what rejects them; leading '+' or
    // blanks are not parsed and fail. Example: "0.5" with bounds 0 and 3600 gives 0.5, while "-1"
    // gives nothing.
    if (error != std::errc() || pointer != end || !std::isfinite(value) || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Digits only, from 0 to `high`.
std::optional<int> count(std::string_view text, int high)
{
    int value = 0;
    const auto* end = text.data() + text.size();
    auto [pointer, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading '-' for int, so the front check rejects "-0" and any negative
    // count; "12" with high 1000000 gives 12.
    if (text.empty() || text.front() == '-' || error != std::errc() || pointer != end || value > high) {
        return std::nullopt;
    }
    return value;
}

// The first word up to a space or tab, then the trimmed remainder: "tap  10 20" gives "tap" and
// "10 20"; a single word gives an empty rest.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text)
{
    text = trim(text);
    const auto blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, blank), trim(text.substr(blank + 1))};
}

foundation::Result<ScriptCommand> parseLine(std::string_view line, int number_)
{
    using R = foundation::Result<ScriptCommand>;
    auto fail = [&](const std::string& why) {
        return R::failure("line " + std::to_string(number_) + ": " + why);
    };
    ScriptCommand command;
    command.line = number_;
    const auto [verb, rest] = splitWord(line);

    if (verb == "tap") {
        command.kind = CommandKind::tap;
        const auto [first, second] = splitWord(rest);
        // Only two numeric words make a point; otherwise the whole rest is an identifier or title,
        // so `tap 10` or `tap Save 2` taps text.
        if (looksNumeric(first) && looksNumeric(second)) {
            const auto x = number(first, -maxTapCoordinate, maxTapCoordinate);
            const auto y = number(second, -maxTapCoordinate, maxTapCoordinate);
            if (!x || !y) {
                return fail("tap needs a point with coordinates from " + format(-maxTapCoordinate) + " to " +
                            format(maxTapCoordinate) + ", not \"" + std::string(rest) + "\"");
            }
            command.point = graphics::Point{*x, *y};
        } else if (!rest.empty()) {
            command.text = argument(rest);
        }
        // Also reached by `tap ""`, where argument strips the quotes to nothing.
        if (!command.point && command.text.empty()) {
            return fail("tap needs an identifier, a title or a point \"x y\"");
        }
    } else if (verb == "swipe") {
        command.kind = CommandKind::swipe;
        // Compared exactly and case-sensitively; splitWord already trimmed the rest.
        if (rest == "left") {
            command.direction = SwipeDirection::left;
        } else if (rest == "right") {
            command.direction = SwipeDirection::right;
        } else {
            return fail("swipe goes left or right, not \"" + std::string(rest) + "\"");
        }
    } else if (verb == "type") {
        command.kind = CommandKind::type;
        command.text = argument(rest);
        if (command.text.empty()) {
            return fail("type needs text");
        }
    } else if (verb == "return") {
        command.kind = CommandKind::pressReturn;
        if (!rest.empty()) {
            return fail("return takes nothing");
        }
    } else if (verb == "key") {
        command.kind = CommandKind::key;
        const auto key = ui::keyPressNamed(rest);
        if (!key) {
            return fail("key needs a key such as left, shift+home or ctrl+v, not \"" + std::string(rest) +
                        "\"");
        }
        command.key = *key;
    } else if (verb == "wait") {
        command.kind = CommandKind::wait;
        // Zero is accepted, so `wait 0` is a valid command.
        const auto seconds = number(rest, 0, maxWaitSeconds);
        if (!seconds) {
            return fail("wait needs seconds from 0 to " + format(maxWaitSeconds) + ", not \"" +
                        std::string(rest) + "\"");
        }
        command.seconds = *seconds;
    } else if (verb == "screenshot") {
        command.kind = CommandKind::screenshot;
        command.text = argument(rest);
        if (command.text.empty()) {
            return fail("screenshot needs a file");
        }
    } else if (verb == "network") {
        command.kind = CommandKind::network;
        if (rest != "online" && rest != "offline") {
            return fail("network is online or offline, not \"" + std::string(rest) + "\"");
        }
        command.online = rest == "online";
    } else if (verb == "expect") {
        command.kind = CommandKind::expect;
        auto [what, value] = splitWord(rest);
        // "expect no text X" becomes the kind "no text" with value X; any other word after "no"
        // fails.
        if (what == "no") {
            const auto [negated, text] = splitWord(value);
            if (negated != "text") {
                return fail("expect no takes text, not \"" + std::string(negated) + "\"");
            }
            what = "no text";
            value = text;
        }
        // Read before the kind is known; the photo kinds check the raw value instead and never use
        // this text.
        command.text = argument(value);
        if (what == "console") {
            command.expect = ExpectKind::console;
        } else if (what == "banner") {
            command.expect = ExpectKind::banner;
        } else if (what == "alert") {
            command.expect = ExpectKind::alert;
        } else if (what == "text") {
            command.expect = ExpectKind::text;
        } else if (what == "no text") {
            command.expect = ExpectKind::noText;
        } else if (what == "photo" || what == "photos") {
            command.expect = ExpectKind::photo;
            if (what == "photos") {
                // The raw value is counted, not the unquoted argument, so `expect photos "3"`
                // fails.
                command.count = count(value, maxPhotoCount);
                if (!command.count) {
                    return fail("expect photos needs a count from 0 to " + std::to_string(maxPhotoCount) +
                                ", not \"" + std::string(value) + "\"");
                }
            } else if (!value.empty()) {
                return fail("expect photo takes nothing; use expect photos N for a count");
            }
            // Returns early because photo commands carry no text and must skip the text check
            // below.
            return command;
        } else {
            return fail("expect console, banner, alert, text, no text, photo or photos, not \"" +
                        std::string(what) + "\"");
        }
        // Console, banner, alert, text and no text all need a text.
        if (command.text.empty()) {
            return fail("expect " + std::string(what) + " needs a text");
        }
    } else {
        return fail("unknown command \"" + std::string(verb) + "\"");
    }
    return command;
}

} // namespace

foundation::Result<std::vector<ScriptCommand>> parseScript(std::string_view text)
{
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        // find gives npos on the last line; min clamps it to the text's end, and start then passes
        // size, ending the loop.
        const auto end = std::min(text.find('\n', start), text.size());
        const auto line = trim(text.substr(start, end - start));
        ++lineNumber;
        start = end + 1;
        // A '#' counts only at the start of a trimmed line; later in a line it stays part of the
        // argument.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto command = parseLine(line, lineNumber);
        if (!command) {
            return foundation::Result<std::vector<ScriptCommand>>::failure(command.error().message);
        }
        commands.push_back(std::move(*command));
    }
    return commands;
}

std::string describe(const ScriptCommand& command)
{
    std::ostringstream out;
    out << "line " << command.line << ": ";
    switch (command.kind) {
    case CommandKind::tap:
        if (command.point) {
            out << "tap " << command.point->x << ' ' << command.point->y;
        } else {
            out << "tap \"" << command.text << '"';
        }
        break;
    case CommandKind::swipe:
        out << "swipe " << (command.direction == SwipeDirection::left ? "left" : "right");
        break;
    case CommandKind::type:
        out << "type \"" << command.text << '"';
        break;
    case CommandKind::pressReturn:
        out << "return";
        break;
    case CommandKind::key:
        out << "key " << ui::nameOf(command.key);
        break;
    case CommandKind::wait:
        out << "wait " << command.seconds;
        break;
    case CommandKind::screenshot:
        out << "screenshot " << command.text;
        break;
    case CommandKind::network:
        out << "network " << (command.online ? "online" : "offline");
        break;
    case CommandKind::expect: {
        // Indexed by ExpectKind's value, so this order must match the enum's: console, banner,
        // alert, text, noText, photo.
        static const char* names[] = {"console", "banner", "alert", "text", "no text", "photo"};
        out << "expect " << names[static_cast<int>(command.expect)];
        // count is set only for `expect photos`, so "s N" turns "photo" into "photos N".
        if (command.count) {
            out << "s " << *command.count;
        } else if (!command.text.empty()) {
            out << " \"" << command.text << '"';
        }
        break;
    }
    }
    return out.str();
}

} // namespace shell
