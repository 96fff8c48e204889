#pragma once

#include <httplib.h>
#include <string>

namespace devbackend {

// The parameters of a request target's query ("/1/classes/Data?order=-order&limit=5"): split at '&',
// each split at its first '=' into name and value, both percent-decoded. The library's own reading
// keeps whatever follows the last '=', so "limit=1 OR 1=1" would arrive as a limit of 1.
struct QueryParameters {
    static httplib::Params parse(const std::string& target);
};

} // namespace devbackend
