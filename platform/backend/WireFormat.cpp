/*
 * Translates between the backend's JSON and the client's Value and record types. Bodies are parsed
 * through parseJson with the answer bounds. readValue then walks values recursively, handing
 * objects tagged as file or date to readTyped, and writeValue does the reverse. The record, ACL,
 * save and query readers build on these and prefix each failure with where it happened, such as a
 * key or a result index. Every reader returns a failure for the whole input rather than a partial
 * result.
 */
#include "platform/backend/WireFormat.h"

#include "platform/foundation/JsonReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace backend::wire {

namespace {

using Json = nlohmann::json;

// Shorthand that wraps a message into a failed Result of the given type.
template <typename T> foundation::Result<T> failure(std::string message)
{
    return foundation::Result<T>::failure(std::move(message));
}

// Names a JSON node's kind for error messages; integers count as integers whether the library
// stored them signed or unsigned.
const char* jsonKindName(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "text";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number";
    default:
        return "an unknown value";
    }
}

foundation::Result<Value> readValue(const Json& json, int depth);

// Called only for objects whose "type" is "file" or "date", so anything other than "file" is read
// as a date.
foundation::Result<Value> readTyped(const Json& json, const std::string& type)
{
    // Gives a pointer to the named member when it exists and is text, and null when it is absent
    // or of another kind.
    auto text = [&](const char* key) -> const std::string* {
        auto found = json.find(key);
        return found != json.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
    };
    if (type == "file") {
        const std::string* name = text("name");
        const std::string* url = text("url");
        // A file the server no longer holds comes without a URL: still a file, just not fetchable.
        if (!name || (!url && json.contains("url"))) {
            return failure<Value>("a file must be {\"type\": \"file\", \"name\": text, \"url\": text}");
        }
        // A file without "url", such as {"type": "file", "name": "a.png"}, becomes a File with an
        // empty URL; a "url" of 5 has already failed above because it is present but not text.
        return Value(File(*name, url ? *url : std::string()));
    }
    const std::string* iso = text("iso");
    if (!iso) {
        return failure<Value>("a date must be {\"type\": \"date\", \"iso\": text}");
    }
    auto date = parseIsoDate(*iso);
    if (!date) {
        return failure<Value>("the date \"" + *iso + "\" is not an ISO 8601 time");
    }
    return Value(*date);
}

foundation::Result<Value> readValue(const Json& json, int depth)
{
    // The top-level value is depth 0 and each list or map level adds one, so a value inside 65
    // enclosing lists or maps fails.
    if (depth > maxDepth) {
        return failure<Value>("values are nested more than " + std::to_string(maxDepth) + " deep");
    }
    switch (json.type()) {
    case Json::value_t::null:
        return Value();
    case Json::value_t::string:
        return Value(json.get<std::string>());
    case Json::value_t::boolean:
        return Value(json.get<bool>());
    case Json::value_t::number_integer:
        return Value(json.get<std::int64_t>());
    // The library keeps some non-negative integers as unsigned; those above the int64 maximum,
    // such as 9223372036854775808, fail instead of wrapping negative.
    case Json::value_t::number_unsigned: {
        auto n = json.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return failure<Value>("the integer " + std::to_string(n) + " is out of range");
        }
        return Value(static_cast<std::int64_t>(n));
    }
    case Json::value_t::number_float:
        return Value(json.get<double>());
    case Json::value_t::array: {
        List list;
        list.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            auto item = readValue(json[i], depth + 1);
            if (!item) {
                // Prefixing the index builds a path as failures unwind, e.g. `[2]: "a": the
                // integer 9223372036854775808 is out of range`.
                return failure<Value>("[" + std::to_string(i) + "]: " + item.error().message);
            }
            list.push_back(std::move(*item));
        }
        return Value(std::move(list));
    }
    case Json::value_t::object: {
        // Only a text "type" of "file" or "date" selects a typed value. Any other object,
        // including one with "type": "other", stays a plain map that keeps "type" as an ordinary
        // key.
        if (auto type = json.find("type"); type != json.end() && type->is_string()) {
            const auto& name = type->get_ref<const std::string&>();
            if (name == "file" || name == "date") {
                return readTyped(json, name);
            }
        }
        Map map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            auto item = readValue(it.value(), depth + 1);
            if (!item) {
                return failure<Value>("\"" + it.key() + "\": " + item.error().message);
            }
            map.emplace(it.key(), std::move(*item));
        }
        return Value(std::move(map));
    }
    default:
        // Reached for JSON kinds with no Value counterpart, such as binary or discarded nodes.
        return failure<Value>(std::string("unexpected ") + jsonKindName(json));
    }
}

