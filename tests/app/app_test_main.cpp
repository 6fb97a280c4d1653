// SPDX-License-Identifier: GPL-3.0-or-later
// The window runs headless inside one QApplication; the command line runs as
// a subprocess that gets no platform at all.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The offscreen platform warns about every fixed-size window it cannot hint.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(QuietHandler);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir settings;  // the window's settings stay out of the user's
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
