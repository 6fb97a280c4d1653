// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Holds back the user's input while renders are nested as deep as they may
// go, and hands it on, in order and complete, once a level has returned.
// Every press during a render's event pumping can start a render nested in
// it; without a bound a fast enough clicker would exhaust the stack. The
// call stack of nested renders is drawn in docs/architecture.md.

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QEvent;

namespace zorvix {

class InputHold final : public QObject {
public:
    // Watches every event of the application from now on.
    explicit InputHold(QObject* parent);
    ~InputHold() override;

    // Runs `pump` with user input held: mouse, keyboard, wheel, touch and
    // tablet events and the window system's close requests are kept back and
    // not delivered. Events of a modal dialog's own loop opened inside the
    // pump are not held, so a dialog stays usable.
    template <typename Pump>
    void HoldDuring(Pump&& pump)
    {
        const int outerLevel = m_holdLevel;
        m_holdLevel = CurrentLoopLevel();
        pump();
        m_holdLevel = outerLevel;
    }

    // Posts what was held to where it was going, in the order it came.
    void Release();

    [[nodiscard]] std::size_t HeldCount() const noexcept { return m_held.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    [[nodiscard]] static int CurrentLoopLevel();
    [[nodiscard]] static bool IsUserInput(const QEvent* e);

    struct Held {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> m_held;
    int m_holdLevel = -1;  // the event loop level whose input is held; -1 for none
};

}  // namespace zorvix
