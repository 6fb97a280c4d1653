#pragma once
// The real zorvix binary run as a subprocess, as a user would run it: with
// no display and no Qt platform named in its environment.

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <functional>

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

inline void StartZorvix(QProcess& process, const QStringList& arguments, const QString& folder)
{
    process.setProcessEnvironment(WithoutDisplay());
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(ZORVIX_BINARY), arguments);
}

inline Finished RunZorvix(const QStringList& arguments, const QString& folder,
                          const std::function<void(QProcess&)>& prepare = {})
{
    QProcess process;
    if (prepare)
        prepare(process);
    StartZorvix(process, arguments, folder);
    const bool finished = process.waitForFinished(120000);
    return {process.exitCode(), !finished || process.exitStatus() != QProcess::NormalExit,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace zorvix::testing_support
