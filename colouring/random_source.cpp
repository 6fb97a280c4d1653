// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/random_source.h"

#include <chrono>

namespace zorvix {

std::int32_t EngineRandom::NextInt(std::int32_t n)
{
    if (n <= 1)
        return 0;
    // Rejection keeps every value equally likely.
    const std::uint64_t range = static_cast<std::uint64_t>(n);
    // The limit is a multiple of n, so each remainder occurs equally often below it: for n = 10 it
    // ends in 610, and only the top six values are drawn again.
    const std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % range;
    std::uint64_t r = m_engine();
    while (r >= limit)
        r = m_engine();
    return static_cast<std::int32_t>(r % range);
}

Extended EngineRandom::NextReal()
{
    // Dropping 11 bits leaves a 53-bit integer, so the largest result is 1 - 2^-53, never 1.
    return static_cast<Extended>(m_engine() >> 11) * 0x1p-53L;
}

std::uint64_t ClockSeed() noexcept
{
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())
           ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace zorvix
