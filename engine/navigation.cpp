// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/navigation.h"

#include <cmath>

namespace zorvix {
namespace {

struct ScalingRule {
    Scaling choice;
    Extended factor;
    bool shrinks;
};

// Tested in this order.
constexpr ScalingRule ScalingRules[] = {
    {Scaling::OneTenth, 0.1L, true}, {Scaling::OneFifth, 0.2L, true},
    {Scaling::Half, 0.5L, true},     {Scaling::ThreeQuarters, 0.75L, true},
    {Scaling::Ten, 10.0L, false},    {Scaling::Five, 5.0L, false},
    {Scaling::Two, 2.0L, false},     {Scaling::FourThirds, 4.0L / 3.0L, false},
};

constexpr Extended ShrinkLimit = 1e-20L;
constexpr Extended EnlargeLimit = 1.5L;

}  // namespace

bool AcceptsZoomClick(const ExplorationState& s, int X, int Y) noexcept
{
    // ViewY0 is the larger row, so Y runs from ViewY1 to ViewY0; pixels on any of the four edges
    // are refused.
    const bool inside = int{s.ViewX0} < X && X < int{s.ViewX1} && int{s.ViewY1} < Y && Y < int{s.ViewY0};
    return inside && s.RenderDone && s.Started;
}

void RecentreOn(ExplorationState& s, int X, int Y) noexcept
{
    s.Pxc = static_cast<Extended>(X - int{s.ViewX0}) * s.StepX + s.Xmin;
    // Y - ViewY0 is negative for an accepted click, so the sign of StepY decides which way Pyc
    // lies from Ymin.
    s.Pyc = static_cast<Extended>(Y - int{s.ViewY0}) * s.StepY + s.Ymin;
}

Extended ScalingFactor(Scaling choice) noexcept
{
    for (const ScalingRule& rule : ScalingRules)
        if (rule.choice == choice)
            return rule.factor;
    return 1;
}

bool ScalingShrinks(Scaling choice) noexcept
{
    for (const ScalingRule& rule : ScalingRules)
        if (rule.choice == choice)
            return rule.shrinks;
    return false;
}

void ApplyScaling(ExplorationState& s, Scaling choice) noexcept
{
    for (const ScalingRule& rule : ScalingRules) {
        // The limit gates the value before scaling, not the result: dP = 1.4 with Ten becomes 14,
        // after which enlarging is refused but shrinking still works. None has no row, so it
        // changes nothing.
        const bool limitHolds = rule.shrinks ? s.dP > ShrinkLimit : s.dP < EnlargeLimit;
        if (rule.choice == choice && limitHolds) {
            s.dP = s.dP * rule.factor;
            s.dPy = s.dPy * rule.factor;
        }
    }
}

bool AcceptsPickerClick(const ExplorationState& s, int X, int Y) noexcept
{
    // The squares are taken in 64 bits because an offset of 50000 would already overflow a 32-bit
    // product. Offsets 30 and 40 give exactly 2500 and are refused.
    const std::int64_t dx = X - int{s.PickerCenterX};
    const std::int64_t dy = Y - int{s.PickerCenterY};
    return dx * dx + dy * dy < 2500 && s.Started;
}

void PickStartValue(ExplorationState& s, int X, int Y) noexcept
{
    s.Xo = static_cast<Extended>(X - int{s.PickerCenterX}) * 0.02L;
    s.Yo = static_cast<Extended>(int{s.PickerCenterY} - Y) * 0.02L;
}

std::int32_t NmaxForPosition(int p) noexcept
{
    // Eight positions make one decade: p = 8 gives 10, p = 20 gives 316. Rounding rather than
    // truncating keeps 1000 at p = 24 if exp lands just below it. The result fits 32 bits up to p
    // = 74.
    return static_cast<std::int32_t>(std::llrint(std::exp(std::log(10.0L) * static_cast<Extended>(p) * 0.125L)));
}

}  // namespace zorvix
