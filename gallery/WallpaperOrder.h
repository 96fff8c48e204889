#pragma once

#include "gallery/Wallpaper.h"

#include <memory>
#include <vector>

enum class SortDirection { ascending, descending };

// Orders gallery entries by number, as signed 64-bit integers. Stable: entries that compare equal keep
// their relative order. An entry without a number goes after every numbered entry in both directions.
void sortWallpapers(std::vector<std::shared_ptr<Wallpaper>>& list, SortDirection direction);
