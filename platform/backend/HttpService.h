#pragma once

#include "platform/backend/ClientConfiguration.h"
#include "platform/backend/Service.h"
#include "platform/dispatch/WorkerPool.h"

#include <atomic>
#include <string>

namespace backend {

/*
 * The backend over HTTP(S) with libcurl.
 *
 * 1. Every request runs as one task on the service's own worker threads, never on the caller's.
 * 2. A transfer is bounded: connect timeout, overall timeout (across redirects), a low-speed abort,
 *    and a body limit counted as bytes arrive (the transfer stops the moment it is exceeded).
 * 3. Only http and https are spoken, TLS peers and host names are always verified, and redirects are
 *    followed by hand, at most `maxRedirects`, so that the application id and client key go only to
 *    the server's own origin (scheme, host and port); a file URL elsewhere gets no credentials.
 *    Requests other than GET follow only 307/308, which keep their method and body.
 * 4. Every outcome reaches `done` exactly once: the parsed answer, or an error naming the route and
 *    the reason. Destroying the service aborts transfers under way and waits for its threads.
 */
class HttpService : public Service {
public:
    explicit HttpService(const ClientConfiguration& configuration, unsigned threadCount = 4);
    ~HttpService() override;

    void findObjects(QueryRequest request, std::function<void(QueryResponse)> done) override;
    void saveObject(ObjectRecord record, std::function<void(SaveResponse)> done) override;
    void saveInstallation(InstallationRecord record, std::function<void(SaveResponse)> done) override;
    void fetchFile(File file, std::function<void(FileResponse)> done) override;

    struct Request {
        std::string method;
        std::string url;
        std::string route; // what the caller asked, for messages: `query on "Data" (GET classes/Data)`
        std::optional<std::string> body;
    };
    struct Reply {
        std::optional<Error> error; // transport, timeout, size, or a non-2xx status
        long status = 0;
        std::string body;
    };
    // Runs one request on the calling thread, following redirects. Public for tests of the transport.
    Reply perform(const Request& request) const;

private:
    // Objects and installations answer a save alike: created or updated, or an error.
    void sendSave(Request http, bool creating, std::function<void(SaveResponse)> done);
    bool sameOriginAsServer(const std::string& url) const;

    ClientConfiguration configuration_;
    std::string serverOrigin_;
    std::atomic<bool> stopping_{false};
    dispatch::WorkerPool pool_; // last: destroyed first, while the rest is still alive
};

} // namespace backend
