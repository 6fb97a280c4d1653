// SPDX-License-Identifier: GPL-3.0-or-later
// The pump may skip processEvents() only when that call would run nothing:
// each way of giving the event loop work must make it pump again, and that
// pump must run the work.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <qpa/qwindowsysteminterface.h>
#include <thread>
#include <unistd.h>

#include "ui/descriptor_watch.h"
#include "ui/event_pump.h"

namespace zorvix {
namespace {

using namespace std::chrono_literals;

// Waits, for at most five seconds, until `done` holds.
bool Eventually(const std::function<bool()>& done)
{
    // The condition is tested before the deadline, so one that already holds returns without
    // sleeping. No events are run while waiting: the condition must be able to come true without
    // the event loop. The steady clock keeps the limit right if the system time is changed.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Pumps until the pump can prove that nothing is pending.
::testing::AssertionResult PumpUntilIdle(EventPump& pump, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
{
    // One pump is often not enough, because a pump that ran something leaves the next one due. The
    // limit turns work that keeps renewing itself into a failure instead of a hang.
    for (int k = 0; k < 100; ++k) {
        if (!pump.MayHaveWork(flags))
            return ::testing::AssertionSuccess();
        pump.Run(flags);
    }
    return ::testing::AssertionFailure() << "the pump never became idle";
}

// Counts the user events delivered to it and leaves other types to QObject.
class Counter : public QObject {
public:
    int events = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++events;
        return true;
    }
};

class KeyCounter : public QWidget {
public:
    int presses = 0;
    void keyPressEvent(QKeyEvent* /*e*/) override { ++presses; }
};

// A pipe whose read end has a socket notifier that drains it.
struct NotifiedPipe {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    int activations = 0;

    // The callback keeps a pointer to this object, which therefore has to stay where it was built.
    NotifiedPipe()
    {
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
            char c = 0;
            // Taking the byte out makes the descriptor unready again; left in the pipe, it would
            // activate the notifier on each later pump and the pump would not become idle.
            if (read(fds[0], &c, 1) == 1)
                ++activations;
        });
    }
    ~NotifiedPipe()
    {
        // The notifier goes before its descriptor is closed, so that it does not watch a number
        // that is invalid or already reused.
        notifier.reset();
        close(fds[0]);
        close(fds[1]);
    }
    void Write() const { ASSERT_EQ(write(fds[1], "x", 1), 1); }
};

class EventPumpTest : public ::testing::Test {
protected:
    EventPump pump{nullptr};
    // A fatal failure here skips the test body, so each test starts with a pump that can skip and
    // is idle for AllEvents.
    void SetUp() override
    {
        ASSERT_TRUE(pump.CanSkip()) << "the tests' main asks for the Unix event dispatcher";
        ASSERT_TRUE(PumpUntilIdle(pump));
    }
};

TEST_F(EventPumpTest, SkipsOnlyWhileNothingIsPending)
{
    // Getting idle has already pumped, so the tallies are compared with this starting point and
    // not with zero.
    const EventPump::Tally before = pump.Counts();
    for (int k = 0; k < 1000; ++k)
        pump.Run(QEventLoop::AllEvents);
    EXPECT_EQ(pump.Counts().pumped, before.pumped);
    EXPECT_EQ(pump.Counts().skipped, before.skipped + 1000);
}

TEST_F(EventPumpTest, AnEventPostedOnThisThreadIsRunByTheNextPump)
{
    Counter receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    EXPECT_TRUE(pump.MayHaveWork(QEventLoop::AllEvents));
    pump.Run(QEventLoop::AllEvents);
    EXPECT_EQ(receiver.events, 1);
    // The pump that delivered it did something, so the next one runs too.
    EXPECT_TRUE(pump.MayHaveWork(QEventLoop::AllEvents));
    EXPECT_TRUE(PumpUntilIdle(pump));
}

TEST_F(EventPumpTest, AnEventPostedFromAnotherThreadIsRunByTheNextPump)
{
    Counter receiver;
    // Joined before the checks, so the event is surely posted. The receiver belongs to this
    // thread, and so the event is delivered here, not on the thread that posted it.
    std::thread([&receiver] { QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User)); }).join();
    EXPECT_TRUE(pump.MayHaveWork(QEventLoop::AllEvents));
    pump.Run(QEventLoop::AllEvents);
    EXPECT_EQ(receiver.events, 1);
}

