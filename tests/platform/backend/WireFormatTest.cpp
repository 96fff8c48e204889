/*
 * Tests the JSON wire format. Values survive an encode, dump, parse and decode cycle. Malformed
 * files and dates, integers out of range, nesting past wire::maxDepth and non-finite numbers are
 * refused with messages that name the fault and where it sits. ACLs, save answers and error bodies
 * are parsed strictly, and a whole query answer is refused once it holds more than
 * wire::maxAnswerValues values. Each encoder and decoder result tests true on success and
 * otherwise exposes error().message, which the tests search by substring.
 */
#include "platform/backend/WireFormat.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

using nlohmann::json;

TEST(WireFormatTest, ValuesRoundTripThroughJSON)
{
    // Covers the int64 maximum, a fractional and an integral double (2.0 must come back as a
    // Number, since Number and Integer values compare unequal), a percent-encoded file URL, nested
    // empty containers, and a map whose "type" key holds no special marker.
    const Value values[] = {
        Value(),
        Value("text"),
        Value(std::int64_t{-42}),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(0.1),
        Value(2.0),
        Value(true),
        Value(File("a b.jpg", "https://h/files/a%20b.jpg")),
        Value(*parseIsoDate("1999-12-31T23:59:59.999Z")),
        Value(List{Value(), Value(List{Value(Map{})})}),
        Value(Map{{"type", Value("not special")}, {"n", Value(1)}}),
    };
    for (const Value& value : values) {
        SCOPED_TRACE(value.description());
        auto encoded = wire::valueToJson(value);
        ASSERT_TRUE(encoded);
        // Through text, as on the wire.
        auto decoded = wire::valueFromJson(json::parse(encoded->dump()));
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(*decoded, value);
    }
}

TEST(WireFormatTest, MalformedValuesAreRefused)
{
    // Each case pairs an input with a substring of the expected message. The nested date case
    // shows the error path from the outermost level in: list indices as [0] and map keys in
    // quotes.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"type": "file", "url": "http://h/a"})", "a file must be"},
        {R"({"type": "file", "name": "a", "url": 5})", "a file must be"},
        {R"({"type": "date"})", "a date must be"},
        {R"({"type": "date", "iso": "01/02/2024"})", "not an ISO 8601 time"},
        {R"([[{"x": {"type": "date", "iso": 1}}]])", "[0]: [0]: \"x\": a date must be"},
        {"18446744073709551615", "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto decoded = wire::valueFromJson(json::parse(c.text));
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().message.find(c.says), std::string::npos) << decoded.error().message;
    }
    // maxDepth + 2 opening brackets, then as many closing ones, build a list nested past the
    // limit, and decoding it must fail with a message about nesting.
    std::string deep(wire::maxDepth + 2, '[');
    deep += std::string(wire::maxDepth + 2, ']');
    auto decoded = wire::valueFromJson(json::parse(deep));
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().message.find("nested"), std::string::npos);

    // Encoding can fail as well: NaN has no JSON form, and a NaN inside a list fails the whole
    // value.
    auto encoded = wire::valueToJson(Value(List{Value(std::nan(""))}));
    ASSERT_FALSE(encoded);
    EXPECT_NE(encoded.error().message.find("not finite"), std::string::npos);
}

TEST(WireFormatTest, FileWithoutURLIsStillAFile)
{
    // A file object with a name but no url decodes to a File with an empty URL, whereas a url
    // without a name is refused above.
    auto decoded = wire::valueFromJson(json::parse(R"({"type": "file", "name": "gone.jpg"})"));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->asFile(), File("gone.jpg", ""));
}

