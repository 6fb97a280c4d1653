// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "engine/count_grid.h"
#include "engine/formulas.h"

namespace zorvix {
namespace {

// Checks that the fast kernel, the count grid and the worker pool give exactly the counts of
// EscapeCount, the reference. Single points are counted directly under several cycle modes, and
// FastEscapeWork also reports the steps spent, which shows whether an orbit was proven early. For
// whole views, ViewLayout builds a GridLayout, a shared CountGrid holds the counts, and ComputeAll
// fills it with the help of a pool before Peek reads it. The pool tests replace or stop a task
// midway and then let the calling thread take the remaining counts. Comparisons are for equality,
// without a tolerance.
ExplorationState StateWith(const KernelInputs& in)
{
    ExplorationState s;
    // The reset has to come first: it sets the kind to 2, Nmax to 100 and the start point to zero,
    // and would wipe out the inputs copied below.
    ResetToDefaults(s);
    s.FractalKind = in.kind;
    s.Xo = in.Xo;
    s.Yo = in.Yo;
    s.Nmax = in.Nmax;
    s.EscapeLimit = in.EscapeLimit;
    return s;
}

// The reference counts of a grid, in its index order.
std::vector<std::int32_t> PlainCounts(const CountGrid& grid)
{
    std::vector<std::int32_t> counts;
    // Columns form the outer loop, so the count of column c and row r lands at c * rows + r.
    // FastCounts reads its grid by plain index, and the two vectors match only if both follow this
    // order.
    for (std::int32_t c = 0; c < grid.Layout().columns; ++c)
        for (std::int32_t r = 0; r < grid.Layout().rows; ++r)
            counts.push_back(EscapeCount(grid.Layout().inputs, grid.Cre(c), grid.Cim(r)));
    return counts;
}

std::vector<std::int32_t> FastCounts(const GridLayout& layout, unsigned threads)
{
    // The pool is local, so its threads belong to this one computation and each call can ask for a
    // different number of them.
    WorkerPool pool(threads);
    const auto grid = std::make_shared<CountGrid>(layout);
    ComputeAll(grid, &pool);
    std::vector<std::int32_t> counts;
    // Peek takes no part in the counting here; it relies on ComputeAll having returned with the
    // grid complete.
    for (std::int32_t i = 0; i < grid->Size(); ++i)
        counts.push_back(grid->Peek(i));
    return counts;
}

// A coarse grid over the kind's default view, or the main view's own mapping.
GridLayout ViewLayout(const KernelInputs& in, Extended pxc, Extended pyc, Extended dp, std::int32_t columns,
                      std::int32_t rows)
{
    // The mapping is derived from a full state, so the window corner comes from the engine's own
    // ComputeMainWindow. That call needs the centre and both half-widths, and the mapping needs
    // the window, which fixes the order of the lines below.
    ExplorationState s = StateWith(in);
    s.Pxc = pxc;
    s.Pyc = pyc;
    s.dP = s.dPy = dp;
    ComputeMainWindow(s);
    PixelMapping m = MainViewMapping(s);
    // Spreads the window over columns - 1 steps, so the first and last columns lie on its edges:
    // 33 columns at dp 1.5 give a step of 3 / 32. With 401 columns and 301 rows the divisors are
    // 400 and 300, the main view's own.
    m.SX = StepFor(dp, 0, static_cast<Coord16>(columns - 1));
    // The row arguments run from high to low because pixel rows count downwards while the
    // imaginary part grows upwards. The step is therefore negative: 25 rows at dp 1.5 give 3 / -24
    // = -0.125.
    m.SY = StepFor(dp, static_cast<Coord16>(rows - 1), 0);
    return {in, m, columns, rows, CycleCheck::On};
}

// Pixel (x, y) of the main view at (-0.743643887037, 0.131825904) with dP 1e-5:
// orbits there linger near earlier points before they escape, so a cycle test
// with a tolerance of 1e-6 would call them periodic.
constexpr Extended SeahorseRe(int x)
{
    // Kept as pixel times step plus corner in extended precision, since regrouping could round to
    // a neighbouring point with another count. Pixel 162 gives 162 * 5e-8 - 0.743653887037 =
    // -0.743645787037.
    return static_cast<Extended>(x) * ((1e-5L * 2) / 400) + (-0.743643887037L - 1e-5L);
}
constexpr Extended SeahorseIm(int y)
{
    // Row 300 is the lower edge, and smaller y lies higher: y = 172 is 128 rows up, which adds 128
    // * 2e-5 / 300, about 8.53e-6, to the lower edge.
    return static_cast<Extended>(y - 300) * ((1e-5L * 2) / -300) + (0.131825904L - 1e-5L);
}

// One point with its formula, start value and step limit. Rows are filled by position, so a new
// field belongs at the end with a default, as lingers has, or existing rows change meaning.
struct PointCase {
    const char* name;
    std::uint8_t kind;
    Extended cre, cim;
    Extended xo, yo;
    std::int32_t nmax;
    std::int32_t lingers = 0;  // the reference runs at least this many steps
};

// GoogleTest finds this overload through the argument's namespace and prints the name on failure
// instead of the raw bytes of the struct.
void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.name;
}

class FastPoint : public testing::TestWithParam<PointCase> {};

TEST_P(FastPoint, CountsAsTheReferenceWithAndWithoutCycles)
{
    const PointCase& c = GetParam();
    // The limit is compared with |z|^2, so 4 means a radius of 2. Reaching it is enough: c = 1
    // runs 0, 1, 2 and counts 2 steps.
    const KernelInputs in{c.kind, c.xo, c.yo, c.nmax, 4.0L};
    const std::int32_t plain = EscapeCount(in, c.cre, c.cim);
    // Guards the row itself: if a changed constant made the orbit escape sooner, the equalities
    // below would still hold while no longer exercising a long orbit. Rows without a lingers value
    // pass this trivially.
    EXPECT_GE(plain, c.lingers);
    EXPECT_EQ(FastEscapeCount(in, c.cre, c.cim, CycleCheck::On), plain);
    EXPECT_EQ(FastEscapeCount(in, c.cre, c.cim, CycleCheck::Repeats), plain);
    EXPECT_EQ(FastEscapeCount(in, c.cre, c.cim, CycleCheck::Off), plain);
}

// Where the main component of z^n + c meets the positive real axis.
Extended PowerCusp(int n)
{
    // At the cusp the fixed point z = z^n + c has multiplier n * z^(n-1) = 1, which gives z =
    // n^(-1/(n-1)) and c = z - z^n. For n = 2 that is z = 1/2 and c = 1/4; for n = 3, z is about
    // 0.577 and c about 0.385.
    const Extended z = std::pow(static_cast<Extended>(n), -1.0L / (n - 1));
    return z - std::pow(z, static_cast<Extended>(n));
}

// The rows go from exact boundary hits to orbits that stay near a cycle for a long time and still
// escape, where an early verdict of "periodic" would be wrong. Just outside a cusp the delay grows
// as the distance shrinks: at 1/4 + 1e-8 it is about pi / 1e-4 = 31416 steps, slightly above that
// row's floor of 30000.
INSTANTIATE_TEST_SUITE_P(
    Points, FastPoint,
    testing::Values(
        PointCase{"c=1 reaches |z|^2 = 4 exactly", 2, 1, 0, 0, 0, 100},
        PointCase{"the limit reached on the last allowed step", 2, 1, 0, 0, 0, 2},
        PointCase{"|z0|^2 = 4 escapes before any step", 2, 0.1L, 0.1L, 2, 0, 100},
        PointCase{"c=0 is a fixed point from the first step", 2, 0, 0, 0, 0, 100000},
        PointCase{"c=0.25 creeps towards its parabolic point", 2, 0.25L, 0, 0, 0, 100000},
        PointCase{"c=0.2501 escapes after a long crawl", 2, 0.2501L, 0, 0, 0, 100000},
        PointCase{"c=-0.75 sits on the neck of the cardioid", 2, -0.75L, 0, 0, 0, 100000},
        PointCase{"c=-0.75+0.001i escapes late through the neck", 2, -0.75L, 0.001L, 0, 0, 100000},
        PointCase{"the period-3 rabbit", 2, -0.1225L, 0.7449L, 0, 0, 100000},
        PointCase{"the period-2 bulb from z0 off the origin", 2, -1.25L, 0, 0.3L, -0.2L, 100000},
        PointCase{"z^3 inside, z0 off the origin", 3, 0.1L, 0.2L, 0.4L, 0.3L, 100000},
        PointCase{"z^2 - |z|^3 near its boundary", 8, 0.35L, 0.2L, 0, 0, 100000},
        PointCase{"z^2 - sin z inside", 10, -0.3L, 0.1L, 0.2L, 0.1L, 20000},
        PointCase{"c=i lands on a cycle after one step", 2, 0, 1, 0, 0, 100000},
        PointCase{"lingers, escapes after 1115 steps", 2, SeahorseRe(162), SeahorseIm(172), 0, 0, 100000},
        PointCase{"lingers, escapes after 724 steps", 2, SeahorseRe(165), SeahorseIm(170), 0, 0, 100000},
        PointCase{"lingers, escapes after 549 steps", 2, SeahorseRe(167), SeahorseIm(170), 0, 0, 100000},
        PointCase{"just outside the cardioid's cusp", 2, 0.25L + 1e-8L, 0, 0, 0, 100000, 30000},
        PointCase{"just outside the period-2 bulb", 2, -0.750813144261927L, 0.0201782291993876L, 0, 0, 100000, 90000},
        PointCase{"just outside the period-2 bulb, nearer the neck", 2, -0.750413549963147L, 0.0144171413342342L, 0, 0,
                  100000, 6000},
        PointCase{"real, chaotic, never escapes", 2, -1.9L, 0, 0, 0, 100000, 100000},
        PointCase{"real, c = -2 reaches |z|^2 = 4 on the axis", 2, -2, 0, 0, 0, 100000},
        PointCase{"real, z0 = 1.5 on the axis", 2, -1.9L, 0, 1.5L, 0, 100000, 100000},
        PointCase{"real, cim = -0", 2, -1.3L, -0.0L, 0, -0.0L, 100000, 100000},
        PointCase{"z^3 just outside its cusp", 3, PowerCusp(3) + 1e-8L, 0, 0, 0, 100000, 20000},
        PointCase{"z^4 just outside its cusp", 4, PowerCusp(4) + 1e-8L, 0, 0, 0, 100000, 20000},
        PointCase{"z^5 just outside its cusp", 5, PowerCusp(5) + 1e-8L, 0, 0, 0, 100000, 15000},
        PointCase{"z^6 just outside its cusp", 6, PowerCusp(6) + 1e-8L, 0, 0, 0, 100000, 15000},
        PointCase{"z^3 inside its cusp, off the axis", 3, PowerCusp(3) - 1e-7L, 1e-6L, 0, 0, 100000, 100000}));

// The tangencies where bulbs of periods 2, 3 and 4 touch the main cardioid
// (internal angles 1/2, 1/3, 1/4), and points near them along the line from
// the origin and across it: multipliers near roots of unity, so orbits
// inside converge slowly and orbits outside linger before they escape.
std::vector<PointCase> TangencyCases()
{
    const std::complex<Extended> tangencies[] = {{-0.75L, 0}, {-0.125L, 0.649519052838329L}, {0.25L, 0.5L}};
    std::vector<PointCase> cases;
    for (const auto t : tangencies) {
        // The unit vector from the origin through the tangency. Multiplying it by d moves along
        // that line, and multiplying it by d times i turns the move by a right angle.
        const std::complex<Extended> out = t / std::abs(t);
        // Three tangencies, six signed distances and two directions make 36 points. Both signs are
        // needed because the two sides of a boundary behave differently.
        for (const Extended d : {1e-3L, -1e-3L, 1e-5L, -1e-5L, 1e-7L, -1e-7L})
            for (const std::complex<Extended> step : {out * d, out * std::complex<Extended>(0, d)}) {
                const std::complex<Extended> c = t + step;
                cases.push_back({"near a tangency", 2, c.real(), c.imag(), 0, 0, 100000});
            }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tangencies, FastPoint, testing::ValuesIn(TangencyCases()));

// Deep inside a component of period 1 or 2 the first try, two watched steps
// after the plain start, proves the orbit; inside a component of longer
// period it does not, and the watched periods after it do.
struct DeepCase {
    const char* name;
    std::uint8_t kind;
    Extended cre, cim;
    // Whether the first try is expected to settle the orbit; false rows must take longer, not
    // merely be allowed to.
    bool provenAtOnce;
};

void PrintTo(const DeepCase& c, std::ostream* os)
{
    *os << c.name;
}

class Deep : public testing::TestWithParam<DeepCase> {};

TEST_P(Deep, ProvenRightAfterThePlainStartForPeriodsOneAndTwo)
{
    const DeepCase& c = GetParam();
    const KernelInputs in{c.kind, 0, 0, 100000, 4.0L};
    const KernelWork work = FastEscapeWork(in, c.cre, c.cim);
    // The count is the answer for the full limit, while steps is the work actually spent. A proven
    // orbit reports 100000 although it was iterated a handful of times.
    EXPECT_EQ(work.count, in.Nmax);
    EXPECT_EQ(EscapeCount(in, c.cre, c.cim), in.Nmax);
    // The bound of 18 covers the plain start and the two watched steps after it. Comparing with
    // the flag tests both directions: a row marked false fails if it is proven within 18 steps.
    // Changing the length of the plain start in the kernel means changing this number.
    EXPECT_EQ(work.steps <= 18, c.provenAtOnce) << work.steps;
}

// The true rows have clearly attracting cycles. For c = -0.4725 the fixed point is (1 -
// sqrt(2.89)) / 2 = -0.35 with multiplier -0.7, and for c = -1.05 + 0.1i the 2-cycle's multiplier
// is 4(c + 1) = -0.2 + 0.4i, of size about 0.45.
INSTANTIATE_TEST_SUITE_P(Components, Deep,
                         testing::Values(DeepCase{"z^2, inside the cardioid", 2, -0.2L, 0.3L, true},
                                         DeepCase{"z^2, the cardioid near its 1/3 bulb", 2, -0.05L, 0.55L, true},
                                         DeepCase{"z^2, the fixed point's multiplier about -0.7", 2, -0.4725L, 0.05L,
                                                  true},
                                         DeepCase{"z^2, inside the period-2 bulb", 2, -1.05L, 0.1L, true},
                                         DeepCase{"z^3, inside its main component", 3, 0.1L, -0.2L, true},
                                         DeepCase{"z^4, inside its main component", 4, -0.3L, 0.1L, true},
                                         DeepCase{"z^6, inside its main component", 6, 0.2L, 0.3L, true},
                                         DeepCase{"z^2 - z^3, inside", 7, 0.1L, 0.05L, true},
                                         DeepCase{"z^2, period 3: the rabbit", 2, -0.1226L, 0.7449L, false},
                                         DeepCase{"z^2, period 4, off the axis", 2, -1.3107L, 0.001L, false}));

// Orbits where proofs must stop the kernel well before an exact repeat does:
// real chaotic and parabolic-near orbits (intervals), and slowly converging
// complex ones (discs), for each formula that has a trap.
class Proofs : public testing::TestWithParam<PointCase> {};

TEST_P(Proofs, StopAnOrbitLongBeforeItRepeats)
{
    const PointCase& c = GetParam();
    const KernelInputs in{c.kind, c.xo, c.yo, c.nmax, 4.0L};
    const KernelWork proofs = FastEscapeWork(in, c.cre, c.cim, CycleCheck::On);
    // Repeats is the yardstick: it may stop at an exact recurrence of the orbit, but not through
    // the interval and disc proofs that On adds.
    const KernelWork repeats = FastEscapeWork(in, c.cre, c.cim, CycleCheck::Repeats);
    EXPECT_EQ(proofs.count, c.nmax);
    EXPECT_EQ(repeats.count, c.nmax);
    // Both runs must first agree on the full count, so the saving cannot come from a wrong escape.
    // If the repeat search uses all 100000 steps, the proof has to succeed in fewer than 25000.
    EXPECT_LT(4 * proofs.steps, repeats.steps);
}

// These orbits settle slowly or not at all. At c = -0.75 - 1e-5 the 2-cycle's multiplier is 4(c +
// 1) = 0.99996, so near the cycle every two steps close about 0.004 percent of the remaining gap.
INSTANTIATE_TEST_SUITE_P(
    Traps, Proofs,
    testing::Values(PointCase{"real chaotic orbit", 2, -1.9L, 0, 0, 0, 100000},
                    PointCase{"real, beside the period-3 window", 2, -1.75L + 1e-9L, 0, 0, 0, 100000},
                    PointCase{"real, near the period-2 tangency", 2, -0.75L - 1e-5L, 0, 0, 0, 100000},
                    PointCase{"inside the period-3 tangency", 2, -0.124811017763L, 0.648537072332L, 0, 0, 100000},
                    PointCase{"z^3 inside its cusp", 3, PowerCusp(3) - 1e-7L, 1e-6L, 0, 0, 100000},
                    PointCase{"z^4 inside its cusp", 4, PowerCusp(4) - 1e-7L, 0, 0, 0, 100000},
                    PointCase{"z^5 inside its cusp", 5, PowerCusp(5) - 1e-7L, 1e-6L, 0, 0, 100000},
                    PointCase{"z^6 inside its cusp", 6, PowerCusp(6) - 1e-7L, 0, 0, 0, 100000},
                    PointCase{"z^2 - z^3, slowly converging", 7, -0.5L, 0.075L, 0, 0, 100000}));

// A layout with the name that becomes part of the test's name, so two cases must not share one.
struct GridCase {
    std::string name;
    GridLayout layout;
};

void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<GridCase> GridCases()
{
    std::vector<GridCase> cases;
    for (std::uint8_t kind = FirstFractalKind; kind <= LastFractalKind; ++kind)
        for (const std::int32_t nmax : {100, 133, 10000})
            for (const bool z0 : {false, true}) {
                // The z0 variants start at (0.2, 0.1), so a kernel that assumes an orbit starting
                // at the origin fails on them.
                const KernelInputs in{kind, z0 ? 10 * 0.02L : 0, z0 ? 5 * 0.02L : 0, nmax, 4.0L};
                cases.push_back({"kind" + std::to_string(kind) + "-nmax" + std::to_string(nmax) + (z0 ? "-z0" : ""),
                                 ViewLayout(in, DefaultCentre(kind), 0, 1.5L, 33, 25)});
            }
    // The main view's own steps at dP 1e-17: neighbouring columns share their cre.
    cases.push_back(
        {"deep-zoom-1e-17", ViewLayout({2, 0, 0, 10000, 4.0L}, -0.743643887037L, 0.131825904L, 1e-17L, 401, 301)});
    // Trimmed after the layout is built, which keeps the steps computed for 401 by 301 and leaves
    // a 40 by 30 corner of that view. Passing 40 and 30 to ViewLayout would widen the steps about
    // tenfold, and neighbouring columns would no longer coincide.
    cases.back().layout.columns = 40;
    cases.back().layout.rows = 30;
    return cases;
}

class FastGrid : public testing::TestWithParam<GridCase> {};

TEST_P(FastGrid, EqualsThePlainKernelOnAnyNumberOfThreads)
{
    const GridLayout& layout = GetParam().layout;
    const std::vector<std::int32_t> plain = PlainCounts(CountGrid(layout));
    EXPECT_EQ(FastCounts(layout, 2), plain);
    // Selects kinds 2, 5 and 8 at the highest limit, the deep zoom included, for the extra runs;
    // the other layouts are compared with two threads only.
    if (layout.inputs.Nmax == 10000 && layout.inputs.kind % 3 == 2) {
        EXPECT_EQ(FastCounts(layout, 0), plain);
        EXPECT_EQ(FastCounts(layout, 1), plain);
        EXPECT_EQ(FastCounts(layout, 8), plain);
        // The parameter is const and shared, so the cycle mode is changed in a copy.
        GridLayout noCycles = layout;
        noCycles.cycles = CycleCheck::Off;
        EXPECT_EQ(FastCounts(noCycles, 2), plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, FastGrid, testing::ValuesIn(GridCases()),
                         [](const testing::TestParamInfo<GridCase>& i) {
                             // GoogleTest accepts only letters, digits and underscores here:
                             // "kind2-nmax100-z0" becomes "kind2_nmax100_z0".
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(FastGrid, TheDeepZoomReallyRepeatsColumns)
{
    // Relies on GridCases adding the deep zoom last. The case is copied because the vector is gone
    // at the end of this statement.
    const GridCase deep = GridCases().back();
    const CountGrid grid(deep.layout);
    int sameColumns = 0;
    for (std::int32_t c = 1; c < deep.layout.columns; ++c)
        sameColumns += SameBits(grid.Cre(c), grid.Cre(c - 1));
    // The column step is 2e-17 / 400 = 5e-20, while extended values near 0.74 are 2^-64, about
    // 5.4e-20, apart. Some neighbours must therefore round to the same number; without such a pair
    // the deep-zoom layout would not test shared columns.
    EXPECT_GT(sameColumns, 0);
}

TEST(CountGridKey, HandsOutACountOnlyForExactlyItsInputsAndPoint)
{
    const KernelInputs in{2, 0.2L, 0.1L, 1000, 4.0L};
    const CountGrid grid(ViewLayout(in, -0.75L, 0, 1.5L, 5, 4));
    const Coord16 x0 = grid.Layout().mapping.X0;
    const Coord16 y0 = grid.Layout().mapping.Y0;
    const Extended cre = grid.Cre(3), cim = grid.Cim(2);
    // Works on a fresh copy each time, so a row differs from the accepted inputs in the one field
    // it names.
    const auto with = [&](auto change) {
        KernelInputs k = in;
        change(k);
        return k;
    };
    // Row r lies at y0 - r, since rows count upwards in the grid and y downwards on the screen.
    // With 4 rows, column 3 and row 2 have index 3 * 4 + 2 = 14.
    EXPECT_EQ(grid.IndexFor(in, static_cast<Coord16>(x0 + 3), static_cast<Coord16>(y0 - 2), cre, cim),
              grid.IndexOf(3, 2));
    EXPECT_EQ(grid.IndexFor(in, x0, y0, grid.Cre(0), grid.Cim(0)), 0);

    // Each row spoils one part of the request that succeeded above. With 5 columns and 4 rows,
    // offsets 5 and 4 are the first ones outside, and -1 is the last one before the grid.
    const struct {
        const char* name;
        KernelInputs inputs;
        std::int32_t dx, dy;
        Extended re, im;
    } misses[] = {
        {"kind", with([](KernelInputs& k) { k.kind = 3; }), 3, 2, cre, cim},
        {"Nmax", with([](KernelInputs& k) { k.Nmax = 1001; }), 3, 2, cre, cim},
        {"Xo one bit off", with([](KernelInputs& k) { k.Xo = std::nextafter(k.Xo, 1.0L); }), 3, 2, cre, cim},
        {"Yo of the other sign of zero", with([](KernelInputs& k) { k.Yo = -0.0L; }), 3, 2, cre, cim},
        {"cre one bit off", in, 3, 2, std::nextafter(cre, 1.0L), cim},
        {"cim one bit off", in, 3, 2, cre, std::nextafter(cim, 1.0L)},
        {"left of the grid", in, -1, 2, cre, cim},
        {"right of the grid", in, 5, 2, cre, cim},
        {"below the grid", in, 3, -1, cre, cim},
        {"above the grid", in, 3, 4, cre, cim},
    };
    // The casts wrap as the engine's 16-bit coordinates do: with x0 = 0, an offset of -1 becomes
    // 65535, which the lookup must still reject.
    for (const auto& m : misses)
        EXPECT_EQ(grid.IndexFor(m.inputs, static_cast<Coord16>(x0 + m.dx), static_cast<Coord16>(y0 - m.dy), m.re, m.im),
                  -1)
            << m.name;
}

TEST(WorkerPool, ADroppedGridIsFinishedByItsCallerAndARepostedOneByTheWorkers)
{
    const KernelInputs in{2, 0, 0, 3000, 4.0L};
    WorkerPool pool(2);
    const auto first = std::make_shared<CountGrid>(ViewLayout(in, -0.75L, 0, 1.5L, 41, 31));
    const auto second = std::make_shared<CountGrid>(ViewLayout(in, -0.75L, 0.1L, 1.0L, 41, 31));
    pool.Post(first);
    pool.Post(second);  // drops the first wherever its workers are
    EXPECT_TRUE(pool.IsCurrent(second.get()));
    std::vector<std::int32_t> taken;
    // How many counts the workers finished before the switch depends on timing. Take has to
    // deliver the right value for either kind, so the comparison holds however far they got.
    for (std::int32_t i = 0; i < first->Size(); ++i)
        taken.push_back(first->Take(i));
    EXPECT_EQ(taken, PlainCounts(*first));

    // The second grid may be partly counted by now and has lost its place to the first. ComputeAll
    // must still return with every count of it present.
    pool.Post(first);
    ComputeAll(second, &pool);
    std::vector<std::int32_t> secondCounts;
    for (std::int32_t i = 0; i < second->Size(); ++i)
        secondCounts.push_back(second->Peek(i));
    EXPECT_EQ(secondCounts, PlainCounts(*second));
}

TEST(WorkerPool, StopJoinsWorkersInTheMiddleOfATaskAndIgnoresLaterPosts)
{
    // Up to 100000 steps for each of 2400 points gives the workers plenty left to do when Stop
    // arrives.
    const KernelInputs in{10, 0, 0, 100000, 4.0L};
    auto pool = std::make_unique<WorkerPool>(2);
    const auto grid = std::make_shared<CountGrid>(ViewLayout(in, -0.25L, 0, 1.5L, 60, 40));
    pool->Post(grid);
    pool->Stop();
    // Size falls to zero once the threads are joined, so no worker can touch the grid in the
    // checks that follow.
    EXPECT_EQ(pool->Size(), 0u);
    pool->Post(grid);
    EXPECT_FALSE(pool->IsCurrent(grid.get()));
    // Whatever the workers left is still there to take, each count exactly once.
    for (std::int32_t i = 0; i < grid->Size(); i += 97)
        EXPECT_EQ(grid->Take(i), EscapeCount(in, grid->Cre(i / 40), grid->Cim(i % 40))) << i;
}

// Unlike Stop, RequestStop is not expected to have joined the threads on return, so the calling
// thread may be finishing the grid while workers are still leaving it.
TEST(WorkerPool, RequestStopLeavesTheWorkersToWindDownAndIgnoresLaterPosts)
{
    const KernelInputs in{2, 0, 0, 100000, 4.0L};
    WorkerPool pool(2);
    const auto grid = std::make_shared<CountGrid>(ViewLayout(in, -0.75L, 0, 1.5L, 60, 40));
    pool.Post(grid);
    pool.RequestStop();
    EXPECT_FALSE(pool.IsCurrent(grid.get()));
    pool.Post(grid);
    EXPECT_FALSE(pool.IsCurrent(grid.get()));
    // The caller finishes what the workers left, each count exactly once.
    ASSERT_TRUE(grid->Finish());
    // Samples 27 of the 2400 counts. The layout has 40 rows, so index 89 is column 89 / 40 = 2 and
    // row 89 % 40 = 9.
    for (std::int32_t i = 0; i < grid->Size(); i += 89)
        EXPECT_EQ(grid->Peek(i), EscapeCount(in, grid->Cre(i / 40), grid->Cim(i % 40))) << i;
    // Stop must still join the threads after an earlier RequestStop.
    pool.Stop();
    EXPECT_EQ(pool.Size(), 0u);
}

#if defined(__linux__)
// Notes the niceness of every worker that runs it.
class NicenessTask final : public PoolTask {
public:
    void Work() noexcept override
    {
        // On Linux niceness belongs to a thread, and a thread id is accepted where a process id is
        // expected, so this reads the worker's own value.
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        const std::lock_guard lock(m_mutex);
        // The set ignores a repeated pair, so a worker that runs the task again does not count
        // twice.
        m_seen.insert({gettid(), nice});
    }
    // Returns a copy made under the lock, so the test can loop over it while workers may still be
    // inserting.
    std::set<std::pair<pid_t, int>> Seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::set<std::pair<pid_t, int>> m_seen;
};

// Pairs a priority with the amount by which it should raise the niceness; a higher niceness means
// a lower priority.
class Priority : public testing::TestWithParam<std::pair<WorkerPriority, int>> {};

TEST_P(Priority, WorkersRunBelowTheCallerOnlyWhereAsked)
{
    const auto [priority, lower] = GetParam();
    // Measured rather than assumed to be 0, because the test process may itself have been started
    // with a raised niceness.
    const int caller = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    WorkerPool pool(2, priority);
    const auto task = std::make_shared<NicenessTask>();
    pool.Post(task);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // One worker might run the task well before the other starts, so the test waits for two
    // entries. The deadline turns a worker that never arrives into a failure below instead of a
    // hang.
    while (task->Seen().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto seen = task->Seen();
    ASSERT_EQ(seen.size(), 2u);
    // Linux caps niceness at 19: a caller at 17 with a difference of 5 expects 19, not 22.
    for (const auto& [tid, nice] : seen)
        EXPECT_EQ(nice, std::min(caller + lower, 19)) << tid;
}

INSTANTIATE_TEST_SUITE_P(Pools, Priority,
                         testing::Values(std::pair{WorkerPriority::BelowCaller, 5},
                                         std::pair{WorkerPriority::SameAsCaller, 0}));
#endif

}  // namespace
}  // namespace zorvix
