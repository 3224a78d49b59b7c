// The rectangle calls (CopyRect, EqualRect, IntersectRect, UnionRect,
// SubtractRect, PtInRect) as documented: rectangles are half-open, an empty
// result is all zeros and the call says FALSE, SubtractRect removes only a
// cut that takes a whole side.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// One row feeds the same a and b to three calls. difference is a minus b, and it is compared only
// where difference_left is TRUE.
struct PairCase {
    char const* name;
    RECT a;
    RECT b;
    RECT intersection;
    BOOL intersects;
    RECT union_;
    RECT difference;
    BOOL difference_left;
};

// In the right-side cut, b runs from -1 to 11 vertically and so spans the height of a; it starts
// at x 6, so a keeps 0 to 6. In the overlap row b takes just a corner, which would leave an L
// shape, so a comes back whole. Coordinates of -1 and 11 let the cut reach past a, which must not
// widen the result.
constexpr PairCase pair_cases[] = {
    { "overlap", { 0, 0, 10, 10 }, { 5, 5, 15, 15 }, { 5, 5, 10, 10 }, TRUE, { 0, 0, 15, 15 },
        { 0, 0, 10, 10 }, TRUE },
    { "apart", { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, { 0, 0, 0, 0 }, FALSE, { 0, 0, 30, 30 },
        { 0, 0, 10, 10 }, TRUE },
    { "touching edges do not meet", { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, { 0, 0, 0, 0 }, FALSE,
        { 0, 0, 20, 10 }, { 0, 0, 10, 10 }, TRUE },
    { "cut of the whole right side", { 0, 0, 10, 10 }, { 6, -1, 12, 11 }, { 6, 0, 10, 10 }, TRUE,
        { 0, -1, 12, 11 }, { 0, 0, 6, 10 }, TRUE },
    { "cut of the whole top", { 0, 0, 10, 10 }, { -1, -1, 11, 4 }, { 0, 0, 10, 4 }, TRUE, { -1, -1, 11, 10 },
        { 0, 4, 10, 10 }, TRUE },
    { "a hole leaves the rectangle", { 0, 0, 10, 10 }, { 2, 2, 4, 4 }, { 2, 2, 4, 4 }, TRUE, { 0, 0, 10, 10 },
        { 0, 0, 10, 10 }, TRUE },
    { "covered whole", { 2, 2, 4, 4 }, { 0, 0, 10, 10 }, { 2, 2, 4, 4 }, TRUE, { 0, 0, 10, 10 },
        { 0, 0, 0, 0 }, FALSE },
    { "empty first", { 5, 5, 5, 9 }, { 0, 0, 10, 10 }, { 0, 0, 0, 0 }, FALSE, { 0, 0, 10, 10 },
        { 0, 0, 0, 0 }, FALSE },
};

// Compares the corners directly, so the pair checks do not depend on EqualRect, which has its own
// test below.
bool same(RECT const& a, RECT const& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string text(RECT const& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

}

TEST(RectCalls, PairsOfRectangles)
{
    for (auto const& c : pair_cases) {
        // Reused by the three calls without being cleared, so each must fill in the corners
        // itself, also when it answers FALSE.
        RECT result;
        EXPECT_EQ(IntersectRect(&result, &c.a, &c.b), c.intersects) << c.name;
        EXPECT_TRUE(same(result, c.intersection)) << c.name << ": intersection " << text(result);
        // TRUE in each row, because no row has two empty rectangles.
        EXPECT_TRUE(UnionRect(&result, &c.a, &c.b)) << c.name;
        EXPECT_TRUE(same(result, c.union_)) << c.name << ": union " << text(result);
        EXPECT_EQ(SubtractRect(&result, &c.a, &c.b), c.difference_left) << c.name;
        // Nothing left is an empty rectangle, whatever its corners.
        if (c.difference_left) {
            EXPECT_TRUE(same(result, c.difference)) << c.name << ": difference " << text(result);
        } else {
            EXPECT_TRUE(IsRectEmpty(&result)) << c.name << ": difference " << text(result);
        }
    }
}

TEST(RectCalls, CopyEqualAndPointsInside)
{
    RECT source { 1, 2, 30, 40 };
    RECT copy {};
    EXPECT_TRUE(CopyRect(&copy, &source));
    EXPECT_TRUE(EqualRect(&copy, &source));
    // One edge off by a single unit is enough to make the rectangles unequal.
    copy.right = 31;
    EXPECT_FALSE(EqualRect(&copy, &source));
    EXPECT_FALSE(CopyRect(nullptr, &source));
    EXPECT_FALSE(EqualRect(nullptr, &source));

    // A point is inside when 1 <= x < 30 and 2 <= y < 40, so (29, 39) is in while x 30 or y 40 is
    // out.
    struct PointCase {
        POINT point;
        BOOL inside;
    } const points[] = {
        { { 1, 2 }, TRUE }, // the top-left corner is inside
        { { 29, 39 }, TRUE }, // the last pixel is inside
        { { 30, 10 }, FALSE }, // right and bottom edges are outside
        { { 10, 40 }, FALSE },
        { { 0, 10 }, FALSE },
    };
    for (auto const& p : points)
        EXPECT_EQ(PtInRect(&source, p.point), p.inside) << p.point.x << "," << p.point.y;
    EXPECT_FALSE(PtInRect(nullptr, { 1, 2 }));
}
