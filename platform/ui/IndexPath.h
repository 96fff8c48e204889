#pragma once

#include <compare>
#include <cstdint>

namespace ui {

// The place of an item in a collection view: its section and its index in the section. For a
// collection view the row is the item.
struct IndexPath {
    std::int64_t item = 0;
    std::int64_t section = 0;

    static IndexPath forItem(std::int64_t item, std::int64_t section = 0) { return {item, section}; }
    std::int64_t row() const { return item; }

    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend std::strong_ordering operator<=>(const IndexPath& a, const IndexPath& b)
    {
        if (auto order = a.section <=> b.section; order != 0) {
            return order;
        }
        return a.item <=> b.item;
    }
};

} // namespace ui
