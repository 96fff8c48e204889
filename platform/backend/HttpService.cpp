/*
 * Implements the Service calls over libcurl. Each public call validates its input, builds a
 * Request with the full URL and a route text for messages, and queues one task on pool_. In that
 * task, perform runs the transfer hop by hop, and the task turns the Reply into the caller's
 * response. Every task captures this, and pool_ is destroyed before the other members, so
 * configuration_ and stopping_ outlive any task still running; stopping_ is shared by perform and
 * the curl progress callback so the destructor can cut transfers short.
 */
#include "platform/backend/HttpService.h"

#include "platform/backend/WireFormat.h"

#include <chrono>
#include <cmath>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace backend {

namespace {

// curl_global_init must run before other curl calls and is not thread-safe, so call_once runs it
// at most once per process however many services are built.
void initializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "scheme://host:port" with the scheme's default port filled in; empty when the URL does not parse.
std::string originOf(const std::string& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    auto part = [&](CURLUPart which, unsigned flags) {
        char* text = nullptr;
        std::string result;
        if (curl_url_get(handle.get(), which, &text, flags) == CURLUE_OK && text) {
            result = text;
        }
        curl_free(text);
        return result;
    };
    std::string scheme = part(CURLUPART_SCHEME, 0);
    std::string host = part(CURLUPART_HOST, 0);
    std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (char& c : host) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (scheme.empty() || host.empty()) {
        return {};
    }
    return scheme + "://" + host + ":" + port;
}

// Write target for one transfer: body collects the bytes, limit is maxResponseBytes, and exceeded
// records that the limit, not the network, ended it.
struct Sink {
    std::string* body;
    std::size_t limit;
    bool exceeded = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* sink = static_cast<Sink*>(context);
    std::size_t bytes = size * count;
    // Counted as bytes arrive, so a body without a declared length is still cut off: with a
    // 1000-byte limit, 800 bytes held and a 300-byte chunk, the transfer stops without appending
    // the chunk.
    if (sink->body->size() + bytes > sink->limit) {
        sink->exceeded = true;
        return 0; // makes curl stop with a write error
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Curl aborts the transfer when this returns nonzero; the context is stopping_, so a shutdown ends
// a transfer even while it waits for data.
int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(context)->load() ? 1 : 0;
}

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The message always carries the HTTP status; when the body parses as a server error, its code
// replaces the status in code and its text is appended.
Error serverError(const std::string& route, long status, const std::string& body)
{
    std::string message = route + ": HTTP " + std::to_string(status);
    int code = static_cast<int>(status);
    if (auto parsed = wire::parseErrorBody(body)) {
        code = parsed->first;
        message += ": " + parsed->second + " (code " + std::to_string(parsed->first) + ")";
    }
    return Error{Error::Kind::Server, code, std::move(message)};
}

std::string describeFile(const File& file)
{
    return "file \"" + file.name() + "\" (GET)";
}

} // namespace

HttpService::HttpService(const ClientConfiguration& configuration, unsigned threadCount)
    : configuration_(configuration), pool_("backend-http", threadCount == 0 ? 1 : threadCount)
{
    initializeCurlOnce();
    configuration_.service.reset(); // the configuration may name this very service
    // Computed once; when the server URL does not parse, the origin is empty and
    // sameOriginAsServer is false for every URL, so no request carries the credentials.
    serverOrigin_ = originOf(configuration_.server);
}

HttpService::~HttpService()
{
    // Runs before any member is destroyed, so transfers still running see it at their next hop or
    // progress callback and end with a shut-down error.
    stopping_ = true;
}

bool HttpService::sameOriginAsServer(const std::string& url) const
{
    return !serverOrigin_.empty() && originOf(url) == serverOrigin_;
}

// Each hop uses a fresh easy handle and the same overall deadline; a redirect only replaces url
// and loops, and any other outcome returns.
HttpService::Reply HttpService::perform(const Request& request) const
{
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole chain: with a 60 s timeout and a first hop taking 45 s, the
    // second hop gets at most 15000 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(
                                             static_cast<long long>(configuration_.timeoutSeconds * 1000.0));
    auto fail = [&](Error::Kind kind, const std::string& reason, int code = 0) {
        Reply reply;
        reply.error = Error{kind, code, request.route + ": " + reason};
        return reply;
    };

