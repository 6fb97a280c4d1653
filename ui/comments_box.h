// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Comments dialog: a fixed comment text that can be read and selected,
// never edited.

#include "ui/help_dialog.h"

class QTextEdit;

namespace zorvix {

class CommentsBox : public HelpDialog {
    Q_OBJECT
public:
    explicit CommentsBox(QWidget* parent = nullptr);

    QFrame* panel = nullptr;
    QTextEdit* commentText = nullptr;
    QPushButton* okButton = nullptr;
};

}  // namespace zorvix
