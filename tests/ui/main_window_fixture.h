// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window on the offscreen platform, driven through its widgets.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "engine/escape.h"
#include "tests/support/counting_random.h"
#include "tests/ui/engine_view.h"
#include "ui/main_window.h"
#include "window_render/surface.h"

namespace zorvix::testing_support {

class Window : public testing::Test {
protected:
    CountingRandom* random = nullptr;  // owned by the window
    std::unique_ptr<MainWindow> form = [this] {
        auto counting = std::make_unique<CountingRandom>();
        random = counting.get();
        return std::make_unique<MainWindow>(std::move(counting));
    }();

    // Main renders started so far.
    [[nodiscard]] int Renders() const { return static_cast<int>(random->RendersStarted()); }

    void SetUp() override
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (form->isVisible())
            CloseAnswering(QMessageBox::Yes);
    }

    QWidget* Surface() { return form->centralWidget(); }
    void ClickView(int x, int y) { QTest::mouseClick(form->view, Qt::LeftButton, {}, QPoint(x, y)); }
    void ClickWindow(int x, int y) { QTest::mouseClick(Surface(), Qt::LeftButton, {}, QPoint(x, y)); }
    // A press dx, dy window pixels from the picker centre.
    void ClickPicker(int dx, int dy) { ClickWindow(DefaultPickerCenterX + dx, DefaultPickerCenterY + dy); }
    void Start() { QTest::mouseClick(form->startButton, Qt::LeftButton); }

    // The engine's colour for every visible pixel of the view, for the state as it is now.
    void ExpectViewMatchesEngine()
    {
        const std::optional<QPoint> at = FirstDifference(form->view->Surface(), EngineView(*form));
        ASSERT_FALSE(at) << "view pixel " << at->x() << "," << at->y() << " is not the colour of its count";
    }

    // Asks the window to close and answers the question with `answer`.
    void CloseAnswering(QMessageBox::StandardButton answer)
    {
        AnswerNextMessageBox(answer);
        form->close();
    }

    // Clicks a button of the next message box as soon as it is shown.
    static void AnswerNextMessageBox(QMessageBox::StandardButton answer)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                box->button(answer)->click();
            }
        });
        poll->start(5);
    }
};

}  // namespace zorvix::testing_support