    std::string url = request.url;
    std::string method = request.method;
    std::optional<std::string> body = request.body;
    for (long hop = 0;; ++hop) {
        if (stopping_) {
            return fail(Error::Kind::Transport, "the backend client was shut down");
        }
        auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Checked before the transfer because a CURLOPT_TIMEOUT_MS of 0 would mean no timeout at
        // all.
        if (remaining <= 0) {
            return fail(Error::Kind::Timeout,
                        "timed out after " +
                            std::to_string(std::lround(configuration_.timeoutSeconds * 1000)) + " ms");
        }
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) {
            return fail(Error::Kind::Transport, "cannot create a transfer");
        }
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
        auto addHeader = [&](const std::string& line) {
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
        };
        addHeader("Accept: application/json");
        // An empty Expect header stops curl from sending "Expect: 100-continue" and waiting for an
        // interim reply before the body.
        addHeader("Expect:");
        // Decided per hop from the current URL, so a redirect to another origin drops the
        // application id and client key.
        if (sameOriginAsServer(url)) {
            addHeader("X-Application-Id: " + configuration_.applicationId);
            addHeader("X-Client-Key: " + configuration_.clientKey);
        }
        if (body) {
            addHeader("Content-Type: application/json");
        }

        Reply reply;
        Sink sink{&reply.body, configuration_.maxResponseBytes};
        char errorText[CURL_ERROR_SIZE] = {};
        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Curl must not follow redirects itself: the loop does, so it can re-check the origin and
        // the method at every hop.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, configuration_.maxRedirects);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        // Needed for timeouts on worker threads, since without it curl may use signals for DNS
        // timeouts.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(h, CURLOPT_USERAGENT, "wallpapers-backend-client/1");
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(configuration_.connectTimeoutSeconds * 1000.0));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, configuration_.lowSpeedBytesPerSecond);
        // Rounds to whole seconds: 30.0 stays 30, and 2.6 becomes 3.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(configuration_.lowSpeedSeconds + 0.5));
        // Lets curl refuse a response whose announced length is already over the limit, before its
        // body is read.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(configuration_.maxResponseBytes));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        // Progress callbacks are off by default; turning them on is what lets progress see
        // stopping_.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stopping_);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
        // POSTFIELDS alone makes the transfer a POST, so other verbs such as PUT are named through
        // CUSTOMREQUEST.
        if (method == "POST") {
            curl_easy_setopt(h, CURLOPT_POST, 1L);
        } else if (method != "GET") {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        // Curl reads the body from this pointer during curl_easy_perform; body is a local copy
        // that lives through every hop.
        if (body) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
        }

        CURLcode result = curl_easy_perform(h);
        if (result != CURLE_OK) {
            std::string reason = errorText[0] ? errorText : curl_easy_strerror(result);
            // Checked first because a stop by writeBody surfaces as a generic write error from
            // curl, and only sink.exceeded tells it apart.
            if (sink.exceeded || result == CURLE_FILESIZE_EXCEEDED) {
                return fail(Error::Kind::TooLarge, "the response is larger than " +
                                                       std::to_string(configuration_.maxResponseBytes) +
                                                       " bytes");
            }
            if (result == CURLE_OPERATION_TIMEDOUT) {
                return fail(Error::Kind::Timeout, reason);
            }
            if (result == CURLE_ABORTED_BY_CALLBACK) {
                return fail(Error::Kind::Transport, "the backend client was shut down");
            }
            return fail(Error::Kind::Transport, reason);
        }
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
        if (isRedirect(reply.status)) {
            char* location = nullptr;
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
            if (!location) {
                return fail(Error::Kind::Server,
                            "HTTP " + std::to_string(reply.status) + " redirect without a location",
                            static_cast<int>(reply.status));
            }
            // hop counts redirects already followed: with maxRedirects 5, redirects at hops 0 to 4
            // are followed and one received at hop 5 fails.
            if (hop >= configuration_.maxRedirects) {
                return fail(Error::Kind::Transport,
                            "more than " + std::to_string(configuration_.maxRedirects) + " redirects");
            }
            // 301, 302 and 303 may turn a request into a GET without its body, so only 307 and 308
            // are followed for POST or PUT; a GET follows all five.
            if (method != "GET" && reply.status != 307 && reply.status != 308) {
                return fail(Error::Kind::Server,
                            "HTTP " + std::to_string(reply.status) + " redirect of a " + method + " request",
                            static_cast<int>(reply.status));
            }
            std::string next = location;
            std::string origin = originOf(next);
            // An unparsable location gives an empty origin, so it fails this test along with any
            // scheme other than http or https.
            if (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0) {
                return fail(Error::Kind::Transport, "redirected to a URL that is not http or https");
            }
            url = std::move(next);
            continue;
        }
        // A non-2xx reply still returns its body and status; the error set here is what callers
        // check first.
        if (reply.status < 200 || reply.status > 299) {
            reply.error = serverError(request.route, reply.status, reply.body);
        }
        return reply;
    }
}

