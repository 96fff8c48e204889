/*
 * Answers the dev backend's HTTP requests against an ObjectStore and a FileStore. screen either
 * answers a request itself and returns true, or returns false to let it continue. handleWithBody
 * reads a body up to maxBodyBytes_ and turns size, encoding and read problems into errors. Both
 * screen and handleWithBody hand over to handle, which maps the path and method to query, create,
 * createInstallation, updateInstallation or serveFile. Error answers go out through sendError as
 * JSON, store failures become 500 answers, and an exception escaping a route becomes a 500 in
 * handle.
 */
#include "tools/dev-backend/RequestHandler.h"

#include "tools/dev-backend/Excerpt.h"
#include "tools/dev-backend/FieldName.h"
#include "tools/dev-backend/FileRange.h"
#include "tools/dev-backend/QueryOrder.h"
#include "tools/dev-backend/QueryParameters.h"
#include "tools/dev-backend/RequestBody.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace devbackend {

using nlohmann::json;

namespace {

ApiError invalidField(std::string message)
{
    return {400, ErrorCode::invalidField, std::move(message)};
}

// none stands for any path that is not a known route; handle answers it with 404.
enum class Resource { none, objectClass, installations, installation, file };

struct Target {
    Resource resource = Resource::none;
    std::string name;
};

// Splits everything after "/1/" at slashes. Any empty segment, as in "/1/classes/" or
// "/1/classes//x", makes the path unknown. So does any shape but the four below, such as
// "/1/classes/Data/abc" with three segments.
Target parseTarget(const std::string& path)
{
    constexpr std::string_view base = "/1/";
    if (path.compare(0, base.size(), base) != 0) {
        return {};
    }
    std::vector<std::string> segments;
    std::size_t start = base.size();
    while (true) {
        auto slash = path.find('/', start);
        segments.push_back(
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    if (std::any_of(segments.begin(), segments.end(), [](const std::string& s) { return s.empty(); })) {
        return {};
    }
    if (segments.size() == 2 && segments[0] == "classes") {
        return {Resource::objectClass, segments[1]};
    }
    if (segments.size() == 1 && segments[0] == "installations") {
        return {Resource::installations, ""};
    }
    if (segments.size() == 2 && segments[0] == "installations") {
        return {Resource::installation, segments[1]};
    }
    if (segments.size() == 2 && segments[0] == "files") {
        return {Resource::file, segments[1]};
    }
    return {};
}

// The Allow header sent with a 405. It lists the methods handle routes for each resource; HEAD
// appears wherever GET does, because handle treats HEAD as GET.
const char* allowedMethods(Resource resource)
{
    switch (resource) {
    case Resource::objectClass:
        return "GET, HEAD, POST";
    case Resource::installations:
        return "POST";
    case Resource::installation:
        return "PUT";
    case Resource::file:
        return "GET, HEAD";
    case Resource::none:
        break;
    }
    return "";
}

// Checks the shape only. Each key must be non-empty and map to an object whose keys are "read" or
// "write" with boolean values. An empty ACL {} passes.
std::optional<ApiError> validateAcl(const json& acl)
{
    if (!acl.is_object()) {
        return invalidField("invalid ACL: it must be an object such as {\"*\": {\"read\": true}}");
    }
    for (const auto& [who, grants] : acl.items()) {
        if (who.empty() || !grants.is_object()) {
            return invalidField("invalid ACL entry \"" + excerpt(who) +
                                "\": it must map to {\"read\"/\"write\": bool}");
        }
        for (const auto& [permission, allowed] : grants.items()) {
            if ((permission != "read" && permission != "write") || !allowed.is_boolean()) {
                return invalidField("invalid ACL entry \"" + excerpt(who) +
                                    "\": only \"read\" and \"write\" with "
                                    "true or false are allowed");
            }
        }
    }
    return std::nullopt;
}

bool isFileValue(const json& value)
{
    if (!value.is_object()) {
        return false;
    }
    auto type = value.find("type");
    return type != value.end() && type->is_string() && type->get_ref<const std::string&>() == "file";
}

// Only values shaped as files are checked. They need a non-empty text name, and a url, if present,
// must be text. toWire replaces that url on output when the named file exists.
std::optional<ApiError> validateValue(const std::string& key, const json& value)
{
    if (isFileValue(value)) {
        auto name = value.find("name");
        auto url = value.find("url");
        if (name == value.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            return invalidField("field \"" + key + "\": a file needs a \"name\"");
        }
        if (url != value.end() && !url->is_string()) {
            return invalidField("field \"" + key + "\": a file's \"url\" must be text");
        }
    }
    return std::nullopt;
}

// These three are set by the store, so a client body may not carry them.
bool isReserved(const std::string& key)
{
    return key == "objectId" || key == "createdAt" || key == "updatedAt";
}

bool isLowercaseHex(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Every key must be one of the four known fields, and the first unknown key ends validation. A
// deviceToken of up to 2048 hex digits is accepted, which is 1024 bytes. The empty token passes,
// having an even count of zero digits. "0a1B" fails on the uppercase B.
std::optional<ApiError> validateInstallation(const json& body, bool requireInstallationId)
{
    auto text = [](const json& v, std::size_t maxLength) {
        return v.is_string() && !v.get_ref<const std::string&>().empty() &&
               v.get_ref<const std::string&>().size() <= maxLength;
    };
    for (const auto& [key, value] : body.items()) {
        if (key == "installationId") {
            if (!text(value, 128)) {
                return invalidField("\"installationId\" must be text of 1 to 128 characters");
            }
        } else if (key == "deviceToken") {
            if (!value.is_string() || value.get_ref<const std::string&>().size() > 2048 ||
                value.get_ref<const std::string&>().size() % 2 != 0 ||
                !isLowercaseHex(value.get<std::string>())) {
                return invalidField("\"deviceToken\" must be lowercase hexadecimal, two digits per byte");
            }
        } else if (key == "channels") {
            if (!value.is_array() || !std::all_of(value.begin(), value.end(),
                                                  [&](const json& channel) { return text(channel, 128); })) {
                return invalidField("\"channels\" must be a list of channel names");
            }
        } else if (key == "deviceType") {
            if (!text(value, 32)) {
                return invalidField("\"deviceType\" must be text of 1 to 32 characters");
            }
        } else {
            return invalidField("unknown installation field \"" + excerpt(key) +
                                "\"; known: installationId, deviceToken, channels, deviceType");
        }
    }
    // installationId is required only on creation, where createInstallation uses it to find an
    // existing record.
    if (requireInstallationId && !body.contains("installationId")) {
        return invalidField("a new installation needs an \"installationId\"");
    }
    return std::nullopt;
}

// At most nine digits keeps the value well inside size_t, so from_chars cannot overflow; values
// above maxLimit are then refused. "05" gives 5, while "", "-1" and "1.0" give nullopt.
std::optional<std::size_t> parseLimit(const std::string& text)
{
    std::size_t value = 0;
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > RequestHandler::maxLimit) {
        return std::nullopt;
    }
    return value;
}

// Store failures reach the client as 500 with the store's own message.
ApiError storeFailure(const foundation::Error& error)
{
    return {500, ErrorCode::internalError, error.message};
}

} // namespace

// store and files are dereferenced without checks in the routes, so both must be non-null.
RequestHandler::RequestHandler(Credentials credentials, std::string baseURL, std::size_t maxBodyBytes,
                               std::shared_ptr<ObjectStore> store, std::shared_ptr<FileStore> files)
    : credentials_(std::move(credentials)), baseURL_(std::move(baseURL)), maxBodyBytes_(maxBodyBytes),
      store_(std::move(store)), files_(std::move(files))
{
}

// ensure_ascii false keeps non-ASCII text as UTF-8. The replace handler writes invalid UTF-8 as
// replacement characters instead of throwing from dump.
void RequestHandler::sendJson(httplib::Response& response, int status, const json& body)
{
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                         "application/json; charset=utf-8");
}

void RequestHandler::sendError(httplib::Response& response, const ApiError& error)
{
    sendJson(response, error.status, error.toJson());
}

// One message for both ways of exceeding the limit: the library's own 413 and the cut made in
// handleWithBody.
ApiError RequestHandler::tooLarge() const
{
    return {413, ErrorCode::bodyTooLarge,
            "the request body is larger than " + std::to_string(maxBodyBytes_) + " bytes"};
}

// Rewrites an error status the library has already set into this server's JSON error body. 413
// gets the over-limit text, 404 an unknown route, 5xx a generic internal error, and any other
// status a malformed-request error.
void RequestHandler::describeLibraryError(httplib::Response& response) const
{
    int status = response.status;
    if (status == 413) {
        sendError(response, tooLarge());
    } else if (status == 404) {
        sendError(response, {404, ErrorCode::unknownRoute, "no such route"});
    } else if (status >= 500) {
        sendError(response, {status, ErrorCode::internalError, "internal server error"});
    } else {
        sendError(response, {status, ErrorCode::badRequest, "malformed HTTP request"});
    }
}

bool RequestHandler::authorized(const httplib::Request& request) const
{
    // Both headers must equal the configured values exactly; there is no partial or
    // case-insensitive match.
    return request.get_header_value("X-Application-Id") == credentials_.applicationId &&
           request.get_header_value("X-Client-Key") == credentials_.clientKey;
}

bool RequestHandler::screen(const httplib::Request& request, httplib::Response& response) const
{
    // The library would cut every answer to the ranges asked for, refusals included, and repeat the
    // content once per range; only serveFile honours a Range, and it cuts the file itself. (The
    // request is the library's own non-const object, handed on as const.)
    const_cast<httplib::Request&>(request).ranges.clear();
    // Before anything is read, let alone decoded: a request without the keys costs its headers only.
    if (!authorized(request)) {
        sendError(response, {401, ErrorCode::unauthorized,
                             "unauthorized: missing or wrong X-Application-Id or X-Client-Key"});
        // true means a response is already written here.
        return true;
    }
    const auto& method = request.method;
    // A body-carrying method with neither Content-Length nor Transfer-Encoding has no body to
    // read. It goes straight to handle with an empty body, which routes that parse a body refuse
    // as empty.
    bool carriesBody = method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
    if (!carriesBody || request.has_header("Content-Length") || request.has_header("Transfer-Encoding")) {
        return false;
    }
    handle(request, std::string(), response);
    return true;
}

void RequestHandler::handleWithBody(const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader) const
{
    std::string body;
    bool overLimit = false;
    // Reading stops at the limit, before the rest is decoded; the server drops what the client
    // still sends after the answer.
    bool complete = reader([&](const char* data, std::size_t length) {
        // Compares the chunk against the room left instead of adding sizes, so nothing overflows.
        // body never exceeds the limit, so the subtraction stays non-negative. With a limit of 10
        // and 8 bytes held, a 3-byte chunk is refused.
        if (length > maxBodyBytes_ - body.size()) {
            overLimit = true;
            // Returning false stops the reader, and the partial body is discarded.
            body.clear();
            return false;
        }
        body.append(data, length);
        return true;
    });
    // The library sets 413 itself when the declared Content-Length is over the limit. It decodes
    // gzip, deflate and br, and passes any other Content-Encoding through undecoded.
    auto encoding = request.get_header_value("Content-Encoding");
    // Any other Content-Encoding value, including a list such as "gzip, br", arrives still encoded
    // and is answered with 415 instead of being parsed.
    bool decoded = encoding.empty() || encoding == "identity" || encoding == "gzip" ||
                   encoding == "deflate" || encoding == "br";
    // Size is reported before encoding and read failure, because an over-limit read also leaves
    // complete false.
    if (overLimit || response.status == 413) {
        sendError(response, tooLarge());
    } else if (response.status == 415 || !decoded) {
        sendError(response, {415, ErrorCode::badRequest, "unsupported Content-Encoding of the request body"});
    } else if (!complete) {
        sendError(response, {400, ErrorCode::badRequest, "the request body could not be read"});
    } else {
        handle(request, body, response);
    }
}

void RequestHandler::handle(const httplib::Request& request, const std::string& body,
                            httplib::Response& response) const
{
    try {
        auto target = parseTarget(request.path);
        if (target.resource == Resource::none) {
            sendError(response, {404, ErrorCode::unknownRoute, "no such route: " + excerpt(request.path)});
            return;
        }
        // HEAD goes through the same route as GET and builds the same response.
        auto method = request.method == "HEAD" ? std::string("GET") : request.method;
        if (target.resource == Resource::objectClass && method == "GET") {
            query(target.name, request, response);
        } else if (target.resource == Resource::objectClass && method == "POST") {
            create(target.name, body, response);
        } else if (target.resource == Resource::installations && method == "POST") {
            createInstallation(body, response);
        } else if (target.resource == Resource::installation && method == "PUT") {
            updateInstallation(target.name, body, response);
        } else if (target.resource == Resource::file && method == "GET") {
            serveFile(target.name, request, response);
        } else {
            sendError(response, {405, ErrorCode::methodNotAllowed,
                                 request.method + " is not allowed on " + excerpt(request.path)});
            response.set_header("Allow", allowedMethods(target.resource));
        }
    } catch (const std::exception& error) {
        sendError(response,
                  {500, ErrorCode::internalError, std::string("internal server error: ") + error.what()});
    }
}

// Returns only objects whose ACL grants public read. They are converted to wire form, sorted and
// then cut to the limit, which is defaultLimit when absent; a limit of 0 gives an empty list.
void RequestHandler::query(const std::string& className, const httplib::Request& request,
                           httplib::Response& response) const
{
    if (!isFieldName(className)) {
        sendError(response, {400, ErrorCode::invalidClassName, "invalid class name: " + excerpt(className)});
        return;
    }
    QueryOrder order;
    std::size_t limit = defaultLimit;
    // Reparsed from the raw target, so each parameter splits at its first '='.
    auto parameters = QueryParameters::parse(request.target);
    for (const auto& [name, value] : parameters) {
        // A name given twice is refused before its value is looked at, as in ?limit=1&limit=2.
        if (parameters.count(name) > 1) {
            sendError(response, {400, ErrorCode::invalidQuery,
                                 "query parameter \"" + excerpt(name) + "\" given twice"});
            return;
        }
        if (name == "order") {
            auto parsed = QueryOrder::parse(value);
            if (!parsed) {
                sendError(response, {400, ErrorCode::invalidQuery, parsed.error().message});
                return;
            }
            order = std::move(*parsed);
        } else if (name == "limit") {
            auto parsed = parseLimit(value);
            if (!parsed) {
                sendError(response, {400, ErrorCode::invalidQuery,
                                     "invalid limit \"" + excerpt(value) + "\": a whole number from 0 to " +
                                         std::to_string(maxLimit)});
                return;
            }
            limit = *parsed;
        } else {
            sendError(response, {400, ErrorCode::invalidQuery,
                                 "unknown query parameter \"" + excerpt(name) + "\"; known: order, limit"});
            return;
        }
    }
    auto objects = store_->publiclyReadable(className);
    if (!objects) {
        sendError(response, storeFailure(objects.error()));
        return;
    }
    std::vector<json> results;
    results.reserve(objects->size());
    for (const auto& object : *objects) {
        results.push_back(toWire(object));
    }
    // Sorting comes before the cut, so the limit keeps the first objects in the requested order.
    // With no order parameter there are no keys, precedes is always false, and the store's
    // creation order stays.
    order.sort(results);
    if (results.size() > limit) {
        results.resize(limit);
    }
    sendJson(response, 200, {{"results", std::move(results)}});
}

// Every key is validated before anything is stored, so a body with one bad field creates nothing.
// ACL is taken out of the fields and checked on its own. Every other key must be an unreserved
// field name, and file-shaped values must pass validateValue.
void RequestHandler::create(const std::string& className, const std::string& text,
                            httplib::Response& response) const
{
    if (!isFieldName(className)) {
        sendError(response, {400, ErrorCode::invalidClassName, "invalid class name: " + excerpt(className)});
        return;
    }
    auto body = RequestBody::parse(text, maxDepth);
    if (body.error) {
        sendError(response, *body.error);
        return;
    }
    NewObject object;
    for (auto& [key, value] : body.value.items()) {
        if (key == "ACL") {
            if (auto error = validateAcl(value)) {
                sendError(response, *error);
                return;
            }
            object.acl = value;
            continue;
        }
        if (isReserved(key) || !isFieldName(key)) {
            sendError(response, invalidField("invalid field name \"" + excerpt(key) +
                                             "\": a letter, then letters, digits or '_' (objectId, createdAt "
                                             "and updatedAt are set by the server)"));
            return;
        }
        if (auto error = validateValue(key, value)) {
            sendError(response, *error);
            return;
        }
        object.fields[key] = value;
    }
    auto created = store_->create(className, object);
    if (!created) {
        sendError(response, storeFailure(created.error()));
        return;
    }
    // The 201 answer carries only the new id and creation time.
    sendJson(response, 201, {{"objectId", created->objectId}, {"createdAt", created->createdAt}});
}

void RequestHandler::createInstallation(const std::string& text, httplib::Response& response) const
{
    auto body = RequestBody::parse(text, maxDepth);
    if (body.error) {
        sendError(response, *body.error);
        return;
    }
    // After this check installationId is present and is text, so the get<std::string> below cannot
    // throw. The whole body becomes the fields, and the ACL is an empty object with no public
    // read.
    if (auto error = validateInstallation(body.value, true)) {
        sendError(response, *error);
        return;
    }
    // A client that lost its object id but kept its installation id gets its record back rather
    // than a second one.
    auto saved = store_->createOrUpdate(installationClass, "installationId",
                                        body.value["installationId"].get<std::string>(),
                                        NewObject{body.value, json::object()});
    if (!saved) {
        sendError(response, storeFailure(saved.error()));
        return;
    }
    const auto& object = saved->object;
    // 201 for a new record; 200 with updatedAt when a record with the same installationId already
    // existed.
    if (saved->created) {
        sendJson(response, 201, {{"objectId", object.objectId}, {"createdAt", object.createdAt}});
    } else {
        sendJson(response, 200,
                 {{"objectId", object.objectId},
                  {"createdAt", object.createdAt},
                  {"updatedAt", object.updatedAt}});
    }
}

// The body is checked before the store is touched. The record is read first only to refuse a
// changed installationId. update's own not-found answer is handled the same way as find's.
void RequestHandler::updateInstallation(const std::string& objectId, const std::string& text,
                                        httplib::Response& response) const
{
    auto body = RequestBody::parse(text, maxDepth);
    if (body.error) {
        sendError(response, *body.error);
        return;
    }
    if (auto error = validateInstallation(body.value, false)) {
        sendError(response, *error);
        return;
    }
    auto existing = store_->find(installationClass, objectId);
    if (!existing) {
        sendError(response, storeFailure(existing.error()));
        return;
    }
    if (!*existing) {
        sendError(response, {404, ErrorCode::objectNotFound, "no installation " + excerpt(objectId)});
        return;
    }
    auto id = body.value.find("installationId");
    // Resending the same installationId is allowed. Only a different value, compared as JSON
    // against the stored field (null when absent), is refused.
    if (id != body.value.end() && *id != (*existing)->fields.value("installationId", json())) {
        sendError(response, invalidField("an installation's \"installationId\" cannot change"));
        return;
    }
    auto updated = store_->update(installationClass, objectId, body.value);
    if (!updated) {
        sendError(response, storeFailure(updated.error()));
        return;
    }
    if (!*updated) {
        sendError(response, {404, ErrorCode::objectNotFound, "no installation " + excerpt(objectId)});
        return;
    }
    sendJson(response, 200, {{"updatedAt", (*updated)->updatedAt}});
}

void RequestHandler::serveFile(const std::string& name, const httplib::Request& request,
                               httplib::Response& response) const
{
    // read answers a store failure, no file (404), or the file's bytes.
    auto bytes = files_->read(name);
    if (!bytes) {
        sendError(response, storeFailure(bytes.error()));
        return;
    }
    if (!*bytes) {
        sendError(response, {404, ErrorCode::objectNotFound, "no file named " + excerpt(name)});
        return;
    }
    const auto& content = **bytes;
    // The Range header is parsed here because screen cleared the library's ranges.
    // FileRange::choose then picks the whole file, one part, or unsatisfiable from the parsed
    // ranges and the file size.
    httplib::Ranges asked;
    if (request.has_header("Range")) {
        httplib::detail::parse_range_header(request.get_header_value("Range"), asked);
    }
    auto range = FileRange::choose(asked, content.size());
    switch (range.kind) {
    case FileRange::Kind::whole:
        response.status = 200;
        response.set_content(content, FileStore::contentType(name));
        break;
    case FileRange::Kind::part:
        response.status = 206;
        // The end is inclusive. For a 1000-byte file, offset 0 and length 100 give "bytes
        // 0-99/1000".
        response.set_header("Content-Range", "bytes " + std::to_string(range.offset) + "-" +
                                                 std::to_string(range.offset + range.length - 1) + "/" +
                                                 std::to_string(content.size()));
        response.set_content(content.substr(range.offset, range.length), FileStore::contentType(name));
        break;
    case FileRange::Kind::unsatisfiable:
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(content.size()));
        break;
    }
}

// Starts from the stored object's JSON and overwrites the url of each file field whose named file
// exists. A field naming a.png gets baseURL_ followed by "files/a.png"; a field naming a missing
// file keeps its url as stored.
json RequestHandler::toWire(const StoredObject& object) const
{
    auto wire = object.toJson();
    for (auto& [key, value] : object.fields.items()) {
        if (isFileValue(value)) {
            const auto& name = value["name"];
            if (name.is_string() && files_->contains(name.get<std::string>())) {
                wire[key]["url"] = baseURL_ + "files/" + name.get<std::string>();
            }
        }
    }
    return wire;
}

} // namespace devbackend
