// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Comments dialog: a fixed comment text that can be read and selected,
// never edited.

#include "ui/Unit2.h"

class QTextEdit;

namespace zorvix {

class TAboutBox1 : public THelpDialog {
    Q_OBJECT
public:
    explicit TAboutBox1(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QPushButton* OKButton = nullptr;
};

}  // namespace zorvix
