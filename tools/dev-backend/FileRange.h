#pragma once

#include <cstddef>
#include <httplib.h>

namespace devbackend {

// The part of a file a GET answers with, from the ranges its Range header asks for (as the library
// parsed them; -1 stands for a bound left out). One range is served; several, however they lie, get
// the whole file, so that no answer is larger than the file.
struct FileRange {
    enum class Kind { whole, part, unsatisfiable };
    Kind kind = Kind::whole;
    std::size_t offset = 0;
    std::size_t length = 0;

    static FileRange choose(const httplib::Ranges& asked, std::size_t fileSize);
};

} // namespace devbackend
