// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's generator, seeded from the storm's seed so that a run can be
// replayed, and counting its draws: every main render draws the same number
// of values before its first pixel, so the draws count the renders started.

#include <array>
#include <cstdint>
#include <tuple>

#include "colouring/colouring_state.h"
#include "colouring/random_source.h"

namespace zorvix::storm {

// Two shuffles drawn without replacement: one draw fewer than entries each.
inline constexpr std::uint64_t DrawsPerRender =
    (std::tuple_size_v<decltype(ColouringState::Shuffle15)> - 1)
    + (std::tuple_size_v<decltype(ColouringState::Shuffle30)> - 1);
inline constexpr std::uint64_t FactorsPerRender = 3;  // red, green and blue

class CountingRandom final : public RandomSource {
public:
    explicit CountingRandom(std::uint64_t seed) : m_engine(seed) {}

    std::int32_t NextInt(std::int32_t n) override
    {
        ++m_ints;
        return m_engine.NextInt(n);
    }
    Extended NextReal() override
    {
        ++m_reals;
        return m_engine.NextReal();
    }

    [[nodiscard]] std::uint64_t Ints() const noexcept { return m_ints; }
    [[nodiscard]] std::uint64_t Reals() const noexcept { return m_reals; }
    [[nodiscard]] std::uint64_t RendersStarted() const noexcept { return m_ints / DrawsPerRender; }

private:
    EngineRandom m_engine;
    std::uint64_t m_ints = 0;
    std::uint64_t m_reals = 0;
};

}  // namespace zorvix::storm
