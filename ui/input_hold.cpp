// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/input_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace zorvix {

// Filters the application's events and queues copies of user input while a hold is active.
// HoldDuring sets the loop level to hold, eventFilter stores matching events and stops their
// delivery, and Release later posts them back in arrival order.
InputHold::InputHold(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() = default;

int InputHold::CurrentLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

bool InputHold::IsUserInput(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: return true;
    case QEvent::Close: return e->spontaneous();  // the window's close button, not a handler's close()
    default: return false;
    }
}

bool InputHold::eventFilter(QObject* watched, QEvent* e)
{
    // Comparing levels exempts nested loops: with level 1 held, a dialog's exec() runs at level 2
    // and its input passes.
    if (m_holdLevel < 0 || m_holdLevel != CurrentLoopLevel() || !IsUserInput(e))
        return false;
    // The original event belongs to its sender and may not outlive this call, so a clone is kept.
    m_held.push_back({watched, std::unique_ptr<QEvent>(e->clone())});
    return true;
}

void InputHold::Release()
{
    std::vector<Held> held;
    // Emptying m_held first leaves it free to collect new input. Events whose target has been
    // destroyed are dropped with the local list; the others pass to Qt, which deletes them after
    // delivery.
    held.swap(m_held);
    for (Held& h : held)
        if (h.target)
            QCoreApplication::postEvent(h.target, h.event.release());
}

}  // namespace zorvix
