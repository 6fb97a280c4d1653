// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the save dialog's preview damaged and hostile picture files and reports
// how it held up: every file must come back, each within a second, with the
// memory staying bounded.
//
//     zorvix_preview_fuzz [--seed N] [--count N] [--verbose]
//
// --verbose lists every file with its time and whether it gave a preview.
// The first files are the valid seeds and the huge-size headers as they are;
// the rest are random damage done to them. The same seed makes the same files.
// Prints one summary line and exits with 1 when a file took a second or more.
// A crash or a hang names the file it happened on and ends the run.

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "hostile_pictures.h"
#include "ui/save_picture_dialog.h"

namespace {

using zorvix::hostile::Sample;
using Clock = std::chrono::steady_clock;

constexpr auto kSlow = std::chrono::seconds(1);
constexpr auto kHung = std::chrono::seconds(10);

struct Options {
    quint32 seed = 1;
    int count = 1000;
    bool verbose = false;
    bool valid = true;
};

Options Parse(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        bool number = i + 1 < arguments.size();
        if (name == QLatin1String("--verbose"))
            number = options.verbose = true;
        else if (name == QLatin1String("--seed") && number)
            options.seed = arguments[++i].toUInt(&number);
        else if (name == QLatin1String("--count") && number)
            options.count = arguments[++i].toInt(&number);
        else
            number = false;
        options.valid = options.valid && number && options.count > 0;
    }
    return options;
}

// What the file in hand is, readable from a signal handler or the watchdog.
char g_current[512] = "before the first file";
std::atomic<Clock::rep> g_startedAt{0};  // 0 between files

void SetCurrent(int index, const QString& description)
{
    const QByteArray text = QStringLiteral("file #%1 (%2)").arg(index).arg(description).toUtf8();
    std::snprintf(g_current, sizeof g_current, "%s", text.constData());
}

void SayAndExit(const char* what, int code)
{
    // Only write(): this may run in a signal handler.
    for (const char* part : {what, static_cast<const char*>(g_current), "\n"})
        if (write(STDERR_FILENO, part, std::strlen(part)) < 0)
            break;
    _exit(code);
}

#if !defined(__SANITIZE_ADDRESS__)
void OnCrash(int)
{
    SayAndExit("preview fuzz: crashed on ", 4);
}
#endif

void WatchForHangs(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::rep started = g_startedAt.load();
        if (started != 0 && Clock::now() - Clock::time_point(Clock::duration(started)) > kHung)
            SayAndExit("preview fuzz: no answer after 10 s on ", 3);
    }
}

std::vector<Sample> Sources()
{
    std::vector<Sample> sources = zorvix::hostile::ValidSeeds();
    for (Sample& claim : zorvix::hostile::HugeClaims())
        sources.push_back(std::move(claim));
    return sources;
}

// File `index` of a run: a source as it is, then random damage to one.
Sample MakeFile(const std::vector<Sample>& sources, quint32 seed, int index)
{
    if (index < static_cast<int>(sources.size()))
        return sources[index];
    std::seed_seq seeds{seed, static_cast<quint32>(index)};
    std::mt19937 random(seeds);
    const Sample& source = sources[std::uniform_int_distribution<size_t>(0, sources.size() - 1)(random)];
    QString damage;
    QByteArray bytes = zorvix::hostile::Mutate(source.bytes, random, &damage);
    return {source.name + QStringLiteral(": ") + damage, source.fileName, std::move(bytes)};
}

struct Tally {
    int files = 0;
    int previews = 0;
    int slow = 0;
    double slowestMs = 0;
    QString slowest;
};

void Check(const QString& folder, const Sample& file, int index, bool verbose, Tally& tally)
{
    const QString path = QStringLiteral("%1/%2-%3").arg(folder).arg(index).arg(file.fileName);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size())
        SayAndExit("preview fuzz: cannot write ", 2);
    out.close();
    SetCurrent(index, file.name);
    const Clock::time_point start = Clock::now();
    g_startedAt = start.time_since_epoch().count();
    const bool shown = !zorvix::PreviewOf(path).isNull();
    const Clock::duration took = Clock::now() - start;
    g_startedAt = 0;
    QFile::remove(path);
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    if (verbose)
        QTextStream(stdout) << QStringLiteral("%1 ms %2 #%3 %4\n")
                                   .arg(ms, 8, 'f', 1)
                                   .arg(shown ? "preview   " : "no preview")
                                   .arg(index)
                                   .arg(file.name);
    ++tally.files;
    tally.previews += shown ? 1 : 0;
    tally.slow += took >= kSlow ? 1 : 0;
    if (ms > tally.slowestMs) {
        tally.slowestMs = ms;
        tally.slowest = QStringLiteral("#%1 %2").arg(index).arg(file.name);
    }
}

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kibibytes on Linux
}

// Damaged files make the image readers complain about every one of them.
void DropReaderMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (qstrcmp(context.category, "qt.gui.imageio") != 0 && !message.startsWith(QLatin1String("QImageIOHandler")))
        qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(DropReaderMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // a pixmap needs one
    const Options options = Parse(QCoreApplication::arguments());
    if (!options.valid) {
        std::fprintf(stderr, "usage: zorvix_preview_fuzz [--seed N] [--count N] [--verbose]\n");
        return 2;
    }
#if !defined(__SANITIZE_ADDRESS__)
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, OnCrash);
#endif
    const std::jthread watchdog(WatchForHangs);
    const std::vector<Sample> sources = Sources();
    QTemporaryDir folder;
    const double startRss = PeakRssMiB();
    Tally tally;
    for (int i = 0; i < options.count; ++i)
        Check(folder.path(), MakeFile(sources, options.seed, i), i, options.verbose, tally);
    QTextStream(stdout) << QStringLiteral("preview fuzz: seed %1, %2 files, 0 crashes, 0 hangs, %3 previewed, "
                                          "%4 took 1 s or more, slowest %5 ms (%6), "
                                          "peak RSS %7 MiB (%8 MiB before the first file)\n")
                               .arg(options.seed)
                               .arg(tally.files)
                               .arg(tally.previews)
                               .arg(tally.slow)
                               .arg(tally.slowestMs, 0, 'f', 1)
                               .arg(tally.slowest)
                               .arg(PeakRssMiB(), 0, 'f', 1)
                               .arg(startRss, 0, 'f', 1);
    return tally.slow == 0 ? 0 : 1;
}
