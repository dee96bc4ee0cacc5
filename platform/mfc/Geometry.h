/*
 * Value arithmetic on points, sizes and rectangles in integer coordinates. The operators follow
 * the geometry: a point plus or minus a size is a point, while the difference of two points is a
 * size. Most CRect changes reduce to two primitives, the four-sided InflateRect and the
 * two-argument OffsetRect, so sign and edge rules live there. Rectangles are half-open, with right
 * and bottom just outside, and nothing orders the edges unless NormalizeRect is called.
 */
#pragma once
// CPoint, CSize and CRect: the Win32 geometry records with the MFC operations on them. Each is the
// record itself (a CRect is a RECT), so it passes wherever the record is asked for.
//
// Any thread (values).

#include "platform/windows/WinUser.h"

class CSize : public SIZE {
public:
    CSize() noexcept : SIZE{0, 0} {}
    CSize(int x, int y) noexcept : SIZE{x, y} {}
    CSize(SIZE size) noexcept : SIZE(size) {}
    // Both halves are read as signed 16-bit values: 0xFFFF0005 gives cx 5 and cy -1. Being
    // explicit, it keeps a plain integer from turning into a size unnoticed.
    explicit CSize(DWORD packed) noexcept : SIZE{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))}
    {}

    bool operator==(const SIZE& other) const noexcept { return cx == other.cx && cy == other.cy; }
    bool operator!=(const SIZE& other) const noexcept { return !(*this == other); }
    CSize operator+(SIZE other) const noexcept { return {cx + other.cx, cy + other.cy}; }
    CSize operator-(SIZE other) const noexcept { return {cx - other.cx, cy - other.cy}; }
    CSize operator-() const noexcept { return {-cx, -cy}; }
    void operator+=(SIZE other) noexcept { cx += other.cx, cy += other.cy; }
    void operator-=(SIZE other) noexcept { cx -= other.cx, cy -= other.cy; }
};

class CPoint : public POINT {
public:
    CPoint() noexcept : POINT{0, 0} {}
    CPoint(int x0, int y0) noexcept : POINT{x0, y0} {}
    CPoint(POINT point) noexcept : POINT(point) {}
    CPoint(SIZE size) noexcept : POINT{size.cx, size.cy} {}
    // A point packed as lParam is: x in the low word, y in the high word, both signed.
    explicit CPoint(LPARAM packed) noexcept : POINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}

    void Offset(int dx, int dy) noexcept { x += dx, y += dy; }
    void Offset(POINT point) noexcept { Offset(point.x, point.y); }
    void Offset(SIZE size) noexcept { Offset(size.cx, size.cy); }
    void SetPoint(int x0, int y0) noexcept { x = x0, y = y0; }
    bool operator==(const POINT& other) const noexcept { return x == other.x && y == other.y; }
    bool operator!=(const POINT& other) const noexcept { return !(*this == other); }
    CPoint operator+(SIZE size) const noexcept { return {x + size.cx, y + size.cy}; }
    CPoint operator-(SIZE size) const noexcept { return {x - size.cx, y - size.cy}; }
    // Gives the step from other to this point: (10, 5) - (4, 7) is the size (6, -2). Adding that
    // size to other leads back here.
    CSize operator-(POINT other) const noexcept { return {x - other.x, y - other.y}; }
    CPoint operator-() const noexcept { return {-x, -y}; }
    void operator+=(SIZE size) noexcept { Offset(size); }
    void operator-=(SIZE size) noexcept { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) noexcept { Offset(point); }
    void operator-=(POINT point) noexcept { Offset(-point.x, -point.y); }
};

