/*
 * Implements a backend held in memory for tests: objects grouped by class name, file bytes by URL
 * and installations by object id, all guarded by one mutex. Each request first logs what was
 * asked. It then takes one entry from its own script queue, which makes it fail or answer empty;
 * with no entry, it applies the store's rules. The lock is released before `done` runs, so a
 * completion may call back into the service without deadlocking. Object and installation saves
 * take from the same script queue, and one counter supplies ids for objects, files and
 * installations.
 */
#include "platform/backend/InMemoryService.h"

#include "platform/backend/ValueOrdering.h"

#include <algorithm>
#include <chrono>

namespace backend {

Error InMemoryService::scriptedError()
{
    // The default error for the failNext… calls: a server error with code 1, a code that
    // Installation does not treat as "record unknown".
    return Error{Error::Kind::Server, 1, "scripted failure"};
}

std::string InMemoryService::nextId()
{
    // Ten characters like the server's ids; a counter keeps them unique and predictable in tests.
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The counter is written as base-62 digits from the right, and the untouched leading places
    // stay 'A', the zero digit. For example, 1 gives "AAAAAAAAAB" and 62 gives "AAAAAAAABA".
    std::uint64_t n = ++counter_;
    std::string id(10, 'A');
    for (std::size_t i = id.size(); i-- > 0 && n > 0; n /= 62) {
        id[i] = alphabet[n % 62];
    }
    return id;
}

Date InMemoryService::now() const
{
    // Truncated to whole milliseconds.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

std::optional<InMemoryService::Scripted> InMemoryService::take(std::deque<Scripted>& queue)
{
    if (queue.empty()) {
        return std::nullopt;
    }
    // Taken from the front, so scripts apply in the order they were queued, one per request.
    Scripted next = queue.front();
    queue.pop_front();
    return next;
}

ObjectRecord InMemoryService::addObject(ObjectRecord record)
{
    std::lock_guard lock(mutex_);
    // Each field is filled only when it is missing, so a test can lay out fixed ids and dates.
    if (!record.objectId) {
        record.objectId = nextId();
    }
    if (!record.createdAt) {
        record.createdAt = now();
    }
    if (!record.updatedAt) {
        // A freshly added record has equal creation and update dates.
        record.updatedAt = record.createdAt;
    }
    if (!record.acl) {
        // Public read is what findObjects filters on, so without this a seeded object would never
        // be returned.
        record.acl.emplace().setPublicReadAccess(true);
    }
    // A copy is stored; the returned record carries the assigned id, dates and ACL.
    classes_[record.className].push_back(record);
    return record;
}

ObjectRecord InMemoryService::addObject(std::string className, Map values)
{
    ObjectRecord record;
    record.className = std::move(className);
    record.values = std::move(values);
    return addObject(std::move(record));
}

File InMemoryService::addFile(std::string name, std::vector<std::uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    // The id makes the URL unique even when two files share a name. fetchFile looks bytes up by
    // this exact URL.
    std::string url = "memory://files/" + nextId() + "/" + name;
    files_[url] = std::move(bytes);
    return File(std::move(name), std::move(url));
}

std::vector<ObjectRecord> InMemoryService::objects(const std::string& className) const
{
    std::lock_guard lock(mutex_);
    auto found = classes_.find(className);
    // A copy, so a test can inspect it while requests keep changing the store; an unknown class
    // gives an empty list.
    return found == classes_.end() ? std::vector<ObjectRecord>{} : found->second;
}

std::vector<InstallationRecord> InMemoryService::installations() const
{
    std::lock_guard lock(mutex_);
    std::vector<InstallationRecord> result;
    // Returned in object-id order, the order of the map.
    for (const auto& entry : installations_) {
        result.push_back(entry.second);
    }
    return result;
}

void InMemoryService::failNextQuery(Error error)
{
    std::lock_guard lock(mutex_);
    queryScript_.push_back({Script::Fail, std::move(error)});
}

void InMemoryService::answerNextQueryWithNothing()
{
    std::lock_guard lock(mutex_);
    queryScript_.push_back({Script::Nothing, {}});
}

void InMemoryService::failNextSave(Error error)
{
    std::lock_guard lock(mutex_);
    saveScript_.push_back({Script::Fail, std::move(error)});
}

void InMemoryService::failNextFetch(Error error)
{
    std::lock_guard lock(mutex_);
    fetchScript_.push_back({Script::Fail, std::move(error)});
}

void InMemoryService::answerNextFetchWithNoData()
{
    std::lock_guard lock(mutex_);
    fetchScript_.push_back({Script::Nothing, {}});
}

std::vector<QueryRequest> InMemoryService::queries() const
{
    std::lock_guard lock(mutex_);
    return queries_;
}

std::vector<ObjectRecord> InMemoryService::savedObjects() const
{
    std::lock_guard lock(mutex_);
    return saved_;
}

std::vector<InstallationRecord> InMemoryService::savedInstallations() const
{
    std::lock_guard lock(mutex_);
    return savedInstallations_;
}

std::vector<File> InMemoryService::fetchedFiles() const
{
    std::lock_guard lock(mutex_);
    return fetched_;
}

void InMemoryService::findObjects(QueryRequest request, std::function<void(QueryResponse)> done)
{
    QueryResponse response;
    {
        std::lock_guard lock(mutex_);
        queries_.push_back(request);
        // A Nothing entry leaves both objects and error empty, which callers see as neither a
        // result nor a failure.
        if (auto scripted = take(queryScript_)) {
            if (scripted->script == Script::Fail) {
                response.error = scripted->error;
            }
        } else {
            std::vector<ObjectRecord> found;
            if (auto stored = classes_.find(request.className); stored != classes_.end()) {
                for (const ObjectRecord& record : stored->second) {
                    // Records without an ACL are skipped. This includes those created through
                    // saveObject without one, since only addObject adds a default.
                    if (record.acl && record.acl->publicReadAccess()) {
                        found.push_back(record);
                    }
                }
            }
            // The records are ordered before the limit, so the limit keeps the first records of
            // the requested order.
            sortRecords(found, request.order);
            // With a limit of 2 over 5 matches, the first 2 are kept. A limit of 0 gives an empty
            // list.
            if (request.limit && found.size() > static_cast<std::size_t>(*request.limit)) {
                found.resize(static_cast<std::size_t>(*request.limit));
            }
            response.objects = std::move(found);
        }
    }
    done(std::move(response));
}

void InMemoryService::saveObject(ObjectRecord record, std::function<void(SaveResponse)> done)
{
    SaveResponse response;
    {
        std::lock_guard lock(mutex_);
        // Logged exactly as sent, before any id is assigned, and even when the save then fails.
        saved_.push_back(record);
        if (auto scripted = take(saveScript_)) {
            // Only failNextSave fills this queue, and always with Fail, so a scripted save always
            // reports an error.
            response.error = scripted->error;
        } else if (!record.objectId) {
            // Create path: the id and dates are assigned here, and the ACL stays as sent.
            record.objectId = nextId();
            record.createdAt = now();
            record.updatedAt = record.createdAt;
            classes_[record.className].push_back(record);
            response.objectId = record.objectId;
            response.createdAt = record.createdAt;
        } else {
            // operator[] adds an empty entry for an unknown class; the search then fails and
            // reports code 101.
            auto& stored = classes_[record.className];
            auto found = std::find_if(stored.begin(), stored.end(),
                                      [&](const ObjectRecord& r) { return r.objectId == record.objectId; });
            if (found == stored.end()) {
                response.error =
                    Error{Error::Kind::Server, 101,
                          "updating \"" + record.className + "\" " + *record.objectId + ": object not found"};
            } else {
                // The update merges the sent keys over the stored ones. Keys that were not sent
                // are kept, so an update never deletes a stored key. createdAt is left unchanged.
                for (auto& [key, value] : record.values) {
                    found->values.insert_or_assign(key, value);
                }
                if (record.acl) {
                    found->acl = record.acl;
                }
                found->updatedAt = now();
                response.updatedAt = found->updatedAt;
            }
        }
    }
    done(std::move(response));
}

void InMemoryService::saveInstallation(InstallationRecord record, std::function<void(SaveResponse)> done)
{
    SaveResponse response;
    {
        std::lock_guard lock(mutex_);
        // Logged as sent, before the script or the store is consulted.
        savedInstallations_.push_back(record);
        if (auto scripted = take(saveScript_)) {
            response.error = scripted->error;
        } else if (!record.objectId) {
            record.objectId = nextId();
            // No dates are stored on installations; createdAt exists only in the response.
            installations_[*record.objectId] = record;
            response.objectId = record.objectId;
            response.createdAt = now();
        } else if (auto found = installations_.find(*record.objectId); found != installations_.end()) {
            // Unlike objects, an installation update replaces the whole stored record.
            found->second = record;
            response.updatedAt = now();
        } else {
            // Code 101 is one of the two codes Installation::finishSave reads as "unknown to the
            // server" and answers by creating the record again.
            response.error = Error{Error::Kind::Server, 101,
                                   "updating installation " + *record.objectId + ": object not found"};
        }
    }
    done(std::move(response));
}

void InMemoryService::fetchFile(File file, std::function<void(FileResponse)> done)
{
    FileResponse response;
    {
        std::lock_guard lock(mutex_);
        fetched_.push_back(file);
        if (auto scripted = take(fetchScript_)) {
            // A Nothing entry leaves both data and error empty.
            if (scripted->script == Script::Fail) {
                response.error = scripted->error;
            }
        } else if (auto found = files_.find(file.url()); found != files_.end()) {
            // A copy of the stored bytes.
            response.data = found->second;
        } else {
            response.error = Error{Error::Kind::Server, 404, "file \"" + file.name() + "\": not found"};
        }
    }
    done(std::move(response));
}

} // namespace backend
