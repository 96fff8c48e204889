/*
 * Converts backend timestamps to and from ISO 8601 text using two small cursor helpers. Each
 * helper advances a shared index only when it matches, and parseIsoDate chains them field by
 * field, then checks ranges and folds any UTC offset into the result.
 */
#include "platform/backend/Date.h"

#include <cstdio>

namespace backend {

namespace {

// Reads exactly count decimal digits starting at at; on success it advances at and stores the
// value, on failure it leaves both untouched.
bool readDigits(std::string_view text, std::size_t& at, std::size_t count, int& out)
{
    if (at + count > text.size()) {
        return false;
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    at += count;
    out = value;
    return true;
}

bool expect(std::string_view text, std::size_t& at, char c)
{
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

} // namespace

std::string formatIsoDate(Date date)
{
    using namespace std::chrono;
    // floor rather than a cast, so for times before 1970 the day is the one before and the time of
    // day stays positive.
    auto day = floor<days>(date);
    year_month_day ymd{day};
    auto inDay = date - day;
    auto h = duration_cast<hours>(inDay);
    auto m = duration_cast<minutes>(inDay - h);
    auto s = duration_cast<seconds>(inDay - h - m);
    auto ms = inDay - h - m - s;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(h.count()), static_cast<int>(m.count()), static_cast<int>(s.count()),
                  static_cast<int>(ms.count()));
    return buffer;
}

std::optional<Date> parseIsoDate(std::string_view text)
{
    using namespace std::chrono;
    std::size_t at = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readDigits(text, at, 4, y) || !expect(text, at, '-') || !readDigits(text, at, 2, mo) ||
        !expect(text, at, '-') || !readDigits(text, at, 2, d) || !expect(text, at, 'T') ||
        !readDigits(text, at, 2, h) || !expect(text, at, ':') || !readDigits(text, at, 2, mi) ||
        !expect(text, at, ':') || !readDigits(text, at, 2, s)) {
        return std::nullopt;
    }
    int millis = 0;
    // Only the first three fraction digits count; after them scale is 0 and further digits are
    // read but add nothing, so ".2509" gives 250 ms, truncated.
    if (expect(text, at, '.')) {
        std::size_t digits = 0;
        int scale = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            millis += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
    }
    int offsetMinutes = 0;
    if (!expect(text, at, 'Z')) {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-')) {
            return std::nullopt;
        }
        int sign = text[at] == '-' ? -1 : 1;
        ++at;
        int oh = 0, om = 0;
        if (!readDigits(text, at, 2, oh) || !expect(text, at, ':') || !readDigits(text, at, 2, om) ||
            oh > 23 || om > 59) {
            return std::nullopt;
        }
        offsetMinutes = sign * (oh * 60 + om);
    }
    // A seconds value of 60 is accepted and carries into the next minute when the time point is
    // built.
    if (at != text.size() || h > 23 || mi > 59 || s > 60) {
        return std::nullopt;
    }
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) {
        return std::nullopt;
    }
    Date date = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + milliseconds{millis};
    // Subtracting the offset turns local time into UTC: "2024-03-01T12:00:05.25+01:00" gives
    // 11:00:05.250Z.
    return date - minutes{offsetMinutes};
}

} // namespace backend
