// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pseudo-random generator behind the colour shuffles and factors.

#include <cstdint>
#include <limits>
#include <random>

#include "engine/types.h"

namespace zorvix {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, n); n >= 1.
    [[nodiscard]] virtual std::int32_t NextInt(std::int32_t n) = 0;
    // Uniform in [0, 1).
    [[nodiscard]] virtual Extended NextReal() = 0;
};

// A 64-bit Mersenne Twister. Reals are multiples of 2^-53, so they hold at most
// 53 significant bits.
class EngineRandom final : public RandomSource {
public:
    explicit EngineRandom(std::uint64_t seed) : m_engine(seed) {}
    [[nodiscard]] std::int32_t NextInt(std::int32_t n) override;
    [[nodiscard]] Extended NextReal() override;

private:
    std::mt19937_64 m_engine;
};

// A seed from the clock, for the one seeding of a run.
[[nodiscard]] std::uint64_t ClockSeed() noexcept;

}  // namespace zorvix
