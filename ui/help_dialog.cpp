// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_dialog.h"

#include <QFrame>
#include <QPushButton>
#include <QScreen>

#include "ui/window_widgets.h"

namespace zorvix {
namespace {

// Implements the common base of the Help dialogs: the constructor fixes the frame, size, font and
// background, and derived constructors then add a panel and an OK button through the two factory
// methods. Both widgets are children of the dialog, which deletes them. Position is settled at
// each showing, not at construction.
constexpr Qt::WindowFlags kDialogBorder = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

}  // namespace

HelpDialog::HelpDialog(QWidget* parent, const QString& caption, QSize clientSize) : QDialog(parent, kDialogBorder)
{
    setWindowTitle(caption);
    setFixedSize(clientSize);
    setFont(SansFont(11));
    QPalette colours = palette();
    // The Window role takes the button colour, so the dialog's background matches its button face.
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
}

QFrame* HelpDialog::MakePanel(QRect geometry)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(geometry);
    // A box drawn sunken is a lowered outer line around a raised inner one.
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    return panel;
}

QPushButton* HelpDialog::MakeOkButton(QPoint topLeft)
{
    auto* button = new QPushButton(QStringLiteral("OK"), this);
    button->setObjectName(QStringLiteral("OKButton"));
    button->setGeometry(QRect(topLeft, QSize(75, 25)));
    // As the default button it also answers Enter; accept() then ends exec() with Accepted.
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    return button;
}

void HelpDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (const QScreen* display = screen()) {
        QRect frame = frameGeometry();
        // Uses the full screen area, including any part reserved for panels or taskbars.
        frame.moveCenter(display->geometry().center());
        move(frame.topLeft());
    }
}

}  // namespace zorvix
