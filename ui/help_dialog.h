// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two Help dialogs share: the frame, the panel, the OK button, and
// a showing that destroys the dialog afterwards.

#include <QDialog>
#include <QPointer>
#include <memory>
#include <utility>

class QFrame;
class QLabel;
class QPushButton;

namespace zorvix {

// A Help dialog: fixed size with a close button only, the dialog font and the
// button-face colour, centred on the screen whenever it is shown.
class HelpDialog : public QDialog {
    Q_OBJECT
protected:
    HelpDialog(QWidget* parent, const QString& caption, QSize clientSize);

    // The bevelled panel: outer bevel lowered, inner bevel raised.
    [[nodiscard]] QFrame* MakePanel(QRect geometry);
    // The default button, which closes the dialog with the result OK.
    [[nodiscard]] QPushButton* MakeOkButton(QPoint topLeft);

    void showEvent(QShowEvent* e) override;
};

// Creates a dialog owned by owner for this one showing, shows it modally and
// destroys it however the showing ends, also by an exception. Should the
// owner go first, it takes the dialog with it and nothing is deleted twice.
template <class D, class... A>
void ShowFreshDialog(QWidget* owner, A&&... args)
{
    struct DeleteIfAlive {
        QPointer<QObject> alive;
        void operator()(QObject*) const { delete alive.data(); }
    };
    auto* created = new D(std::forward<A>(args)..., owner);
    const std::unique_ptr<D, DeleteIfAlive> dialog(created, DeleteIfAlive{created});
    dialog->exec();
}

}  // namespace zorvix
