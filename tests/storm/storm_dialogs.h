// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stands in for the user at every modal window the program opens: the close
// question, the file error box and the two Help dialogs.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace zorvix::storm {

struct DialogTally {
    int closeQuestions = 0;
    int fileErrors = 0;
    int aboutBoxes = 0;
    int commentBoxes = 0;
};

class DialogAnswerer final : public QObject {
public:
    // onLook runs at every look of a timer that keeps watching the window
    // while its renders let events run.
    explicit DialogAnswerer(std::function<void()> onLook);

    // Answers the modal window that the move about to be made may open. The
    // answer is posted, so it runs in the first round of that window's own
    // event loop, after everything posted before it: the run does not depend
    // on when a timer fires. It is dropped once the returned guard goes.
    [[nodiscard]] std::shared_ptr<void> AnswerNext(QMessageBox::StandardButton closeAnswer);

    [[nodiscard]] const DialogTally& Tally() const noexcept { return m_tally; }
    [[nodiscard]] const QString& LastErrorText() const noexcept { return m_lastError; }
    // A modal window that no move announced, or one its answer missed; empty while there was none.
    [[nodiscard]] const QString& Unexpected() const noexcept { return m_unexpected; }

private:
    void Look();
    bool AnswerModal(QMessageBox::StandardButton closeAnswer);
    void Answer(QMessageBox& box, QMessageBox::StandardButton closeAnswer);

    QTimer m_look;
    std::function<void()> m_onLook;
    int m_waiting = 0;  // answers posted and not yet run
    DialogTally m_tally;
    QString m_lastError;
    QString m_unexpected;
};

}  // namespace zorvix::storm