TEST(WireFormatTest, AccessControlLists)
{
    ACL everyone;
    everyone.setPublicReadAccess(true);
    everyone.setPublicWriteAccess(true);
    // An ACL with nothing granted encodes as an empty object.
    EXPECT_EQ(wire::aclToJson(ACL()), json::object());
    EXPECT_EQ(wire::aclToJson(everyone), json::parse(R"({"*": {"read": true, "write": true}})"));
    // The entry for a named user leaves the decoded ACL equal to a default-constructed one.
    EXPECT_EQ(*wire::aclFromJson(json::parse(R"({"user1": {"read": true}})")), ACL());
    EXPECT_EQ(*wire::aclFromJson(json::parse(R"({"*": {"read": true, "write": true}})")), everyone);
    // Refused: a top level that is not an object, an entry that is not an object, and a read flag
    // that is not a boolean.
    for (const char* bad : {R"([])", R"({"*": true})", R"({"*": {"read": "yes"}})"}) {
        EXPECT_FALSE(wire::aclFromJson(json::parse(bad))) << bad;
    }
}

TEST(WireFormatTest, SaveAndErrorAnswers)
{
    // With the second argument true, objectId and createdAt are required. With it false, an answer
    // carrying only updatedAt is accepted.
    auto created =
        wire::parseSaveResponse(R"({"objectId": "a1", "createdAt": "2024-01-01T00:00:00Z"})", true);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->objectId, "a1");
    EXPECT_EQ(created->createdAt, parseIsoDate("2024-01-01T00:00:00Z"));
    EXPECT_TRUE(wire::parseSaveResponse(R"({"updatedAt": "2024-01-01T00:00:00Z"})", false));
    // With a created object expected, these are refused: no objectId, a numeric id, an id
    // containing a slash, a bare string, empty text and a numeric createdAt.
    for (const char* bad :
         {R"({"createdAt": "2024-01-01T00:00:00Z"})", R"({"objectId": 5})", R"({"objectId": "a/b"})",
          R"("a1")", "", R"({"objectId": "a", "createdAt": 7})"}) {
        EXPECT_FALSE(wire::parseSaveResponse(bad, true)) << bad;
    }

    EXPECT_EQ(wire::parseErrorBody(R"({"code": 101, "error": "object not found"})"),
              std::make_pair(101, std::string("object not found")));
    // A code given as a string, or a body that is not JSON, yields no pair.
    EXPECT_FALSE(wire::parseErrorBody(R"({"code": "101", "error": "x"})"));
    EXPECT_FALSE(wire::parseErrorBody("<html>"));
    auto longText = wire::parseErrorBody(R"({"code": 1, "error": ")" + std::string(1000, 'e') + R"("})");
    ASSERT_TRUE(longText);
    // A 1000-character message comes back cut to 203 characters.
    EXPECT_EQ(longText->second.size(), 203u);
}

// Whatever its shape, an answer's tree stays bounded: one value past the bound fails it whole.
TEST(WireFormatTest, AnswersPastTheValueBoundAreRefused)
{
    const std::string head = R"({"results": [{"objectId": "a", "v": [)";
    auto answerWith = [&](std::size_t zeros) {
        std::string body = head;
        for (std::size_t i = 0; i < zeros; ++i) {
            // Commas go only between elements, so the list is valid JSON for any count, including
            // zero.
            body += i ? ",0" : "0";
        }
        return body + "]}]}";
    };
    // The answer, "results", the record, its id and "v" take five values of the bound.
    auto fits = wire::parseQueryResponse("Data", answerWith(wire::maxAnswerValues - 5), 1);
    ASSERT_TRUE(fits) << fits.error().message;
    // The list keeps all maxAnswerValues - 5 zeros, so the answer reaches the bound exactly and
    // still parses.
    EXPECT_EQ(fits->at(0).values.at("v").listPointer()->size(), wire::maxAnswerValues - 5);

    // One more zero makes maxAnswerValues + 1 values, and the whole answer fails, not just the
    // list.
    auto refused = wire::parseQueryResponse("Data", answerWith(wire::maxAnswerValues - 4), 1);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("more than " + std::to_string(wire::maxAnswerValues) + " values"),
              std::string::npos)
        << refused.error().message;
}

} // namespace
} // namespace backend