foundation::Result<Json> writeValue(const Value& value, int depth)
{
    // Counts depth the same way readValue does.
    if (depth > maxDepth) {
        return failure<Json>("values are nested more than " + std::to_string(maxDepth) + " deep");
    }
    switch (value.kind()) {
    case Value::Kind::Null:
        return Json(nullptr);
    case Value::Kind::Text:
        return Json(*value.asText());
    case Value::Kind::Integer:
        return Json(*value.asInteger());
    case Value::Kind::Number: {
        double n = *value.asNumber();
        if (!std::isfinite(n)) {
            return failure<Json>("the number " + std::to_string(n) + " is not finite");
        }
        return Json(n);
    }
    case Value::Kind::Boolean:
        return Json(*value.asBoolean());
    case Value::Kind::File: {
        File file = *value.asFile();
        // The url is always written, as empty text for a file that was read without one.
        return Json{{"type", "file"}, {"name", file.name()}, {"url", file.url()}};
    }
    case Value::Kind::Date:
        return Json{{"type", "date"}, {"iso", formatIsoDate(*value.asDate())}};
    case Value::Kind::List: {
        Json array = Json::array();
        // listPointer is not null here because the kind was just checked to be List.
        for (const Value& item : *value.listPointer()) {
            auto json = writeValue(item, depth + 1);
            if (!json) {
                return json;
            }
            array.push_back(std::move(*json));
        }
        return array;
    }
    case Value::Kind::Map: {
        Json object = Json::object();
        for (const auto& [key, item] : *value.mapPointer()) {
            auto json = writeValue(item, depth + 1);
            if (!json) {
                return failure<Json>("\"" + key + "\": " + json.error().message);
            }
            object[key] = std::move(*json);
        }
        return object;
    }
    }
    // Reached only for a kind outside the enumerators, since every case returns.
    return failure<Json>("unknown value kind");
}

// Returns success with no date when the key is absent, and fails when it is present but not ISO
// 8601 text, so an absent date and a malformed one are told apart.
foundation::Result<std::optional<Date>> readDateField(const Json& json, const char* key)
{
    auto found = json.find(key);
    if (found == json.end()) {
        return std::optional<Date>();
    }
    if (!found->is_string()) {
        return failure<std::optional<Date>>(std::string("\"") + key + "\" is " + jsonKindName(*found) +
                                            ", not ISO 8601 text");
    }
    auto date = parseIsoDate(found->get_ref<const std::string&>());
    if (!date) {
        return failure<std::optional<Date>>(std::string("\"") + key + "\" is not an ISO 8601 time");
    }
    return std::optional<Date>(*date);
}

// Every answer body goes through here, so the depth and value-count bounds apply before any field
// is looked at.
foundation::Result<Json> parseJson(std::string_view body)
{
    auto json = foundation::JsonReader::parse(body, {maxAnswerDepth, maxAnswerValues});
    if (!json) {
        return failure<Json>("the response cannot be read: " + json.error().message);
    }
    return json;
}

} // namespace

