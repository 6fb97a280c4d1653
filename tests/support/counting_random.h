// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's random source in tests: seeded, so that a run can be replayed,
// and counting its draws. Every main render draws the same number of values
// before its first pixel, so the draws count the renders started.

#include <cstdint>

#include "colouring/random_source.h"
#include "colouring/shuffles.h"

namespace zorvix::testing_support {

class CountingRandom final : public RandomSource {
public:
    explicit CountingRandom(std::uint64_t seed = 1) : m_engine(seed) {}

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
    [[nodiscard]] std::uint64_t RendersStarted() const noexcept { return m_ints / ShuffleDrawsPerRender; }

private:
    EngineRandom m_engine;
    std::uint64_t m_ints = 0;
    std::uint64_t m_reals = 0;
};

}  // namespace zorvix::testing_support
