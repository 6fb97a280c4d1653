// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments_box.h"

#include <QFrame>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

#include "ui/window_widgets.h"

namespace zorvix {
namespace {

// The leading blanks indent the text from the box's edge; they are part of it.
const QStringList& CommentLines()
{
    static const QStringList lines{
        QString(),
        QStringLiteral("  Программа рассчитана на работу "),
        QStringLiteral("  с подробными инструкциями,"),
        QStringLiteral("  содержащимися в нашей книге"),
        QStringLiteral("  (см. Приложение. Описание файлов"),
        QStringLiteral("  на компакт-диске, 1)."),
    };
    return lines;
}

QTextEdit* MakeCommentBox(QWidget* parent)
{
    auto* box = new QTextEdit(parent);
    box->setObjectName(QStringLiteral("RichEdit1"));
    box->setGeometry(8, 8, 265, 161);
    box->setFont(SansFont(13));
    QPalette colours = box->palette();
    colours.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80));  // navy
    box->setPalette(colours);
    // Plain text keeps the blanks; read-only still lets the text be selected and copied.
    box->setPlainText(CommentLines().join(QLatin1Char('\n')));
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return box;
}

}  // namespace

CommentsBox::CommentsBox(QWidget* parent) : HelpDialog(parent, QStringLiteral("Comments"), QSize(298, 241))
{
    setObjectName(QStringLiteral("AboutBox1"));
    panel = MakePanel(QRect(8, 0, 281, 185));
    commentText = MakeCommentBox(panel);
    okButton = MakeOkButton(QPoint(111, 204));
}

}  // namespace zorvix
