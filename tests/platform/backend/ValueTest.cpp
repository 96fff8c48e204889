/*
 * Checks the backend Value type. Each constructor yields exactly one Kind, and only the matching
 * as-accessor returns something. Equality keeps integers, numbers and booleans apart. The ISO 8601
 * date helpers round-trip exact milliseconds and refuse malformed text. Table cases are traced
 * with the value's description, so a failure names the value that broke.
 */
#include "platform/backend/Value.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(ValueTest, EachKindAnswersOnlyForItself)
{
    using Kind = Value::Kind;
    // parseIsoDate returns an optional, and value() throws if this fixed text ever failed to
    // parse, ending the test instead of comparing against an empty date.
    const Date date = parseIsoDate("2024-03-01T12:00:05.250Z").value();
    const File file("a.jpg", "http://host/files/a.jpg");
    const struct {
        Value value;
        Kind kind;
    } cases[] = {
        {Value(), Kind::Null},
        {Value(nullptr), Kind::Null},
        {Value("text"), Kind::Text},
        {Value(std::string("3")), Kind::Text},
        {Value(3), Kind::Integer},
        {Value(std::int64_t{-9'000'000'000}), Kind::Integer},
        {Value(3.0), Kind::Number},
        {Value(true), Kind::Boolean},
        {Value(file), Kind::File},
        {Value(date), Kind::Date},
        {Value(List{Value(1), Value("a")}), Kind::List},
        {Value(Map{{"k", Value(false)}}), Kind::Map},
    };
    // Every accessor is checked against every case, so an accessor that also answers for a
    // neighbouring kind (asNumber for Value(3), say) fails here, not only kind().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.kind(), c.kind);
        EXPECT_EQ(c.value.isNull(), c.kind == Kind::Null);
        EXPECT_EQ(c.value.asText().has_value(), c.kind == Kind::Text);
        EXPECT_EQ(c.value.asInteger().has_value(), c.kind == Kind::Integer);
        EXPECT_EQ(c.value.asNumber().has_value(), c.kind == Kind::Number);
        EXPECT_EQ(c.value.asBoolean().has_value(), c.kind == Kind::Boolean);
        EXPECT_EQ(c.value.asFile().has_value(), c.kind == Kind::File);
        EXPECT_EQ(c.value.asDate().has_value(), c.kind == Kind::Date);
        EXPECT_EQ(c.value.asList().has_value(), c.kind == Kind::List);
        EXPECT_EQ(c.value.asMap().has_value(), c.kind == Kind::Map);
    }
    // -9'000'000'000 lies outside the 32-bit range, so this shows the 64-bit integer comes back
    // whole.
    EXPECT_EQ(Value(std::int64_t{-9'000'000'000}).asInteger(), -9'000'000'000);
    EXPECT_EQ(Value(file).asFile(), file);
    EXPECT_EQ(Value(date).asDate(), date);
    // at(0) throws on an empty list, so a list stored without its element fails loudly here.
    EXPECT_EQ(Value(List{Value(1)}).listPointer()->at(0), Value(1));
}

TEST(ValueTest, IntegerAndNumberAreDifferentValues)
{
    // Value(3) and Value(3.0) differ by kind even though they are numerically equal, and so do 1
    // and true.
    EXPECT_NE(Value(3), Value(3.0));
    EXPECT_NE(Value(1), Value(true));
    // Nested maps and lists, including a null element, compare by contents, so two trees built
    // separately are equal.
    EXPECT_EQ(Value(Map{{"a", Value(List{Value(1), Value()})}}),
              Value(Map{{"a", Value(List{Value(1), Value()})}}));
}

TEST(ValueTest, IsoDatesRoundTripAndRejectMalformedText)
{
    const Date date = parseIsoDate("2024-02-29T23:59:59.999Z").value();
    EXPECT_EQ(formatIsoDate(date), "2024-02-29T23:59:59.999Z");
    // The offset is applied: 01:00 at +02:00 is 23:00 UTC on the previous day, which lands on 29
    // February of a leap year.
    EXPECT_EQ(parseIsoDate("2024-03-01T01:00:00+02:00"), parseIsoDate("2024-02-29T23:00:00Z"));
    EXPECT_EQ(parseIsoDate("1970-01-01T00:00:00Z")->time_since_epoch().count(), 0);
    // A one-digit fraction .5 means 500 milliseconds, not 5.
    EXPECT_EQ(parseIsoDate("2024-01-01T00:00:00.5Z"), parseIsoDate("2024-01-01T00:00:00.500Z"));
    // Refused in turn: empty text, a 30 February, a date with no time, a time with no zone, hour
    // 24, a dot with no digits, trailing text and a non-digit year.
    for (const char* bad :
         {"", "2024-02-30T00:00:00Z", "2024-01-01", "2024-01-01T00:00:00", "2024-01-01T24:00:00Z",
          "2024-01-01T00:00:00.Z", "2024-01-01T00:00:00Zjunk", "x024-01-01T00:00:00Z"}) {
        EXPECT_FALSE(parseIsoDate(bad).has_value()) << bad;
    }
}

} // namespace
} // namespace backend