bool isValidObjectId(std::string_view id)
{
    // Checked by ASCII ranges, so the bytes of any non-ASCII character fail; an empty id, or one
    // of 65 characters, fails too.
    if (id.empty() || id.size() > 64) {
        return false;
    }
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

foundation::Result<Value> valueFromJson(const Json& json)
{
    return readValue(json, 0);
}

foundation::Result<Json> valueToJson(const Value& value)
{
    return writeValue(value, 0);
}

Json aclToJson(const ACL& acl)
{
    Json json = Json::object();
    // Only the public flags are written, and false ones are left out: public read alone gives
    // {"*": {"read": true}}, and neither flag gives {}.
    if (acl.publicReadAccess() || acl.publicWriteAccess()) {
        Json everyone = Json::object();
        if (acl.publicReadAccess()) {
            everyone["read"] = true;
        }
        if (acl.publicWriteAccess()) {
            everyone["write"] = true;
        }
        json["*"] = std::move(everyone);
    }
    return json;
}

foundation::Result<ACL> aclFromJson(const Json& json)
{
    if (!json.is_object()) {
        return failure<ACL>(std::string("\"ACL\" is ") + jsonKindName(json) + ", not an object");
    }
    ACL acl;
    auto everyone = json.find("*");
    // Without "*" the result is a default-constructed ACL. With it, each of the two flags may be
    // absent, but a present one must be a boolean.
    if (everyone == json.end()) {
        return acl;
    }
    if (!everyone->is_object()) {
        return failure<ACL>("\"ACL\".\"*\" is not an object");
    }
    for (const char* key : {"read", "write"}) {
        auto flag = everyone->find(key);
        if (flag == everyone->end()) {
            continue;
        }
        if (!flag->is_boolean()) {
            return failure<ACL>(std::string("\"ACL\".\"*\".\"") + key + "\" is not a boolean");
        }
        if (std::string_view(key) == "read") {
            acl.setPublicReadAccess(flag->get<bool>());
        } else {
            acl.setPublicWriteAccess(flag->get<bool>());
        }
    }
    return acl;
}

foundation::Result<Json> recordToJson(const ObjectRecord& record)
{
    Json body = Json::object();
    // objectId, createdAt and updatedAt are not written; the body holds only the field values and
    // the ACL.
    for (const auto& [key, value] : record.values) {
        auto json = valueToJson(value);
        if (!json) {
            return failure<Json>("\"" + key + "\": " + json.error().message);
        }
        body[key] = std::move(*json);
    }
    if (record.acl) {
        body["ACL"] = aclToJson(*record.acl);
    }
    return body;
}

foundation::Result<ObjectRecord> recordFromJson(const std::string& className, const Json& json)
{
    if (!json.is_object()) {
        return failure<ObjectRecord>(std::string("an object is ") + jsonKindName(json));
    }
    ObjectRecord record;
    record.className = className;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const Json& item = it.value();
        // The reserved keys are read into the record's own fields; every other key becomes an
        // entry of values.
        if (key == "objectId") {
            if (!item.is_string() || !isValidObjectId(item.get_ref<const std::string&>())) {
                return failure<ObjectRecord>("\"objectId\" is not a valid id");
            }
            record.objectId = item.get<std::string>();
        } else if (key == "createdAt" || key == "updatedAt") {
            // Looks the key up again in the whole object, so the same rules for missing,
            // wrong-kind and unparseable dates apply as in save answers.
            auto date = readDateField(json, key.c_str());
            if (!date) {
                return failure<ObjectRecord>(date.error().message);
            }
            (key == "createdAt" ? record.createdAt : record.updatedAt) = *date;
        } else if (key == "ACL") {
            auto acl = aclFromJson(item);
            if (!acl) {
                return failure<ObjectRecord>(acl.error().message);
            }
            record.acl = *acl;
        } else {
            // Fields start at depth 1, one level below the object, so a field value can nest one
            // level less than a standalone value.
            auto value = readValue(item, 1);
            if (!value) {
                return failure<ObjectRecord>("\"" + key + "\": " + value.error().message);
            }
            record.values.emplace(key, std::move(*value));
        }
    }
    // Checked after the loop because the id may appear anywhere among the members.
    if (!record.objectId) {
        return failure<ObjectRecord>("an object has no \"objectId\"");
    }
    return record;
}

