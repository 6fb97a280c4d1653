// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The x87 unit's mode, which every count and every trapping proof
// (trap_proof.h) takes for granted: 64-bit significands, rounding to nearest.
// The same expressions at 53 bits give other counts, and stepped floats leave
// the discs carried for them. types.h fixes the format at compile time, but
// the mode is each thread's own and a library or a plug-in may change it at
// any time, so each count checks it as it starts: one fnstcw and a compare.

#include <cstdint>

#if !defined(__x86_64__) && !defined(__i386__)
#error "the counts are those of the x87 unit"
#endif

namespace zorvix {

// The control word's precision control (bits 8-9, 11 for 64 bits) and
// rounding control (bits 10-11, 00 for to nearest).
inline constexpr std::uint16_t kX87ModeBits = 0x0F00;
inline constexpr std::uint16_t kX87ExtendedToNearest = 0x0300;

[[nodiscard]] inline std::uint16_t X87ControlWord() noexcept
{
    std::uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

// Says on stderr that counts would be wrong, with the control word, and aborts.
[[noreturn, gnu::cold]] void AbortForFloatMode(std::uint16_t controlWord) noexcept;

// Aborts unless this thread's x87 unit works at 64-bit precision, rounding to nearest.
inline void RequireFloatMode() noexcept
{
    const std::uint16_t word = X87ControlWord();
    if ((word & kX87ModeBits) != kX87ExtendedToNearest) [[unlikely]]
        AbortForFloatMode(word);
}

}  // namespace zorvix
