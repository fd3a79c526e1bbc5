// Points and rectangles in view and window coordinates. Rectangles are inclusive.
#pragma once

#include <algorithm>

struct BPoint {
    float x = 0.0f;
    float y = 0.0f;

    constexpr BPoint() = default;
    constexpr BPoint(float x, float y) : x(x), y(y) {}
    constexpr BPoint operator+(BPoint o) const { return {x + o.x, y + o.y}; }
    constexpr BPoint operator-(BPoint o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const BPoint &) const = default;
};

// A rectangle (left, top, right, bottom) covers (right - left + 1) x (bottom - top + 1) pixels;
// its Width() is right - left.
struct BRect {
    float left = 0.0f;
    float top = 0.0f;
    // With these defaults a BRect is invalid and contains no point, so it can stand for "no
    // rectangle" and still be passed to Contains.
    float right = -1.0f;
    float bottom = -1.0f;

    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    // The fraction is cut off, and the result is one less than the pixel count: 0 to 9 gives 9 for
    // ten columns.
    constexpr int IntegerWidth() const { return static_cast<int>(right - left); }
    constexpr int IntegerHeight() const { return static_cast<int>(bottom - top); }
    constexpr BPoint LeftTop() const { return {left, top}; }
    constexpr BPoint RightBottom() const { return {right, bottom}; }
    // Equal edges are valid: they describe a single column or row.
    constexpr bool IsValid() const { return left <= right && top <= bottom; }
    constexpr bool Contains(BPoint p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    constexpr BRect OffsetByCopy(float dx, float dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    // Negative amounts grow the rectangle. Too large an inset crosses the edges: 0 to 9 inset by 5
    // gives 5 to 4, which is invalid.
    constexpr BRect InsetByCopy(float dx, float dy) const {
        return {left + dx, top + dy, right - dx, bottom - dy};
    }
    // Rectangles that do not meet give an invalid result, so check IsValid() before using it: 0 to
    // 9 with 20 to 29 gives left 20, right 9.
    constexpr BRect operator&(BRect o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
    constexpr bool operator==(const BRect &) const = default;
};