TEST_F(EventPumpTest, AQueuedWindowSystemEventIsRunByTheNextPump)
{
    KeyCounter widget;
    widget.show();
    widget.activateWindow();
    widget.setFocus();
    // Showing and focusing the widget makes events of its own; they are run first so that only the
    // key is left to account for the work found below.
    ASSERT_TRUE(PumpUntilIdle(pump));
    // Asynchronous delivery leaves the key in the window system's queue. Delivered synchronously,
    // it would reach the widget before the pump had anything to do.
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        widget.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(pump.MayHaveWork(QEventLoop::AllEvents));
    pump.Run(QEventLoop::AllEvents);
    EXPECT_EQ(widget.presses, 1);
}

TEST_F(EventPumpTest, ATimerIsRunByTheFirstPumpAfterItIsDue)
{
    QTimer timer;
    timer.setSingleShot(true);
    int fired = 0;
    QObject::connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
    timer.setTimerType(Qt::PreciseTimer);
    // Long enough for the check below to come before the timer is due. A coarse timer could be off
    // by 5 percent, or 20 ms.
    timer.start(400ms);
    // Starting a timer wakes nothing, and it is not due yet.
    EXPECT_FALSE(pump.MayHaveWork(QEventLoop::AllEvents));
    // Waiting only asks the pump and runs nothing, so the timer cannot fire before the pump below.
    ASSERT_TRUE(Eventually([this] { return pump.MayHaveWork(QEventLoop::AllEvents); }));
    pump.Run(QEventLoop::AllEvents);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(PumpUntilIdle(pump));
}

TEST_F(EventPumpTest, AReadyDescriptorIsRunByTheNextPump)
{
    const NotifiedPipe pipe;
    // A notifier registered outside a pump makes the next call pump.
    EXPECT_TRUE(pump.MayHaveWork(QEventLoop::AllEvents));
    ASSERT_TRUE(PumpUntilIdle(pump));
    pipe.Write();
    // The byte is written at once, but the pump may learn of it a little later, hence the wait.
    ASSERT_TRUE(Eventually([this] { return pump.MayHaveWork(QEventLoop::AllEvents); }));
    pump.Run(QEventLoop::AllEvents);
    EXPECT_EQ(pipe.activations, 1);
    EXPECT_TRUE(PumpUntilIdle(pump));
}

TEST_F(EventPumpTest, IdleWithSomeFlagsSaysNothingAboutOthers)
{
    EXPECT_FALSE(pump.MayHaveWork(QEventLoop::AllEvents));
    // Idleness was established for AllEvents alone, so a call with other flags has to pump before
    // it may skip.
    EXPECT_TRUE(pump.MayHaveWork(QEventLoop::ExcludeUserInputEvents));
}

TEST(DescriptorWatch, RaisesItsFlagUntilReArmedWhileADescriptorIsReady)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    DescriptorWatch watch;
    const std::vector<pollfd> set{{fds[0], POLLIN, 0}};
    watch.Watch(set);
    EXPECT_TRUE(watch.Watches(set));
    EXPECT_FALSE(watch.Watches({}));
    // That the flag stays down cannot be waited for, so the watch gets 20 ms in which it could
    // wrongly raise it.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(watch.Ready());
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(Eventually([&watch] { return watch.Ready(); }));
    // Still ready: re-armed, it raises the flag again.
    watch.Rearm();
    EXPECT_TRUE(Eventually([&watch] { return watch.Ready(); }));
    char c = 0;
    // The pipe is emptied before the watch is armed again; in the other order the byte would raise
    // the flag once more.
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    watch.Rearm();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(watch.Ready());
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace zorvix
