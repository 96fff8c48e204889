#pragma once

#include <filesystem>

namespace foundation {

// Where the application keeps its data. Each folder follows the XDG base-directory rules, and an
// environment variable of the application's own points it elsewhere (tests, several profiles):
//   config: WALLPAPERS_CONFIG_DIR, else $XDG_CONFIG_HOME/wallpapers, else ~/.config/wallpapers
//   data:   WALLPAPERS_DATA_DIR,   else $XDG_DATA_HOME/wallpapers,   else ~/.local/share/wallpapers
// The folders are only named here; whoever writes into one creates it.
class Paths {
public:
    static std::filesystem::path configDirectory();
    static std::filesystem::path dataDirectory();
    static std::filesystem::path homeDirectory();
};

} // namespace foundation
