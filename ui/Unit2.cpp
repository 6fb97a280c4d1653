// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit2.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "ui/form_widgets.h"

namespace zorvix {
namespace {

// Builds a fixed-size dialog base and, on top of it, the About dialog. The THelpDialog constructor
// sets the frame, size, font and colours first; TAboutBox then lays its contents out with the
// panel, label and button helpers and reads the finished font back through font(). Each widget is
// created with a parent, so Qt's object tree deletes it along with the dialog. Positions are fixed
// pixels, and centring waits for the show event.
constexpr Qt::WindowFlags kDialogBorder = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

QLabel* MakeFittedLabel(QWidget* parent, const char* name, QRect geometry, const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Grown to its text like an auto-sized label: our font need not be as narrow
    // as the one the layout was drawn with.
    const QSize textSize = QFontMetrics(font).size(Qt::TextSingleLine, text);
    // expandedTo takes the larger value of each dimension, so the box never shrinks below the
    // layout's size. A 72x16 box whose text measures 80x14 becomes 80x16, growing right and down
    // from an unmoved top-left corner.
    label->setGeometry(QRect(geometry.topLeft(), geometry.size().expandedTo(textSize)));
    return label;
}

}  // namespace

THelpDialog::THelpDialog(QWidget* parent, const QString& caption, QSize clientSize)
    : QDialog(parent, kDialogBorder)
{
    setWindowTitle(caption);
    setFixedSize(clientSize);
    setFont(SansFont(11));
    QPalette colours = palette();
    // palette() returned a copy, so nothing changes on screen until setPalette. Setting the role
    // without a colour group gives the active, inactive and disabled states the same background.
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
}

QFrame* THelpDialog::MakePanel(QRect geometry)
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

QPushButton* THelpDialog::MakeOkButton(QPoint topLeft)
{
    auto* button = new QPushButton(QStringLiteral("OK"), this);
    button->setObjectName(QStringLiteral("OKButton"));
    button->setGeometry(QRect(topLeft, QSize(75, 25)));
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    return button;
}

// Runs at each showing, so a position from an earlier one is not kept. frameGeometry includes the
// title bar, and move() places that outer frame, so the whole window is centred rather than its
// client area.
void THelpDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (const QScreen* display = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(display->geometry().center());
        move(frame.topLeft());
    }
}

TAboutBox::TAboutBox(const QImage& picture, QWidget* parent)
    : THelpDialog(parent, QStringLiteral("About Zorvix"), QSize(298, 213))
{
    setObjectName(QStringLiteral("AboutBox"));
    Panel1 = MakePanel(QRect(8, 8, 281, 161));
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setScaledContents(true);  // the picture is stretched to fill the image
    ProgramIcon->setPixmap(QPixmap::fromImage(picture));
    ProductName = MakeFittedLabel(Panel1, "ProductName", QRect(168, 16, 72, 16), QStringLiteral("Zorvix"),
                                  SansFont(13, true));
    // Label positions are relative to the panel, which itself sits at (8, 8): this one at (160,
    // 56) appears at (168, 64) in the dialog.
    Version = MakeFittedLabel(Panel1, "Version", QRect(160, 56, 53, 13), QStringLiteral("Version 4.0"), font());
    Label1 = MakeFittedLabel(Panel1, "Label1", QRect(91, 96, 150, 13),
                             QStringLiteral("© 2026 The Zorvix developers"), font());
    OKButton = MakeOkButton(QPoint(111, 180));
}

}  // namespace zorvix
