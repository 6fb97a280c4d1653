#include <gtest/gtest.h>

#include <cmath>

#include "engine/formulas.h"

namespace zorvix {
namespace {

struct FormulaCase {
    const char* name;
    std::uint8_t kind;
    Extended x, y;
    Extended re, im;
};

void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

class Formula : public testing::TestWithParam<FormulaCase> {};

TEST_P(Formula, GivesTheExpectedParts)
{
    const FormulaCase& c = GetParam();
    EXPECT_EQ(MapRe(c.kind, c.x, c.y), c.re) << c.name;
    EXPECT_EQ(MapIm(c.kind, c.x, c.y), c.im) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Values, Formula,
    testing::Values(FormulaCase{"z^2 at 1+2i", 2, 1, 2, -3, 4},
                    FormulaCase{"z^3 at 1+2i", 3, 1, 2, -11, -2},
                    FormulaCase{"z^4 at 1+2i", 4, 1, 2, -7, -24},
                    FormulaCase{"z^5 at 1+2i", 5, 1, 2, 41, -38},
                    FormulaCase{"z^6 at 1+2i", 6, 1, 2, 117, 44},
                    FormulaCase{"z^2-z^3 at 1+2i", 7, 1, 2, 8, 6},
                    FormulaCase{"z^2-|z|^3 at 3+4i", 8, 3, 4, -132, 24},
                    FormulaCase{"z^3-|z|^3 at 3+4i", 9, 3, 4, -242, 44},
                    FormulaCase{"z^2-sin z at 1+2i", 10, 1, 2, -3.0L - std::sin(1.0L) * std::cosh(2.0L),
                                4.0L - std::cos(1.0L) * std::sinh(2.0L)}));

TEST(Formula, EveryKindMapsZeroToZero)
{
    for (std::uint8_t kind = FirstFractalKind; kind <= LastFractalKind; ++kind) {
        EXPECT_EQ(MapRe(kind, 0, 0), 0.0L) << int{kind};
        EXPECT_EQ(MapIm(kind, 0, 0), 0.0L) << int{kind};
    }
}

TEST(Formula, SinKindUsesExtendedElementaryFunctions)
{
    // The double sine differs from the extended one in the last bits.
    const Extended x = 0.7L;
    EXPECT_EQ(MapRe(10, x, 0), x * x - std::sin(x) * std::cosh(0.0L));
    EXPECT_NE(MapRe(10, x, 0), x * x - static_cast<Extended>(std::sin(static_cast<double>(x))));
}

TEST(FractalKindCommand, ReturnsToTheKindsDefaultView)
{
    const struct {
        std::uint8_t kind;
        Extended pxc;
    } defaults[] = {{2, -0.75L}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0.375L}, {8, 0.5L}, {9, 0.5L}, {10, -0.25L}};
    for (const auto& d : defaults) {
        ExplorationState s;
        ResetToDefaults(s);
        s.Pxc = 0.123L;
        s.Pyc = -0.4L;
        s.dP = s.dPy = 1e-9L;
        s.Xo = 0.5L;
        s.Yo = -0.2L;
        s.Nmax = 4217;
        s.ColorMode = 7;
        s.FrameIndex = 3;
        SelectFractalKind(s, d.kind);
        ComputeMainWindow(s);
        EXPECT_EQ(s.FractalKind, d.kind);
        EXPECT_EQ(s.Pxc, d.pxc);
        EXPECT_EQ(s.Pyc, 0.0L);
        EXPECT_EQ(s.dP, 1.5L);
        EXPECT_EQ(s.dPy, 1.5L);
        EXPECT_EQ(s.Xo, 0.0L);
        EXPECT_EQ(s.Yo, 0.0L);
        EXPECT_EQ(s.Xmin, d.pxc - 1.5L);
        EXPECT_EQ(s.Ymin, -1.5L);
        EXPECT_EQ(s.Nmax, 4217) << "the limit is kept";
        EXPECT_EQ(s.ColorMode, 7) << "the colour mode is kept";
        EXPECT_EQ(s.FrameIndex, 3) << "the gallery position is kept";
    }
}

}  // namespace
}  // namespace zorvix
