#include "engine/formulas.h"

#include <cmath>

namespace zorvix {

Extended MapRe(std::uint8_t kind, Extended x, Extended y) noexcept
{
    switch (kind) {
    case 2:
        return x * x - y * y;
    case 3:
        return x * x * x - 3.0L * x * y * y;
    case 4:
        return (x * x * x * x - 6.0L * x * x * y * y) + y * y * y * y;
    case 5:
        return (x * x * x * x * x - 10.0L * x * x * x * y * y) + 5.0L * x * y * y * y * y;
    case 6:
        return ((x * x * x * x * x * x - 15.0L * x * x * x * x * y * y) + 15.0L * x * x * y * y * y * y)
               - y * y * y * y * y * y;
    case 7:
        return (x * x - y * y) - (x * x * x - 3.0L * x * y * y);
    case 8: {
        // |z|^3 = sqrt(r) * r, subtracted from the real part only.
        return (x * x - y * y) - std::sqrt(x * x + y * y) * (x * x + y * y);
    }
    case 9:
        return (x * x * x - 3.0L * x * y * y) - std::sqrt(x * x + y * y) * (x * x + y * y);
    case 10:
        return (x * x - y * y) - std::sin(x) * std::cosh(y);
    default:
        return 0;
    }
}

Extended MapIm(std::uint8_t kind, Extended x, Extended y) noexcept
{
    switch (kind) {
    case 2:
    case 8:
        return 2.0L * x * y;
    case 3:
    case 9:
        return 3.0L * x * x * y - y * y * y;
    case 4:
        return 4.0L * x * x * x * y - 4.0L * x * y * y * y;
    case 5:
        return (5.0L * x * x * x * x * y - 10.0L * x * x * y * y * y) + y * y * y * y * y;
    case 6:
        return (6.0L * x * x * x * x * x * y - 20.0L * x * x * x * y * y * y) + 6.0L * x * y * y * y * y * y;
    case 7:
        return 2.0L * x * y - (3.0L * x * x * y - y * y * y);
    case 10:
        return 2.0L * x * y - std::cos(x) * std::sinh(y);
    default:
        return 0;
    }
}

Extended DefaultCentre(std::uint8_t kind) noexcept
{
    switch (kind) {
    case 2:
        return -0.75L;
    case 7:
        return 0.375L;
    case 8:
    case 9:
        return 0.5L;
    case 10:
        return -0.25L;
    default:
        return 0;
    }
}

void SelectFractalKind(ExplorationState& s, std::uint8_t kind) noexcept
{
    s.FractalKind = kind;
    s.Pxc = DefaultCentre(kind);
    s.Pyc = 0;
    s.dP = 1.5L;
    s.dPy = 1.5L;
    s.Xo = 0;
    s.Yo = 0;
}

}  // namespace zorvix