// Builds the query string from order and limit: className "Data", order createdAt descending then
// name, and limit 10 give "classes/Data?order=-createdAt,name&limit=10".
void HttpService::findObjects(QueryRequest request, std::function<void(QueryResponse)> done)
{
    std::string path = "classes/" + request.className;
    std::string parameters;
    if (!request.order.empty()) {
        parameters += "order=";
        for (std::size_t i = 0; i < request.order.size(); ++i) {
            parameters +=
                (i ? "," : "") + std::string(request.order[i].descending ? "-" : "") + request.order[i].key;
        }
    }
    if (request.limit) {
        parameters +=
            (parameters.empty() ? "" : "&") + std::string("limit=") + std::to_string(*request.limit);
    }
    Request http{"GET", configuration_.server + path + (parameters.empty() ? "" : "?" + parameters),
                 "query on \"" + request.className + "\" (GET " + path + ")", std::nullopt};
    const std::size_t limit =
        request.limit ? static_cast<std::size_t>(*request.limit) : wire::defaultQueryLimit;
    pool_.async([this, http = std::move(http), className = request.className, limit, done = std::move(done)] {
        QueryResponse response;
        Reply reply = perform(http);
        if (reply.error) {
            response.error = std::move(reply.error);
        } else if (auto records = wire::parseQueryResponse(className, reply.body, limit)) {
            response.objects = std::move(*records);
        } else {
            response.error =
                Error{Error::Kind::InvalidResponse, 0, http.route + ": " + records.error().message};
        }
        done(std::move(response));
    });
}

void HttpService::saveObject(ObjectRecord record, std::function<void(SaveResponse)> done)
{
    // An object without an id is created with POST on the class; one with an id is updated with
    // PUT on classes/<class>/<id>, which is why the id is validated before it goes into the path.
    const bool creating = !record.objectId;
    const std::string method = creating ? "POST" : "PUT";
    std::string path = "classes/" + record.className + (creating ? "" : "/" + *record.objectId);
    const std::string route = "saving a \"" + record.className + "\" object (" + method + " classes/" +
                              record.className + (creating ? "" : "/" + *record.objectId) + ")";
    auto json = wire::recordToJson(record);
    std::optional<std::string> problem;
    if (!isValidClassName(record.className)) {
        problem = "the class name is not letters, digits and '_'";
    } else if (!creating && !wire::isValidObjectId(*record.objectId)) {
        problem = "the object id is not letters, digits, '-' and '_'";
    } else if (!json) {
        problem = json.error().message;
    }
    if (problem) {
        // Answered on a worker too, so that no caller sees `done` inside this call.
        pool_.async(
            [done = std::move(done), error = Error{Error::Kind::InvalidRequest, 0, route + ": " + *problem}] {
                done(SaveResponse{error, {}, {}, {}});
            });
        return;
    }
    Request http{method, configuration_.server + path, route, json->dump()};
    sendSave(std::move(http), creating, std::move(done));
}

void HttpService::sendSave(Request http, bool creating, std::function<void(SaveResponse)> done)
{
    // creating is passed to the parser so that it reads the reply as a creation or an update.
    pool_.async([this, http = std::move(http), creating, done = std::move(done)] {
        SaveResponse response;
        Reply reply = perform(http);
        if (reply.error) {
            response.error = std::move(reply.error);
        } else if (auto parsed = wire::parseSaveResponse(reply.body, creating)) {
            response = std::move(*parsed);
        } else {
            response.error =
                Error{Error::Kind::InvalidResponse, 0, http.route + ": " + parsed.error().message};
        }
        done(std::move(response));
    });
}

void HttpService::saveInstallation(InstallationRecord record, std::function<void(SaveResponse)> done)
{
    const bool creating = !record.objectId;
    // A kept id that fails the check is refused on a worker, like other refused saves, before it
    // can reach the URL path.
    if (!creating && !wire::isValidObjectId(*record.objectId)) {
        pool_.async([done = std::move(done)] {
            done(SaveResponse{
                Error{Error::Kind::InvalidRequest, 0,
                      "saving the installation: the kept object id is not letters, digits, '-' and '_'"},
                {},
                {},
                {}});
        });
        return;
    }
    std::string path = creating ? "installations" : "installations/" + *record.objectId;
    Request http{creating ? "POST" : "PUT", configuration_.server + path,
                 "saving the installation (" + std::string(creating ? "POST " : "PUT ") + path + ")",
                 wire::installationToJson(record).dump()};
    sendSave(std::move(http), creating, std::move(done));
}

void HttpService::fetchFile(File file, std::function<void(FileResponse)> done)
{
    Request http{"GET", file.url(), describeFile(file), std::nullopt};
    // An empty URL is refused on a worker without any transfer, so done still never runs inside
    // this call.
    if (file.url().empty()) {
        pool_.async([done = std::move(done), route = http.route] {
            done(FileResponse{std::nullopt,
                              Error{Error::Kind::InvalidRequest, 0, route + ": the file has no URL"}});
        });
        return;
    }
    pool_.async([this, http = std::move(http), done = std::move(done)] {
        FileResponse response;
        Reply reply = perform(http);
        if (reply.error) {
            response.error = std::move(reply.error);
        } else {
            // Reached only for 2xx replies; the body's bytes are copied into the vector unchanged.
            response.data.emplace(reply.body.begin(), reply.body.end());
        }
        done(std::move(response));
    });
}

} // namespace backend
