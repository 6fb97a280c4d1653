// SPDX-License-Identifier: GPL-3.0-or-later
// Runs window tests headless inside one QApplication. A program the tests
// start as a subprocess gets no platform from here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ui/event_pump.h"

namespace {

// The offscreen platform warns about every fixed-size window it cannot hint.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

#ifdef ZORVIX_TEST_SCALE_FACTOR
// Screens scaled as by a desktop at ZORVIX_TEST_SCALE_FACTOR: two of them side
// by side, the second with 1.5 times the first's device pixels per point,
// each large enough to hold the window (the platform's own screen would hold
// only 400 x 300 points).
void UseScaledScreens(const QTemporaryDir& dir)
{
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(config));
    file.write(R"({"screens": [
        {"name": "first", "x": 0, "y": 0, "width": 2400, "height": 1600,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "second", "x": 2400, "y": 0, "width": 3600, "height": 2400,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", ZORVIX_TEST_SCALE_FACTOR);
    qputenv("QT_SCREEN_SCALE_FACTORS", "first=1;second=1.5");
}
#endif

}  // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(QuietHandler);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // File dialogs keep their last folder in the user's settings: a run must
    // neither start where another run (or the user) left off, nor leave its
    // folders, /proc among them, for the next.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
#ifdef ZORVIX_TEST_SCALE_FACTOR
    UseScaledScreens(settings);
#endif
    testing::InitGoogleTest(&argc, argv);
    zorvix::UseUnixEventDispatcher();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
