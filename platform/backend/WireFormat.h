#pragma once

#include "platform/backend/Error.h"
#include "platform/backend/ObjectRecord.h"
#include "platform/backend/Service.h"
#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

/*
 * The JSON of the wire protocol, both ways. Reading is strict: anything that is not exactly the
 * protocol's shape is an error naming where it went wrong, never a partial result.
 *
 * Values: text, integer (a number written without fraction or exponent), number, boolean, null,
 * array, object; a file is {"type": "file", "name": ..., "url": ...} and a date
 * {"type": "date", "iso": "2024-03-01T12:00:05.250Z"}. An object whose "type" is "file" or "date"
 * must carry those fields as text; further fields are ignored, and a file may lack its "url" (the
 * server no longer holds it). Nesting deeper than `maxDepth` is refused.
 * Answers: read within bounds (foundation::JsonReader): nesting deeper than `maxAnswerDepth`, more
 * than `maxAnswerValues` values or an integer beyond 64 bits fails the whole answer.
 * Objects: {"objectId", "createdAt", "updatedAt" (ISO text), "ACL", key: value...}.
 * ACL: {} grants nothing; {"*": {"read": true, "write": true}} grants public access.
 */
namespace wire {

constexpr int maxDepth = 64;
// The protocol nests a few levels; these keep a hostile answer's tree within a few times the body cap.
constexpr int maxAnswerDepth = 64;
constexpr std::size_t maxAnswerValues = std::size_t{1} << 20;
// What the server sends for a query without a limit.
constexpr std::size_t defaultQueryLimit = 100;

foundation::Result<Value> valueFromJson(const nlohmann::json& json);
// Fails for numbers that are not finite (JSON has no form for them).
foundation::Result<nlohmann::json> valueToJson(const Value& value);

nlohmann::json aclToJson(const ACL& acl);
foundation::Result<ACL> aclFromJson(const nlohmann::json& json);

// The body of a create or update: the fields, and "ACL" when the record has one.
foundation::Result<nlohmann::json> recordToJson(const ObjectRecord& record);
foundation::Result<ObjectRecord> recordFromJson(const std::string& className, const nlohmann::json& json);

// At most `limit` records: results past it are dropped unread.
foundation::Result<std::vector<ObjectRecord>> parseQueryResponse(const std::string& className,
                                                                 std::string_view body, std::size_t limit);
// 201 {"objectId", "createdAt"} or 200 {"updatedAt"}; `creating` says which is required.
foundation::Result<SaveResponse> parseSaveResponse(std::string_view body, bool creating);

nlohmann::json installationToJson(const InstallationRecord& record);

// {"code": n, "error": "text"} from a non-2xx answer; none when the body is not that shape.
std::optional<std::pair<int, std::string>> parseErrorBody(std::string_view body);

// Ids go into URL paths: letters, digits, '-' and '_', 1 to 64 of them.
bool isValidObjectId(std::string_view id);

} // namespace wire
} // namespace backend
