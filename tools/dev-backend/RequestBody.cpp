/*
 * Turns request body text into a JSON object or an ApiError. parse hands the text to the library's
 * SAX parser with a CheckedBuilder. The builder builds the value as the usual DOM builder does,
 * but returns false at the first nesting, integer or syntax problem and records that reason. parse
 * prefers the recorded reason over a generic message, and finally requires the top level to be an
 * object.
 */
#include "tools/dev-backend/RequestBody.h"

#include "tools/dev-backend/Excerpt.h"

#include <cstdint>
#include <limits>

namespace devbackend {

using nlohmann::json;

namespace {

ApiError badBody(std::string message)
{
    return {400, ErrorCode::invalidJson, std::move(message)};
}

// The library's own document builder, stopped early instead of building what would be refused
// afterwards: a deep document costs no more than its first levels, and an integer too large for 64
// bits is seen as written (the library would keep it as a double).
class CheckedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<json>;

    CheckedBuilder(json& result, int maxDepth) : Base(result, false), maxDepth_(maxDepth) {}

    const std::optional<ApiError>& refusal() const { return refusal_; }

    // Depth counts open objects and arrays together. With maxDepth 2, [[{}]] is refused when the
    // object opens as the third level.
    bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
    bool end_object()
    {
        // Closing decrements so that siblings do not add up: [[],[]] never goes deeper than 2.
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
    bool end_array()
    {
        --depth_;
        return Base::end_array();
    }

    bool number_unsigned(std::uint64_t value)
    {
        // Unsigned values above the int64 maximum are refused, so every accepted integer fits in
        // signed 64 bits.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return refuse(tooLarge(std::to_string(value)));
        }
        return Base::number_unsigned(value);
    }

    bool number_float(double value, const std::string& text)
    {
        // A float whose text has no '.', 'e' or 'E' was written as an integer. For example,
        // 18446744073709551616 arrives here and is refused instead of being stored rounded.
        if (text.find_first_of(".eE") == std::string::npos) {
            return refuse(tooLarge(text));
        }
        return Base::number_float(value, text);
    }

    template <class Exception>
    bool parse_error(std::size_t byte, const std::string& token, const Exception& error)
    {
        // 406: a number the lexer read but a double cannot hold, such as 1e999.
        if (error.id == 406) {
            return refuse(badBody("number " + excerpt(token) + " in the request body is out of range"));
        }
        return refuse(badBody("malformed JSON at byte " + std::to_string(byte) + " of the request body"));
    }

private:
    static ApiError tooLarge(const std::string& digits)
    {
        return {400, ErrorCode::invalidField,
                "integer " + excerpt(digits) + " does not fit in 64 signed bits"};
    }

    bool enter()
    {
        if (++depth_ > maxDepth_) {
            return refuse(
                badBody("the request body nests deeper than " + std::to_string(maxDepth_) + " levels"));
        }
        return true;
    }

    // Keeps only the first reason, so a later callback in the same parse cannot replace it. It
    // returns false so that the parser stops.
    bool refuse(ApiError error)
    {
        if (!refusal_) {
            refusal_ = std::move(error);
        }
        return false;
    }

    int maxDepth_;
    int depth_ = 0;
    std::optional<ApiError> refusal_;
};

} // namespace

RequestBody RequestBody::parse(const std::string& text, int maxDepth)
{
    // An empty body gets its own message before any parsing.
    if (text.empty()) {
        return {{}, badBody("malformed JSON: the request body is empty")};
    }
    json value;
    CheckedBuilder builder(value, maxDepth);
    // A failed parse with no recorded reason falls back to a generic malformed-JSON message.
    if (!json::sax_parse(text, &builder) || builder.refusal()) {
        return {{}, builder.refusal().value_or(badBody("malformed JSON in the request body"))};
    }
    // A valid top-level array, string, number, boolean or null is still refused.
    if (!value.is_object()) {
        return {{}, badBody("the request body must be a JSON object")};
    }
    return {std::move(value), std::nullopt};
}

} // namespace devbackend
