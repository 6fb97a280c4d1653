// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real programs run as subprocesses, as a user would run them: with no
// display and no Qt platform named in their environment.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace zorvix::testing_support {

struct Finished {
    int status = -1;
    bool crashed = true;
    QByteArray out;
    QByteArray err;
};

inline QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// zorvix-render; the window's program with `render` first for the same
// command; or the window's program with the arguments as they are.
enum class Program : std::uint8_t { Render, WindowRender, Window };

inline void StartRender(QProcess& process, const QStringList& arguments, const QString& folder,
                        Program program = Program::Render)
{
    process.setProcessEnvironment(WithoutDisplay());
    process.setWorkingDirectory(folder);
    if (program == Program::Render)
        process.start(QStringLiteral(ZORVIX_RENDER_BINARY), arguments);
    else if (program == Program::WindowRender)
        process.start(QStringLiteral(ZORVIX_BINARY), QStringList{QStringLiteral("render")} + arguments);
    else
        process.start(QStringLiteral(ZORVIX_BINARY), arguments);
}

inline Finished RunRender(const QStringList& arguments, const QString& folder,
                          const std::function<void(QProcess&)>& prepare = {}, Program program = Program::Render)
{
    QProcess process;
    if (prepare)
        prepare(process);
    StartRender(process, arguments, folder, program);
    const bool finished = process.waitForFinished(120000);
    return {process.exitCode(), !finished || process.exitStatus() != QProcess::NormalExit,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

inline QStringList Words(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* w : words)
        list << QString::fromUtf8(w);
    return list;
}

inline QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace zorvix::testing_support
