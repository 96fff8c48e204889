/*
 * Parses JSON through nlohmann's SAX interface, with BoundedBuilder passing each event on to the
 * library's own tree builder once it has been counted. Each value event raises a running count.
 * Each array or object start also raises the depth, and its end lowers it. The first event that
 * breaks a limit stores a message and returns false, which stops sax_parse. parse then returns
 * that message, or a general one when the parser stopped without one.
 */
#include "platform/foundation/JsonReader.h"

#include <string>

namespace foundation {

namespace {

using Json = nlohmann::json;

// Builds the tree as nlohmann's own parser does, and stops at the first value past a limit.
class BoundedBuilder {
public:
    // The false keeps the inner builder from throwing on a parse error, so errors arrive through
    // parse_error below instead.
    BoundedBuilder(Json& root, JsonReader::Limits limits) : builder_(root, false), limits_(limits) {}

    bool null() { return count() && builder_.null(); }
    bool boolean(bool value) { return count() && builder_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return count() && builder_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return count() && builder_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text)
    {
        // The parser reads an integer too large for 64 bits as a float; its text tells them apart.
        if (text.find_first_of(".eE") == Json::string_t::npos) {
            // For example "18446744073709551616" (2^64) has no '.', 'e' or 'E', so it is refused
            // here rather than stored as a rounded double.
            return refuse("the integer " + shortened(text) + " does not fit 64 bits");
        }
        return count() && builder_.number_float(value, text);
    }
    bool string(Json::string_t& value) { return count() && builder_.string(value); }
    bool binary(Json::binary_t& value) { return count() && builder_.binary(value); }
    bool start_object(std::size_t size) { return enter() && builder_.start_object(size); }
    // A key is not counted; the value that follows it is.
    bool key(Json::string_t& value) { return builder_.key(value); }
    bool end_object()
    {
        // No limit check on the way out: the matching start was already counted and checked.
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t size) { return enter() && builder_.start_array(size); }
    bool end_array()
    {
        --depth_;
        return builder_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ...": the part after the tag.
        std::string_view what = error.what();
        if (auto tag = what.find("] "); tag != std::string_view::npos) {
            what.remove_prefix(tag + 2);
        }
        // The parser's position text is kept, so the caller's message says where the text broke.
        return refuse("it is not valid JSON (" + std::string(what) + ")");
    }

    const std::string& problem() const { return problem_; }

private:
    static std::string shortened(const std::string& text)
    {
        return text.size() > 40 ? text.substr(0, 40) + "..." : text;
    }

    // The count is raised before the comparison. With maxValues = 2, the first two values pass and
    // the third is refused.
    bool count()
    {
        if (++values_ > limits_.maxValues) {
            return refuse("it holds more than " + std::to_string(limits_.maxValues) + " values");
        }
        return true;
    }

    // The depth is checked first, and then the container is counted as a value too. With maxDepth
    // = 64, the 65th nested opening bracket is refused.
    bool enter()
    {
        if (++depth_ > limits_.maxDepth) {
            return refuse("it is nested more than " + std::to_string(limits_.maxDepth) + " deep");
        }
        return count();
    }

    // Returns false so that each handler can end with `return refuse(...)`, which both records the
    // reason and stops the parse.
    bool refuse(std::string problem)
    {
        problem_ = std::move(problem);
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    JsonReader::Limits limits_;
    int depth_ = 0;
    std::size_t values_ = 0;
    std::string problem_;
};

} // namespace

Result<Json> JsonReader::parse(std::string_view text, Limits limits)
{
    Json root;
    BoundedBuilder builder(root, limits);
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        // An empty problem means the inner builder itself returned false, so no specific reason is
        // known.
        return Result<Json>::failure(builder.problem().empty() ? "it is not valid JSON" : builder.problem());
    }
    return root;
}

} // namespace foundation
