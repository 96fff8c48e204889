/*
 * Sorts gallery entries in place with a stable sort; the comparator first separates numbered from
 * unnumbered entries, then compares numbers.
 */
#include "gallery/WallpaperOrder.h"

#include <algorithm>

void sortWallpapers(std::vector<std::shared_ptr<Wallpaper>>& list, SortDirection direction)
{
    std::stable_sort(list.begin(), list.end(),
                     [direction](const std::shared_ptr<Wallpaper>& a, const std::shared_ptr<Wallpaper>& b) {
                         if (!a->number || !b->number) {
                             // Numbered a against unnumbered b gives true; two unnumbered entries
                             // give false both ways, so they keep their order.
                             return a->number.has_value() && !b->number.has_value();
                         }
                         return direction == SortDirection::ascending ? *a->number < *b->number
                                                                      : *a->number > *b->number;
                     });
}
