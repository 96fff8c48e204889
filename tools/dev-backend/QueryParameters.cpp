/*
 * Splits the query part of a request target into percent-decoded name/value pairs and ignores
 * everything before the first '?'. A name given more than once keeps each of its pairs in the
 * returned multimap.
 */
#include "tools/dev-backend/QueryParameters.h"

namespace devbackend {

httplib::Params QueryParameters::parse(const std::string& target)
{
    httplib::Params parameters;
    auto question = target.find('?');
    if (question == std::string::npos) {
        return parameters;
    }
    std::string_view query(target);
    query.remove_prefix(question + 1);
    while (!query.empty()) {
        auto pair = query.substr(0, query.find('&'));
        // Drops the pair and its '&', or only the pair when it is the last one, so the view never
        // advances past its end.
        query.remove_prefix(std::min(query.size(), pair.size() + 1));
        if (pair.empty()) {
            continue;
        }
        auto equals = pair.find('=');
        auto name = pair.substr(0, equals);
        // A name without '=' gets an empty value.
        auto value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        parameters.emplace(httplib::detail::decode_url(std::string(name), true),
                           httplib::detail::decode_url(std::string(value), true));
    }
    return parameters;
}

} // namespace devbackend
