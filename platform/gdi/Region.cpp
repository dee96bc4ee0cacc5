/*
 * Does set arithmetic on pixel regions held as lists of half-open rectangles, whose right and
 * bottom edges lie outside. The four set operations each hand a two-flag rule to Combine, which
 * builds the banded rows; Intersects goes through Intersect as well. Equality is a plain
 * comparison of the lists, so it relies on the canonical order that Combine and the one-rectangle
 * constructor produce and Offset preserves. Operations return new values and leave their operands
 * unchanged.
 */
#include "platform/gdi/Region.h"

#include <algorithm>

namespace wren::gdi {
namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Inside(const std::vector<RECT>& rects, LONG x, LONG y)
{
    return std::any_of(rects.begin(), rects.end(),
                       [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

// Gathers left and right edges when horizontal is true, otherwise tops and bottoms. The sort has
// to come first, because std::unique drops only neighbouring equals.
std::vector<LONG> Edges(const std::vector<RECT>& a, const std::vector<RECT>& b, bool horizontal)
{
    std::vector<LONG> edges;
    for (const auto* list : {&a, &b}) {
        for (const RECT& r : *list) {
            edges.push_back(horizontal ? r.left : r.top);
            edges.push_back(horizontal ? r.right : r.bottom);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

}  // namespace

// A rectangle without area adds nothing, so an empty region is an empty list and Empty and Kind
// can go by the list alone.
Region::Region(const RECT& rect)
{
    if (!IsEmpty(rect)) {
        m_rects.push_back(rect);
    }
}

RECT Region::Box() const
{
    if (m_rects.empty()) {
        return RECT{0, 0, 0, 0};
    }
    // Starts from a real rectangle, not from zeros, which would pull the origin into the box.
    RECT box = m_rects.front();
    for (const RECT& r : m_rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

int Region::Kind() const
{
    if (m_rects.empty()) {
        return NULLREGION;
    }
    return m_rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const { return Inside(m_rects, x, y); }

bool Region::Intersects(const RECT& rect) const { return !Intersect(Region(rect)).Empty(); }

// Cuts the plane into bands at every top and bottom edge of both regions; in each band each region
// is a sorted list of spans, which keep() combines edge by edge. Bands with the same spans as the
// band above, and touching it, are merged, so the result is canonical.
template <class Keep>
Region Region::Combine(const Region& other, Keep keep) const
{
    const std::vector<LONG> ys = Edges(m_rects, other.m_rects, false);
    // The spans of one region that cover the band starting at y, sorted and merged.
    auto spansAt = [](const std::vector<RECT>& rects, LONG y) {
        std::vector<std::pair<LONG, LONG>> spans;
        for (const RECT& r : rects) {
            if (r.top <= y && y < r.bottom) {
                spans.emplace_back(r.left, r.right);
            }
        }
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<LONG, LONG>> merged;
        for (const auto& span : spans) {
            if (!merged.empty() && span.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, span.second);
            } else {
                merged.push_back(span);
            }
        }
        return merged;
    };
    auto inside = [](const std::vector<std::pair<LONG, LONG>>& spans, LONG x) {
        return std::any_of(spans.begin(), spans.end(), [&](const auto& s) { return x >= s.first && x < s.second; });
    };
    Region result;
    std::vector<RECT> previousRow;
    // Each pass handles the band from ys[j] to ys[j + 1]; without edges the loop does not run and
    // the result stays empty. The Xor of (0, 0, 10, 10) and (5, 5, 15, 15) has bands starting at
    // 0, 5 and 10, and the middle one keeps 0 to 5 and 10 to 15.
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        const auto a = spansAt(m_rects, ys[j]);
        const auto b = spansAt(other.m_rects, ys[j]);
        std::vector<LONG> xs;
        for (const auto* list : {&a, &b}) {
            for (const auto& span : *list) {
                xs.push_back(span.first);
                xs.push_back(span.second);
            }
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::vector<RECT> row;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            // No span starts or ends between xs[i] and xs[i + 1], so testing the left edge decides
            // the whole cell. Gaps covered by neither region are tested too, so keep(false, false)
            // must be false.
            if (!keep(inside(a, xs[i]), inside(b, xs[i]))) {
                continue;
            }
            // Kept cells that touch become one rectangle; otherwise equal pixel sets could end up
            // with different lists.
            if (!row.empty() && row.back().right == xs[i]) {
                row.back().right = xs[i + 1];
            } else {
                row.push_back(RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]});
            }
        }
        const bool sameSpans =
            !row.empty() && row.size() == previousRow.size() && previousRow.front().bottom == ys[j] &&
            std::equal(row.begin(), row.end(), previousRow.begin(),
                       [](const RECT& x, const RECT& y) { return x.left == y.left && x.right == y.right; });
        if (sameSpans) {
            // The row above is the tail of the result, so its rectangles can grow downwards in
            // place.
            const std::size_t first = result.m_rects.size() - previousRow.size();
            for (std::size_t k = first; k < result.m_rects.size(); ++k) {
                result.m_rects[k].bottom = ys[j + 1];
            }
            // previousRow has to grow too, or the next band would fail the test that it touches
            // the row above.
            for (RECT& r : previousRow) {
                r.bottom = ys[j + 1];
            }
            continue;
        }
        result.m_rects.insert(result.m_rects.end(), row.begin(), row.end());
        // An empty row is remembered as well, so a band below a gap starts new rectangles.
        previousRow = std::move(row);
    }
    return result;
}

Region Region::Intersect(const Region& other) const
{
    return Combine(other, [](bool a, bool b) { return a && b; });
}

Region Region::Union(const Region& other) const
{
    return Combine(other, [](bool a, bool b) { return a || b; });
}

Region Region::Subtract(const Region& other) const
{
    return Combine(other, [](bool a, bool b) { return a && !b; });
}

Region Region::Xor(const Region& other) const
{
    return Combine(other, [](bool a, bool b) { return a != b; });
}

Region Region::Offset(int dx, int dy) const
{
    Region moved = *this;
    for (RECT& r : moved.m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    return moved;
}

// The four-iterator std::equal also compares the lengths, so a list that is only the beginning of
// the other is unequal.
bool Region::operator==(const Region& other) const
{
    return std::equal(m_rects.begin(), m_rects.end(), other.m_rects.begin(), other.m_rects.end(),
                      [](const RECT& a, const RECT& b) {
                          return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
                      });
}

}  // namespace wren::gdi
