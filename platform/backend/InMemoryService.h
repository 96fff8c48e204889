#pragma once

#include "platform/backend/Service.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace backend {

/*
 * A backend held in memory, for tests: classes of objects, files and installation records, with the
 * server's rules that callers can see (ids and dates assigned on create, queries ordered and limited,
 * only objects whose ACL grants public read returned, so a save without an ACL is private). It answers
 * inside the call; the public classes still deliver on the main queue later.
 *
 * Scripting: each `…Next…` call affects the next request of that kind only; several queue up in order.
 * Records: every request is remembered so tests can inspect what was sent.
 */
class InMemoryService : public Service {
public:
    // The store, as a test lays it out. Ids and dates are assigned when missing, and an object without
    // an ACL gets public read, so that queries find it.
    ObjectRecord addObject(ObjectRecord record);
    ObjectRecord addObject(std::string className, Map values);
    File addFile(std::string name, std::vector<std::uint8_t> bytes);
    std::vector<ObjectRecord> objects(const std::string& className) const;
    std::vector<InstallationRecord> installations() const;

    // Scripting.
    void failNextQuery(Error error = scriptedError());
    void answerNextQueryWithNothing();
    void failNextSave(Error error = scriptedError());
    void failNextFetch(Error error = scriptedError());
    void answerNextFetchWithNoData();

    // What was asked.
    std::vector<QueryRequest> queries() const;
    std::vector<ObjectRecord> savedObjects() const;
    std::vector<InstallationRecord> savedInstallations() const;
    std::vector<File> fetchedFiles() const;

    static Error scriptedError();

    void findObjects(QueryRequest request, std::function<void(QueryResponse)> done) override;
    void saveObject(ObjectRecord record, std::function<void(SaveResponse)> done) override;
    void saveInstallation(InstallationRecord record, std::function<void(SaveResponse)> done) override;
    void fetchFile(File file, std::function<void(FileResponse)> done) override;

private:
    enum class Script { Fail, Nothing };
    struct Scripted {
        Script script;
        Error error;
    };

    std::string nextId();
    Date now() const;
    static std::optional<Scripted> take(std::deque<Scripted>& queue);

    mutable std::mutex mutex_;
    std::uint64_t counter_ = 0;
    std::map<std::string, std::vector<ObjectRecord>> classes_;
    std::map<std::string, std::vector<std::uint8_t>> files_;  // by URL
    std::map<std::string, InstallationRecord> installations_; // by object id
    std::deque<Scripted> queryScript_, saveScript_, fetchScript_;
    std::vector<QueryRequest> queries_;
    std::vector<ObjectRecord> saved_;
    std::vector<InstallationRecord> savedInstallations_;
    std::vector<File> fetched_;
};

} // namespace backend
