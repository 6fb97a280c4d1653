// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About dialog: the program's name, version and copyright beside a small
// picture of the Mandelbrot set.

#include <QImage>

#include "ui/help_dialog.h"

namespace zorvix {

class AboutBox : public HelpDialog {
    Q_OBJECT
public:
    // picture: a small picture of the Mandelbrot set, stretched over programIcon.
    explicit AboutBox(const QImage& picture, QWidget* parent = nullptr);

    QFrame* panel = nullptr;
    QLabel* programIcon = nullptr;
    QLabel* productName = nullptr;
    QLabel* version = nullptr;
    QLabel* copyright = nullptr;
    QPushButton* okButton = nullptr;
};

}  // namespace zorvix
