// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the window's pending events between two pixels of a render, and skips
// the call when it can prove that the call would run nothing. A render above
// Nmax 100 pumps after each of its 120,701 pixels; a processEvents() that
// finds nothing to do costs about 2 us, more than the pixel, while the proof
// costs a few loads and a clock read.
//
// What a processEvents(flags) call can run, on Qt's Unix event dispatcher:
// - posted events, from any thread: posting wakes the dispatcher;
// - the window system's events: its reader thread, and the queue of
//   window-system events, wake the dispatcher when they add one;
// - timers, once the first of them is due;
// - socket notifiers, whose descriptors only poll() can see: a thread of the
//   pump's own sleeps in poll() on them and raises a flag.
// After a pump that ran nothing, with no wake-up since it began, no timer due
// and no descriptor ready, the same call would run nothing again: every other
// way to give it work passes through one of these. docs/architecture.md
// explains the argument in full.

#include <QEventLoop>
#include <QObject>
#include <cstdint>
#include <memory>

#include "ui/descriptor_watch.h"

class QEventDispatcherUNIXPrivate;

namespace zorvix {

// Asks Qt for its own Unix event dispatcher instead of the GLib one, for the
// next QApplication: the pump can read its wake-up flag and its timers. Call it
// before the QApplication is made. On any other dispatcher the pump still
// works, and runs processEvents() every time.
void UseUnixEventDispatcher();

class EventPump final : public QObject {
public:
    // Watches the application's events from now on; make it after every other
    // application-wide event filter, so that it sees each event first.
    explicit EventPump(QObject* parent);
    ~EventPump() override;

    // What QCoreApplication::processEvents(flags) does, skipped only when
    // MayHaveWork(flags) is false.
    void Run(QEventLoop::ProcessEventsFlags flags);

    // False only when a processEvents(flags) now is certain to run nothing.
    [[nodiscard]] bool MayHaveWork(QEventLoop::ProcessEventsFlags flags) const noexcept;

    // Whether the dispatcher is one whose state the pump reads.
    [[nodiscard]] bool CanSkip() const noexcept { return m_unix != nullptr; }

    struct Tally {
        std::uint64_t pumped = 0;
        std::uint64_t skipped = 0;
    };
    [[nodiscard]] Tally Counts() const noexcept { return m_tally; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    [[nodiscard]] bool TimerDue() const noexcept;
    void WatchNotifiers();

    QEventDispatcherUNIXPrivate* m_unix = nullptr;   // null: another dispatcher
    std::unique_ptr<DescriptorWatch> m_descriptors;  // the socket notifiers' descriptors
    qsizetype m_watchedNotifiers = 0;
    std::uint64_t m_delivered = 0;  // events through the application's filters
    // The last pump found nothing to do: it handled no descriptor, timer or
    // window-system event and delivered no event, with these flags.
    bool m_idle = false;
    QEventLoop::ProcessEventsFlags m_idleFlags;
    Tally m_tally;
};

}  // namespace zorvix