foundation::Result<std::vector<ObjectRecord>> parseQueryResponse(const std::string& className,
                                                                 std::string_view body, std::size_t limit)
{
    using Records = std::vector<ObjectRecord>;
    auto json = parseJson(body);
    if (!json) {
        return failure<Records>(json.error().message);
    }
    auto results = json->find("results");
    if (!json->is_object() || results == json->end() || !results->is_array()) {
        return failure<Records>("the response is not {\"results\": [...]}");
    }
    // The server promises no more than the limit; whatever it sends beyond that is not read.
    const std::size_t kept = std::min(results->size(), limit);
    Records records;
    records.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        auto record = recordFromJson(className, (*results)[i]);
        if (!record) {
            // The index is prefixed, e.g. `result 3: "objectId" is not a valid id`.
            return failure<Records>("result " + std::to_string(i) + ": " + record.error().message);
        }
        records.push_back(std::move(*record));
    }
    return records;
}

foundation::Result<SaveResponse> parseSaveResponse(std::string_view body, bool creating)
{
    auto json = parseJson(body);
    if (!json) {
        return failure<SaveResponse>(json.error().message);
    }
    if (!json->is_object()) {
        return failure<SaveResponse>(std::string("the response is ") + jsonKindName(*json) +
                                     ", not an object");
    }
    SaveResponse response;
    // An update answer may omit objectId; when it is present it must still be a valid id.
    if (auto id = json->find("objectId"); id != json->end()) {
        if (!id->is_string() || !isValidObjectId(id->get_ref<const std::string&>())) {
            return failure<SaveResponse>("\"objectId\" in the response is not a valid id");
        }
        response.objectId = id->get<std::string>();
    }
    // With creating set, an answer of only {"updatedAt": ...} fails here.
    if (creating && !response.objectId) {
        return failure<SaveResponse>("the response has no \"objectId\"");
    }
    // Both dates are optional; each one that is present must parse, and absent ones stay empty.
    for (const char* key : {"createdAt", "updatedAt"}) {
        auto date = readDateField(*json, key);
        if (!date) {
            return failure<SaveResponse>(date.error().message);
        }
        (std::string_view(key) == "createdAt" ? response.createdAt : response.updatedAt) = *date;
    }
    return response;
}

Json installationToJson(const InstallationRecord& record)
{
    // The objectId is not part of the body. channels is always written, as [] when empty, and
    // deviceToken only when it is set.
    Json body{{"installationId", record.installationId},
              {"channels", record.channels},
              {"deviceType", record.deviceType}};
    if (record.deviceToken) {
        body["deviceToken"] = *record.deviceToken;
    }
    return body;
}

std::optional<std::pair<int, std::string>> parseErrorBody(std::string_view body)
{
    auto parsed = parseJson(body);
    // Any body that fails to parse or is not an object gives none rather than a failure.
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    const Json& json = *parsed;
    auto code = json.find("code");
    auto error = json.find("error");
    // Both members are required with these kinds; an object with a text code or a numeric error
    // gives none.
    if (code == json.end() || !code->is_number_integer() || error == json.end() || !error->is_string()) {
        return std::nullopt;
    }
    std::string text = error->get<std::string>();
    // A reason, not a transcript: long texts are cut.
    if (text.size() > 200) {
        // A 500-byte text becomes its first 200 bytes followed by "...", 203 bytes in all.
        text.resize(200);
        text += "...";
    }
    return std::make_pair(code->get<int>(), std::move(text));
}

} // namespace backend::wire