class CRect : public RECT {
public:
    CRect() noexcept : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
    CRect(const RECT& rect) noexcept : RECT(rect) {}
    // A null pointer gives the all-zero rectangle; CopyRect and EqualRect, in contrast, need a
    // valid pointer.
    CRect(const RECT* rect) noexcept : RECT(rect != nullptr ? *rect : RECT{}) {}
    CRect(POINT topLeft, SIZE size) noexcept : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) noexcept : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative when the edges are reversed; call NormalizeRect first where a real extent is
    // needed.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return {Width(), Height()}; }
    // Returns a view into the rectangle, so changing the point moves that corner and resizes the
    // rectangle. It relies on left and top lying next to each other in the order of x and y, so
    // CPoint must gain no fields and no virtual functions.
    CPoint& TopLeft() noexcept { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() noexcept { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const noexcept { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const noexcept { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division rounds toward zero: edges 1 and 4 give 2, while -3 and 0 give -1.
    CPoint CenterPoint() const noexcept { return {(left + right) / 2, (top + bottom) / 2}; }

    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    // True for zero or negative extents, wherever the rectangle lies. (5, 5, 5, 9) is empty but
    // not null, since IsRectNull wants four zeros.
    bool IsRectEmpty() const noexcept { return left >= right || top >= bottom; }
    bool IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(POINT point) const noexcept
    {
        // Left and top count as inside, right and bottom don't, so a point on the border of two
        // adjoining rectangles hits just one. A rectangle with reversed edges contains no point.
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) noexcept { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT rect) noexcept { *static_cast<RECT*>(this) = *rect; }
    bool EqualRect(LPCRECT rect) const noexcept
    {
        return left == rect->left && top == rect->top && right == rect->right && bottom == rect->bottom;
    }
    void InflateRect(int dx, int dy) noexcept { InflateRect(dx, dy, dx, dy); }
    void InflateRect(SIZE size) noexcept { InflateRect(size.cx, size.cy); }
    // Positive amounts push each side outward, so the two-argument form changes the extent by
    // twice its value: (10, 10, 20, 20) inflated by 2, 3 becomes (8, 7, 22, 23), 14 wide and 16
    // high.
    void InflateRect(int l, int t, int r, int b) noexcept { left -= l, top -= t, right += r, bottom += b; }
    // Here the rectangle's fields are four separate amounts, one for each side, not a position.
    void InflateRect(LPCRECT rect) noexcept { InflateRect(rect->left, rect->top, rect->right, rect->bottom); }
    // Nothing stops at zero: (0, 0, 4, 4) deflated by 3, 3 becomes (3, 3, 1, 1), which IsRectEmpty
    // reports as empty.
    void DeflateRect(int dx, int dy) noexcept { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE size) noexcept { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(LPCRECT rect) noexcept { DeflateRect(rect->left, rect->top, rect->right, rect->bottom); }
    void OffsetRect(int dx, int dy) noexcept { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT point) noexcept { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
    // Moves without resizing: edges 10 and 30 with x = 5 shift by -5 to 5 and 25.
    void MoveToX(int x) noexcept { OffsetRect(x - left, 0); }
    void MoveToY(int y) noexcept { OffsetRect(0, y - top); }
    void MoveToXY(int x, int y) noexcept { OffsetRect(x - left, y - top); }
    void NormalizeRect() noexcept
    {
        // Each axis is put in order separately, as a drag up or to the left may reverse just one
        // of them.
        if (left > right) {
            std::swap(left, right);
        }
        if (top > bottom) {
            std::swap(top, bottom);
        }
    }
    // FALSE means there is no overlap, and this rectangle is then set to zeros.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept { return ::UnionRect(this, a, b); }
    // The result must be a rectangle, so b is cut off only when it spans a completely in one
    // direction. (0, 0, 10, 10) less (6, 0, 10, 10) is (0, 0, 6, 10), but less (6, 6, 10, 10) it
    // stays whole.
    BOOL SubtractRect(LPCRECT a, LPCRECT b) noexcept { return ::SubtractRect(this, a, b); }

    bool operator==(const RECT& rect) const noexcept { return EqualRect(&rect); }
    bool operator!=(const RECT& rect) const noexcept { return !EqualRect(&rect); }
    void operator+=(POINT point) noexcept { OffsetRect(point); }
    void operator-=(POINT point) noexcept { OffsetRect(-point.x, -point.y); }
    CRect operator+(POINT point) const noexcept
    {
        CRect moved(*this);
        moved.OffsetRect(point);
        return moved;
    }
    CRect operator-(POINT point) const noexcept
    {
        CRect moved(*this);
        moved.OffsetRect(-point.x, -point.y);
        return moved;
    }
    CRect operator&(const RECT& rect) const noexcept
    {
        CRect result;
        result.IntersectRect(this, &rect);
        return result;
    }
    CRect operator|(const RECT& rect) const noexcept
    {
        CRect result;
        // An empty operand is ignored, so a running union can start from a default CRect: (0, 0,
        // 0, 0) | (5, 5, 8, 8) is (5, 5, 8, 8).
        result.UnionRect(this, &rect);
        return result;
    }
};
