/*
 * Checks JsonReader::parse against its limits. Each case is parsed with the limits it gives. Text
 * within them must give exactly what nlohmann::json::parse gives, and text past them must fail
 * with a message that contains the stated reason. Limits{} are the defaults, which the messages
 * show allow 64 levels of nesting. Limits{3, 6} allows 3 levels and 6 values.
 */
#include "platform/foundation/JsonReader.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using foundation::JsonReader;

// Builds depth containers around a 0, and each object gets the key "k". For example, nested(2,
// '{', '}') gives {"k":{"k":0}} and nested(3, '[', ']') gives [[[0]]].
std::string nested(int depth, char open, char close)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
        if (open == '{') {
            text += "\"k\":";
        }
    }
    text += "0";
    return text + std::string(static_cast<std::size_t>(depth), close);
}

std::string flatArray(std::size_t count)
{
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        text += i ? ",0" : "0";
    }
    return text + "]";
}

TEST(JsonReaderTest, ReadsWhatFitsTheLimits)
{
    const JsonReader::Limits small{3, 6};
    const struct {
        std::string text;
        JsonReader::Limits limits;
    } cases[] = {
        {nested(64, '[', ']'), {}},
        {nested(64, '{', '}'), {}},
        {nested(3, '[', ']'), small},
        {flatArray(5), small}, // the array and its five values
        {"[9223372036854775807, -9223372036854775808, 18446744073709551615]", {}},
        {"[1.5, 1e2, -0.0, 1.7976931348623157e308]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        auto json = JsonReader::parse(c.text, c.limits);
        ASSERT_TRUE(json) << json.error().message;
        EXPECT_EQ(*json, nlohmann::json::parse(c.text));
    }
}

TEST(JsonReaderTest, RefusesWhatGoesPastTheLimitsWithTheReason)
{
    // Every container and every scalar counts toward the value limit. flatArray(6) is seven
    // values: one array and six zeros. The object case is also seven: the object, three numbers,
    // one array and its two numbers.
    const JsonReader::Limits small{3, 6};
    const struct {
        std::string text;
        JsonReader::Limits limits;
        const char* says;
    } cases[] = {
        {nested(65, '[', ']'), {}, "nested more than 64 deep"},
        {nested(65, '{', '}'), {}, "nested more than 64 deep"},
        {std::string(1 << 20, '['), {}, "nested more than 64 deep"},
        {nested(4, '[', ']'), small, "nested more than 3 deep"},
        {flatArray(6), small, "more than 6 values"},
        {R"({"a": 1, "b": 2, "c": 3, "d": [4, 5]})", small, "more than 6 values"},
        {"[18446744073709551616]", {}, "the integer 18446744073709551616 does not fit 64 bits"},
        {"-9223372036854775809", {}, "the integer -9223372036854775809 does not fit 64 bits"},
        {std::string(100, '7'), {}, "the integer 7777777777777777777777777777777777777777... does not fit"},
        {R"({"n": 1e999})", {}, "not valid JSON (number overflow parsing '1e999')"},
        {"[1, 2", {}, "not valid JSON (parse error at line 1, column 6"},
        {"[1] x", {}, "not valid JSON"},
        {"", {}, "not valid JSON"},
    };
    for (const auto& c : cases) {
        // Traces show only the first 80 characters, since one text here is a megabyte of brackets.
        SCOPED_TRACE(c.text.substr(0, 80));
        auto json = JsonReader::parse(c.text, c.limits);
        ASSERT_FALSE(json);
        EXPECT_NE(json.error().message.find(c.says), std::string::npos) << json.error().message;
    }
}

} // namespace
