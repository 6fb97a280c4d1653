// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What must hold after every move of the storm, whatever the moves were.

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/counting_random.h"
#include "ui/main_window.h"

namespace zorvix::storm {

using testing_support::CountingRandom;

// round(10^(p/8)) for the positions 16...40 of the Nmax slider, worked out
// apart from the program, in decimal with fifty digits.
inline constexpr std::array<std::int32_t, 25> NmaxBySliderPosition = {
    100,  133,  178,  237,   316,   422,   562,   750,   1000,  1334,  1778,  2371,  3162,
    4217, 5623, 7499, 10000, 13335, 17783, 23714, 31623, 42170, 56234, 74989, 100000};
inline constexpr int LowestSliderPosition = 16;

// What the storm knows the window should show; the rest follows from the window itself.
struct Expectations {
    QString fileName;  // the name last confirmed in Save As
    bool closeConfirmed = false;
    bool spreadMoved = false;  // the spread slider has changed value at least once
    int highestSliderPosition = 40;
    std::vector<QPoint> dotShape;  // the z0 dot's pixels around its centre; empty until a render drew one
    int helpDialogsShowing = 0;    // Help moves still on the stack
};

// The red pixels around the picker disc, where only z0 dots are drawn.
[[nodiscard]] std::vector<QPoint> RedAroundPickerDisc(const MainWindow& form);

// Empty when everything holds, else what does not.
[[nodiscard]] std::string CheckInvariants(MainWindow& form, const Expectations& expect, const CountingRandom& draws);

// Qt's warnings and worse, apart from the test library's notes on events a
// widget left unaccepted and the offscreen platform's on size hints.
void WatchQtMessages();
[[nodiscard]] const std::vector<std::string>& UnexpectedMessages();

// A long double with every digit it holds, for messages.
[[nodiscard]] std::string Digits(long double value);

}  // namespace zorvix::storm
