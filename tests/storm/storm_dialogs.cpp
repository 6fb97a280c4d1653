// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/storm/storm_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include "ui/about_box.h"
#include "ui/comments_box.h"

namespace zorvix::storm {

DialogAnswerer::DialogAnswerer(std::function<void()> onLook) : m_onLook(std::move(onLook))
{
    connect(&m_look, &QTimer::timeout, this, &DialogAnswerer::Look);
    m_look.start(5);
}

std::shared_ptr<void> DialogAnswerer::AnswerNext(QMessageBox::StandardButton closeAnswer)
{
    auto guard = std::make_shared<bool>(true);
    ++m_waiting;
    QTimer::singleShot(0, this, [this, alive = std::weak_ptr<bool>(guard), closeAnswer] {
        --m_waiting;
        if (!alive.expired())
            AnswerModal(closeAnswer);
    });
    return guard;
}

// Every modal window comes from a move that posted its answer first; one
// found open with no answer on its way would wait for ever.
void DialogAnswerer::Look()
{
    m_onLook();
    if (m_waiting == 0 && QApplication::activeModalWidget() != nullptr) {
        const QWidget* modal = QApplication::activeModalWidget();
        m_unexpected = QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(" left unanswered");
        AnswerModal(QMessageBox::No);
    }
}

bool DialogAnswerer::AnswerModal(QMessageBox::StandardButton closeAnswer)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return false;
    if (auto* about = qobject_cast<AboutBox*>(modal)) {
        ++m_tally.aboutBoxes;
        about->okButton->click();
    } else if (auto* comments = qobject_cast<CommentsBox*>(modal)) {
        ++m_tally.commentBoxes;
        comments->okButton->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Answer(*box, closeAnswer);
    } else {
        m_unexpected = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    }
    return true;
}

// The close question is the only box with Yes and No; a file error has OK alone.
void DialogAnswerer::Answer(QMessageBox& box, QMessageBox::StandardButton closeAnswer)
{
    QAbstractButton* yes = box.button(QMessageBox::Yes);
    QAbstractButton* no = box.button(QMessageBox::No);
    if (yes != nullptr && no != nullptr) {
        ++m_tally.closeQuestions;
        (closeAnswer == QMessageBox::Yes ? yes : no)->click();
        return;
    }
    ++m_tally.fileErrors;
    m_lastError = box.text();
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->click();
    else
        box.reject();
}

}  // namespace zorvix::storm
