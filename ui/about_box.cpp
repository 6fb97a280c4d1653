// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_box.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "ui/window_widgets.h"

namespace zorvix {
namespace {

QLabel* MakeFittedLabel(QWidget* parent, const char* name, QRect geometry, const QString& text, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Grown to its text like an auto-sized label: our font need not be as narrow
    // as the one the layout was drawn with.
    const QSize textSize = QFontMetrics(font).size(Qt::TextSingleLine, text);
    label->setGeometry(QRect(geometry.topLeft(), geometry.size().expandedTo(textSize)));
    return label;
}

}  // namespace

AboutBox::AboutBox(const QImage& picture, QWidget* parent)
    : HelpDialog(parent, QStringLiteral("About Zorvix"), QSize(298, 213))
{
    setObjectName(QStringLiteral("AboutBox"));
    panel = MakePanel(QRect(8, 8, 281, 161));
    programIcon = new QLabel(panel);
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    programIcon->setGeometry(8, 8, 65, 57);
    programIcon->setScaledContents(true);  // the picture is stretched to fill the image
    programIcon->setPixmap(QPixmap::fromImage(picture));
    productName =
        MakeFittedLabel(panel, "ProductName", QRect(168, 16, 72, 16), QStringLiteral("Zorvix"), SansFont(13, true));
    version = MakeFittedLabel(panel, "Version", QRect(160, 56, 53, 13), QStringLiteral("Version 4.0"), font());
    copyright = MakeFittedLabel(panel, "Label1", QRect(91, 96, 150, 13), QStringLiteral("© 2026 The Zorvix developers"),
                                font());
    okButton = MakeOkButton(QPoint(111, 180));
}

}  // namespace zorvix
