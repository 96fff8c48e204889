#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The application's print facility: one line per call, on standard output. Tests capture the lines.
class Console {
public:
    static void print(std::string_view line);

    // While a Capture lives, lines go to it instead of standard output (the latest capture wins).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        std::vector<std::string> lines() const;
        bool contains(std::string_view line) const;
        void clear();

    private:
        Capture* previous_;
        std::vector<std::string> lines_;
        friend class Console;
    };
};

} // namespace foundation
