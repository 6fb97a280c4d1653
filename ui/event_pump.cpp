// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtCore/private/qeventdispatcher_unix_p.h>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qtimerinfo_unix_p.h>
#include <ctime>

namespace zorvix {

void UseUnixEventDispatcher()
{
    qputenv("QT_NO_GLIB", "1");
}

namespace {

// The dispatcher's private state, when it is Qt's Unix dispatcher (the xcb
// and offscreen platforms derive theirs from it) and its timers run on the
// monotonic clock that TimerDue reads.
QEventDispatcherUNIXPrivate* UnixDispatcherState()
{
    auto* dispatcher = qobject_cast<QEventDispatcherUNIX*>(QCoreApplication::eventDispatcher());
    if (dispatcher == nullptr || QElapsedTimer::clockType() != QElapsedTimer::MonotonicClock)
        return nullptr;
    return static_cast<QEventDispatcherUNIXPrivate*>(QObjectPrivate::get(dispatcher));
}

}  // namespace

EventPump::EventPump(QObject* parent) : QObject(parent), m_unix(UnixDispatcherState())
{
    QCoreApplication::instance()->installEventFilter(this);
    if (m_unix != nullptr) {
        m_descriptors = std::make_unique<DescriptorWatch>();
        WatchNotifiers();
    }
}

EventPump::~EventPump() = default;

bool EventPump::eventFilter(QObject* /*watched*/, QEvent* /*e*/)
{
    ++m_delivered;
    return false;
}

// The dispatcher fires a timer once the monotonic clock has reached its
// timeout; the list is kept sorted by timeout. Timers belong to this thread,
// so only code on it changes the list.
bool EventPump::TimerDue() const noexcept
{
    const QTimerInfoList& timers = m_unix->timerList;
    if (timers.isEmpty())
        return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec& first = timers.constFirst()->timeout;
    return now.tv_sec > first.tv_sec || (now.tv_sec == first.tv_sec && now.tv_nsec >= first.tv_nsec);
}

bool EventPump::MayHaveWork(QEventLoop::ProcessEventsFlags flags) const noexcept
{
    if (m_unix == nullptr || !m_idle || flags != m_idleFlags)
        return true;
    // Set by every wake-up until the dispatcher's poll consumes it; a poll
    // that consumes it makes its pump count as not idle.
    if (m_unix->threadPipe.wakeUps.loadAcquire() != 0)
        return true;
    // Notifiers are registered by handlers, which run inside pumps, and each
    // pump ends by handing the set to the watch; the size is a cheap guard.
    if (m_descriptors->Ready() || m_unix->socketNotifiers.size() != m_watchedNotifiers)
        return true;
    return TimerDue();
}

// The descriptors of the socket notifiers, with the events a pump polls them for.
void EventPump::WatchNotifiers()
{
    std::vector<pollfd> descriptors;
    for (auto it = m_unix->socketNotifiers.cbegin(); it != m_unix->socketNotifiers.cend(); ++it)
        descriptors.push_back({it.key(), it.value().events(), 0});
    m_watchedNotifiers = m_unix->socketNotifiers.size();
    if (!m_descriptors->Watches(descriptors))
        m_descriptors->Watch(std::move(descriptors));
    else if (m_descriptors->Ready())
        m_descriptors->Rearm();
}

void EventPump::Run(QEventLoop::ProcessEventsFlags flags)
{
    if (!MayHaveWork(flags)) {
        ++m_tally.skipped;
        return;
    }
    ++m_tally.pumped;
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    if (dispatcher == nullptr)
        return;
    const std::uint64_t deliveredBefore = m_delivered;
    // True when it consumed a wake-up, fired a timer, activated a socket
    // notifier or sent a window-system event; posted events it sends show in
    // the delivered count.
    const bool handled = dispatcher->processEvents(flags);
    m_idle = !handled && m_delivered == deliveredBefore;
    m_idleFlags = flags;
    if (m_unix != nullptr)
        WatchNotifiers();
}

}  // namespace zorvix
