#pragma once

#include "tools/dev-backend/ApiError.h"
#include "tools/dev-backend/FileStore.h"
#include "tools/dev-backend/ObjectStore.h"

#include <cstddef>
#include <httplib.h>
#include <memory>
#include <optional>
#include <string>

namespace devbackend {

struct Credentials {
    std::string applicationId;
    std::string clientKey;
};

/*
 * The routes of the backend protocol, independent of sockets:
 *   GET  /1/classes/{Class}?order=...&limit=N   publicly readable objects, sorted and limited
 *   POST /1/classes/{Class}                     create an object with its fields and "ACL"
 *   POST /1/installations                       create (or, for a known installationId, update)
 *   PUT  /1/installations/{objectId}            update an installation
 *   GET  /1/files/{name}                        the bytes of a stored file
 * Every request must carry the application id and client key; every refusal is a 4xx answer with
 * {"code": n, "error": "text"} (see ApiError.h). Names of class "_Installation" and other names
 * starting with '_' are the server's own and cannot be queried.
 */
class RequestHandler {
public:
    static constexpr std::size_t defaultLimit = 100;
    static constexpr std::size_t maxLimit = 2000;
    static constexpr int maxDepth = 32;
    static constexpr const char* installationClass = "_Installation";

    RequestHandler(Credentials credentials, std::string baseURL, std::size_t maxBodyBytes,
                   std::shared_ptr<ObjectStore> store, std::shared_ptr<FileStore> files);

    // Runs before the library looks for a request body. A body-carrying method with neither
    // Content-Length nor Transfer-Encoding has no body; the library would wait for one until the
    // client hangs up, so it is handled here at once. True when it answered.
    bool screen(const httplib::Request& request, httplib::Response& response) const;
    // Reads the body (chunked or not, decompressed by the library) up to the size limit, then handles
    // the request.
    void handleWithBody(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader) const;
    void handle(const httplib::Request& request, const std::string& body, httplib::Response& response) const;

    // The error JSON for an answer the library made on its own (a bad request line, say).
    void describeLibraryError(httplib::Response& response) const;

    static void sendJson(httplib::Response& response, int status, const nlohmann::json& body);
    static void sendError(httplib::Response& response, const ApiError& error);

private:
    bool authorized(const httplib::Request& request) const;
    ApiError tooLarge() const;
    void query(const std::string& className, const httplib::Request& request,
               httplib::Response& response) const;
    void create(const std::string& className, const std::string& body, httplib::Response& response) const;
    void createInstallation(const std::string& body, httplib::Response& response) const;
    void updateInstallation(const std::string& objectId, const std::string& body,
                            httplib::Response& response) const;
    void serveFile(const std::string& name, const httplib::Request& request,
                   httplib::Response& response) const;
    // The wire form of an object, with the URL of every file the server holds filled in.
    nlohmann::json toWire(const StoredObject& object) const;

    Credentials credentials_;
    std::string baseURL_;
    std::size_t maxBodyBytes_;
    std::shared_ptr<ObjectStore> store_;
    std::shared_ptr<FileStore> files_;
};

} // namespace devbackend
