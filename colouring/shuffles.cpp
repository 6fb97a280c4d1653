// SPDX-License-Identifier: GPL-3.0-or-later
#include "colouring/shuffles.h"

#include <numeric>

namespace zorvix {
namespace {

// Draw without replacement: the chosen entry leaves the list and the entries
// after it close up in order; the last one left takes the final place.
template <std::size_t N>
void DrawPermutation(std::array<std::int32_t, N>& out, RandomSource& random)
{
    std::array<std::int32_t, N> list{};
    std::iota(list.begin(), list.end(), 0);
    std::size_t left = N;
    for (std::size_t k = 0; k + 1 < N; ++k, --left) {
        // The modulo only guards the array against a generator that breaks its contract.
        const auto j =
            static_cast<std::size_t>(static_cast<std::uint32_t>(random.NextInt(static_cast<std::int32_t>(left))))
            % left;
        out[k] = list[j];
        for (std::size_t m = j; m + 1 < left; ++m)
            list[m] = list[m + 1];
    }
    out[N - 1] = list[0];
}

}  // namespace

void DrawShuffles(std::int32_t nmax, ColouringState& c, RandomSource& random)
{
    c.Band15Width = nmax / 14;
    DrawPermutation(c.Shuffle15, random);
    c.Band30Width = nmax / 28;
    DrawPermutation(c.Shuffle30, random);
}

void DrawRandomFactors(ColouringState& c, RandomSource& random)
{
    c.RandomRed = Real48(random.NextReal());
    c.RandomGreen = Real48(random.NextReal());
    c.RandomBlue = Real48(random.NextReal());
}

}  // namespace zorvix
