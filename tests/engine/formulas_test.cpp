// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "engine/formulas.h"

namespace zorvix {
namespace {

struct FormulaCase {
    const char* name;
    std::uint8_t kind;
    Extended x, y;
    Extended re, im;
};

void PrintTo(const FormulaCase& c, std::ostream* os)
{
    *os << c.name;
}

class Formula : public testing::TestWithParam<FormulaCase> {};

TEST_P(Formula, GivesTheExpectedParts)
{
    const FormulaCase& c = GetParam();
    EXPECT_EQ(MapRe(c.kind, c.x, c.y), c.re) << c.name;
    EXPECT_EQ(MapIm(c.kind, c.x, c.y), c.im) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Values, Formula,
    testing::Values(FormulaCase{"z^2 at 1+2i", 2, 1, 2, -3, 4}, FormulaCase{"z^3 at 1+2i", 3, 1, 2, -11, -2},
                    FormulaCase{"z^4 at 1+2i", 4, 1, 2, -7, -24}, FormulaCase{"z^5 at 1+2i", 5, 1, 2, 41, -38},
                    FormulaCase{"z^6 at 1+2i", 6, 1, 2, 117, 44}, FormulaCase{"z^2-z^3 at 1+2i", 7, 1, 2, 8, 6},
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

// Products of three or more factors round differently when regrouped, but only
// at points whose products are inexact; the small integers above hide that.
// Each product here is evaluated left to right with the constant first, as the
// engine must, except the one numbered `regrouped` (in evaluation order),
// whose last two factors are multiplied first. Three equal factors are left
// out (x*(x*x) and (x*x)*x round alike), and so are 2*x*y and two-factor
// products, which no grouping changes.
class Products {
public:
    explicit Products(int regrouped = -1) : m_regrouped(regrouped) {}

    Extended operator()(std::initializer_list<Extended> factors)
    {
        const Extended* f = factors.begin();
        const std::size_t n = factors.size();
        const std::size_t leftToRight = m_count++ == m_regrouped ? n - 2 : n;
        Extended product = f[0];
        for (std::size_t k = 1; k < leftToRight; ++k)
            product = product * f[k];
        return leftToRight == n ? product : product * (f[n - 2] * f[n - 1]);
    }
    [[nodiscard]] int Count() const noexcept { return m_count; }

private:
    int m_regrouped;
    int m_count = 0;
};

// Each product gets its own statement: the operands of one expression are
// evaluated in no fixed order, and the products are numbered as evaluated.
Extended Re3(Extended x, Extended y, Products& p)
{
    const Extended b = p({3.0L, x, y, y});
    return x * x * x - b;
}
Extended Im3(Extended x, Extended y, Products& p)
{
    const Extended a = p({3.0L, x, x, y});
    return a - y * y * y;
}
Extended Re4(Extended x, Extended y, Products& p)
{
    const Extended a = p({x, x, x, x}), b = p({6.0L, x, x, y, y}), c = p({y, y, y, y});
    return (a - b) + c;
}
Extended Im4(Extended x, Extended y, Products& p)
{
    const Extended a = p({4.0L, x, x, x, y}), b = p({4.0L, x, y, y, y});
    return a - b;
}
Extended Re5(Extended x, Extended y, Products& p)
{
    const Extended a = p({x, x, x, x, x}), b = p({10.0L, x, x, x, y, y}), c = p({5.0L, x, y, y, y, y});
    return (a - b) + c;
}
Extended Im5(Extended x, Extended y, Products& p)
{
    const Extended a = p({5.0L, x, x, x, x, y}), b = p({10.0L, x, x, y, y, y}), c = p({y, y, y, y, y});
    return (a - b) + c;
}
Extended Re6(Extended x, Extended y, Products& p)
{
    const Extended a = p({x, x, x, x, x, x}), b = p({15.0L, x, x, x, x, y, y});
    const Extended c = p({15.0L, x, x, y, y, y, y}), d = p({y, y, y, y, y, y});
    return ((a - b) + c) - d;
}
Extended Im6(Extended x, Extended y, Products& p)
{
    const Extended a = p({6.0L, x, x, x, x, x, y}), b = p({20.0L, x, x, x, y, y, y});
    const Extended c = p({6.0L, x, y, y, y, y, y});
    return (a - b) + c;
}
Extended Re7(Extended x, Extended y, Products& p)
{
    return (x * x - y * y) - Re3(x, y, p);
}
Extended Im7(Extended x, Extended y, Products& p)
{
    return 2.0L * x * y - Im3(x, y, p);
}
Extended Re8(Extended x, Extended y, Products&)
{
    return (x * x - y * y) - std::sqrt(x * x + y * y) * (x * x + y * y);
}
Extended Im8(Extended x, Extended y, Products&)
{
    return 2.0L * x * y;
}
Extended Re9(Extended x, Extended y, Products& p)
{
    return Re3(x, y, p) - std::sqrt(x * x + y * y) * (x * x + y * y);
}
Extended Im9(Extended x, Extended y, Products& p)
{
    return Im3(x, y, p);
}
Extended Re10(Extended x, Extended y, Products&)
{
    return (x * x - y * y) - std::sin(x) * std::cosh(y);
}
Extended Im10(Extended x, Extended y, Products&)
{
    return 2.0L * x * y - std::cos(x) * std::sinh(y);
}

struct Written {
    const char* name;
    std::uint8_t kind;
    Extended (*engine)(std::uint8_t, Extended, Extended) noexcept;
    Extended (*formula)(Extended, Extended, Products&);
};

void PrintTo(const Written& w, std::ostream* os)
{
    *os << w.name;
}

// A single point rarely shows a regrouping: the regrouped product often
// rounds alike, or its change is lost in the sum. These six were chosen so
// that between them they tell every grouping of every product below, with
// its constant first or last, from the written order.
constexpr struct {
    Extended x, y;
} Inexact[] = {{-1.36L, -0.73L}, {0.74L, 1.03L}, {0.39L, 0.26L}, {-0.45L, -0.51L}, {-1.01L, -1.06L}, {-0.52L, 1.14L}};

class FormulaOrder : public testing::TestWithParam<Written> {};

TEST_P(FormulaOrder, EngineMultipliesLeftToRightWithTheConstantFirst)
{
    const Written& w = GetParam();
    for (const auto& z : Inexact) {
        Products leftToRight;
        EXPECT_EQ(w.engine(w.kind, z.x, z.y), w.formula(z.x, z.y, leftToRight)) << z.x << "+" << z.y << "i";
    }
}

// Shows that the test above would notice each regrouping.
TEST_P(FormulaOrder, RegroupingAnyProductChangesSomeResult)
{
    const Written& w = GetParam();
    Products counter;
    (void)w.formula(1, 1, counter);
    for (int regrouped = 0; regrouped < counter.Count(); ++regrouped) {
        bool changed = false;
        for (const auto& z : Inexact) {
            Products leftToRight, other(regrouped);
            changed = changed || w.formula(z.x, z.y, other) != w.formula(z.x, z.y, leftToRight);
        }
        EXPECT_TRUE(changed) << "product " << regrouped;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FormulaOrder,
                         testing::Values(Written{"Re3", 3, MapRe, Re3}, Written{"Im3", 3, MapIm, Im3},
                                         Written{"Re4", 4, MapRe, Re4}, Written{"Im4", 4, MapIm, Im4},
                                         Written{"Re5", 5, MapRe, Re5}, Written{"Im5", 5, MapIm, Im5},
                                         Written{"Re6", 6, MapRe, Re6}, Written{"Im6", 6, MapIm, Im6},
                                         Written{"Re7", 7, MapRe, Re7}, Written{"Im7", 7, MapIm, Im7},
                                         Written{"Re8", 8, MapRe, Re8}, Written{"Im8", 8, MapIm, Im8},
                                         Written{"Re9", 9, MapRe, Re9}, Written{"Im9", 9, MapIm, Im9},
                                         Written{"Re10", 10, MapRe, Re10}, Written{"Im10", 10, MapIm, Im10}),
                         [](const testing::TestParamInfo<Written>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvix
