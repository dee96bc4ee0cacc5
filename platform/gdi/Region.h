#pragma once
// A region: a set of pixels kept as disjoint rectangles in a canonical banded form (rows of equal
// top and bottom, rectangles in a row sorted and not touching), so that two regions holding the
// same pixels compare equal. The value type behind HRGN, update regions and clip regions.
//
// Any thread (a value).

#include "platform/gdi/WinGdi.h"

#include <vector>

namespace wren::gdi {

class Region {
public:
    Region() = default;
    explicit Region(const RECT& rect);

    bool Empty() const { return m_rects.empty(); }
    const std::vector<RECT>& Rects() const { return m_rects; }
    // The bounding box; all zero when empty.
    RECT Box() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& rect) const;

    Region Intersect(const Region& other) const;
    Region Union(const Region& other) const;
    Region Subtract(const Region& other) const;
    Region Xor(const Region& other) const;
    Region Offset(int dx, int dy) const;

    bool operator==(const Region& other) const;

private:
    template <class Keep>
    Region Combine(const Region& other, Keep keep) const;

    std::vector<RECT> m_rects;
};

}  // namespace wren::gdi
