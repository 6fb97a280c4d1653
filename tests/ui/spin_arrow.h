// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a spin box draws its arrow buttons, to click them as a user would.

#include <QRect>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace zorvix::testing_support {

// arrow: QStyle::SC_SpinBoxUp or QStyle::SC_SpinBoxDown.
inline QRect SpinArrow(const QSpinBox& box, QStyle::SubControl arrow)
{
    QStyleOptionSpinBox option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = box.buttonSymbols();
    option.frame = box.hasFrame();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return box.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &box);
}

}  // namespace zorvix::testing_support
