/*
 * Carries the render command from its arguments to an exit status. RunRenderCommand parses the
 * arguments and hands a valid set to Render, which opens the output files, allocates the picture,
 * draws it and puts the files in place, in that order. Draw ties ProgressBar and OutputFiles to
 * the renderer through hooks, so that reports and counts go out while the picture is still being
 * computed. Drawing and encoding watch the same stop flag. Any return before Finish leaves the
 * QSaveFile objects uncommitted, and the targets keep what they held.
 */
#include "app/render_command.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "app/render_options.h"
#include "app/stop_signals.h"
#include "colouring/random_source.h"
#include "render/big_picture.h"

namespace zorvix {
namespace {

// Flushes at once, so that the line is out even when the stream is buffered into a pipe or file.
void PrintLine(std::FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().append('\n').constData(), to);
    std::fflush(to);
}

// Hands the status back so that a caller can report and leave in one return statement.
int Fail(const QString& text, int status)
{
    PrintLine(stderr, QStringLiteral("zorvix render: ") + text);
    return status;
}

std::string Clock(double seconds)
{
    // Rounding comes before the choice of format: 3599.6 becomes 3600 and prints as 1:00:00, not
    // 60:00. A negative time counts as 0.
    const long long s = std::llround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

// At most ten times a second: on a terminal one line redrawn in place,
// elsewhere (with --progress) a line per report.
class ProgressBar {
public:
    ProgressBar(bool shown, bool terminal, int rows) : m_shown(shown), m_terminal(terminal), m_rows(rows)
    {
        m_clock.start();
    }

    void Update(int rowsDone)
    {
        // The first call passes because m_sinceShown is not yet valid, and a call with all rows
        // done passes whatever the time, so the bar does not stop short of 100%.
        if (!m_shown || (rowsDone < m_rows && m_sinceShown.isValid() && m_sinceShown.elapsed() < 100))
            return;
        m_sinceShown.start();
        const std::string line = ProgressText(rowsDone, m_rows, static_cast<double>(m_clock.elapsed()) / 1000);
        std::fprintf(stderr, m_terminal ? "\r%s" : "%s\n", line.c_str());
        std::fflush(stderr);
    }

    void End() const
    {
        // Only the line redrawn in place lacks its newline; without this the next message would
        // continue on the bar.
        if (m_shown && m_terminal && m_sinceShown.isValid())
            std::fputs("\n", stderr);
    }

private:
    bool m_shown;
    bool m_terminal;
    int m_rows;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceShown;
};

// The picture's file and the counts' file, each written beside its target
// and put in its place only once whole.
class OutputFiles {
public:
    OutputFiles(const RenderOptions& o, const std::atomic<bool>& stop) : m_options(o), m_stop(stop) {}

    bool Open(QString* error)
    {
        if (m_options.output != QLatin1String("-") && !OpenSaveFile(m_picture, m_options.output, error))
            return false;
        return m_options.counts.isEmpty() || OpenSaveFile(m_counts, m_options.counts, error);
    }

    [[nodiscard]] bool HasCounts() const noexcept { return m_counts != nullptr; }

    // Needs an open counts file. Calls append, so their order is the file's order; a count of 258
    // is stored as the bytes 2, 1, 0, 0. The first failure is remembered, ends further writing and
    // is reported by Finish, since the hook that calls this returns nothing.
    void WriteCounts(std::span<const std::int32_t> counts)
    {
        QByteArray bytes(static_cast<qsizetype>(counts.size() * 4), Qt::Uninitialized);
        qToLittleEndian<std::int32_t>(counts.data(), static_cast<qsizetype>(counts.size()), bytes.data());
        m_countsFailed = m_countsFailed || m_counts->write(bytes) != bytes.size();
    }

    bool Finish(const QImage& picture, QString* error);

private:
    static bool OpenSaveFile(std::unique_ptr<QSaveFile>& file, const QString& name, QString* error)
    {
        file = std::make_unique<QSaveFile>(name);
        if (file->open(QIODevice::WriteOnly))
            return true;
        *error = QStringLiteral("cannot write '%1': %2").arg(name, file->errorString());
        return false;
    }

    // A failed write need not come from the file itself, so a reason is added only when the file
    // has one. The result is false so that Finish can return it directly.
    static bool Problem(const QString& name, const QSaveFile* file, QString* error)
    {
        *error = QStringLiteral("cannot write '%1'").arg(name);
        if (file != nullptr && file->error() != QFileDevice::NoError)
            *error += QStringLiteral(": ") + file->errorString();
        return false;
    }

    bool WriteToStandardOutput(const QImage& picture) const
    {
        QFile out;
        // PNG whatever m_options.type says. The flush is part of the result because buffered bytes
        // may fail only when they leave.
        return out.open(stdout, QIODevice::WriteOnly) && WritePicture(out, picture, PictureType::Png, &m_stop)
               && out.flush();
    }

    // Held by reference: the options and the stop flag must outlive this object, as they do in
    // Render.
    const RenderOptions& m_options;
    const std::atomic<bool>& m_stop;
    // Stays null when the picture goes to standard output; Finish and Problem rely on that.
    std::unique_ptr<QSaveFile> m_picture;
    std::unique_ptr<QSaveFile> m_counts;
    bool m_countsFailed = false;
};

// Both files are whole before either replaces its target, so only the very
// last step, putting the counts in place, can fail after the picture is in.
bool OutputFiles::Finish(const QImage& picture, QString* error)
{
    const bool written = m_picture ? WritePicture(*m_picture, picture, m_options.type, &m_stop)
                                   : WriteToStandardOutput(picture);
    if (!written)
        return Problem(m_options.output, m_picture.get(), error);
    // Flushing now brings out a counts error while the picture's target is still untouched.
    if (m_countsFailed || (m_counts && !m_counts->flush()))
        return Problem(m_options.counts, m_counts.get(), error);
    if (m_picture && !m_picture->commit())
        return Problem(m_options.output, m_picture.get(), error);
    return !m_counts || m_counts->commit() || Problem(m_options.counts, m_counts.get(), error);
}

PictureOutcome Draw(const RenderOptions& o, const ExplorationState& s, ColouringState& c, QImage& picture,
                    OutputFiles& files, const std::atomic<bool>& stop)
{
    WorkerPool pool(o.threads);
    const bool terminal = isatty(STDERR_FILENO) == 1;
    // With neither flag and standard error sent to a file, nothing is shown; --progress shows the
    // reports there too.
    ProgressBar bar(o.progress || (!o.quiet && terminal), terminal, o.height);
    PictureHooks hooks;
    hooks.stop = &stop;
    hooks.progress = [&bar](int rowsDone) { bar.Update(rowsDone); };
    bar.Update(0);
    // WriteCounts uses the counts file unchecked, so the hook is set only when that file is open.
    if (files.HasCounts())
        hooks.bandCounts = [&files](int, int, std::span<const std::int32_t> counts) { files.WriteCounts(counts); };
    const PictureOutcome outcome = RenderBigPicture(s, c, o.boxes, &pool, picture, hooks);
    bar.End();
    return outcome;
}

int Stopped(const StopSignals& stopSignals)
{
    const int signal = stopSignals.Signal();
    return Fail(signal == SIGTERM ? QStringLiteral("terminated; nothing written")
                                  : QStringLiteral("interrupted; nothing written"),
                StatusForSignal(signal));
}

int Render(const RenderOptions& o)
{
    // Before any thread or file exists, so that every thread sees the stop
    // and no file can stay behind.
    const StopSignals stopSignals;
    OutputFiles files(o, stopSignals.Flag());
    QString error;
    // Opening comes before the drawing, so that an unwritable path is reported at once and not
    // after a long render.
    if (!files.Open(&error))
        return Fail(error, ExitBadInput);
    QImage picture(o.width, o.height, QImage::Format_RGB888);
    if (picture.isNull())
        return Fail(QStringLiteral("not enough memory for a %1x%2 picture").arg(o.width).arg(o.height), ExitWriteFailed);
    const ExplorationState s = RenderState(o);
    ColouringState c = RenderColouring(s, o.seed.value_or(ClockSeed()));
    const PictureOutcome outcome = Draw(o, s, c, picture, files, stopSignals.Flag());
    // The flag is read again because a signal can arrive after the last row, when the outcome no
    // longer shows it.
    if (outcome == PictureOutcome::Stopped || stopSignals.Stopped())
        return Stopped(stopSignals);
    // Encoding watches the flag too, so a stop can be what made Finish fail; its status then goes
    // before that of a write error.
    if (!files.Finish(picture, &error))
        return stopSignals.Stopped() ? Stopped(stopSignals) : Fail(error, ExitWriteFailed);
    return ExitWritten;
}

}  // namespace

// Needs rowsDone from 0 to rows, or a part of the bar would get a negative length. With 75 of 300
// rows after 10 seconds, done is 0.25: 25%, 7 of 30 marks filled (7.5 cut down), and 10 / 0.25 -
// 10 = 30 seconds left.
std::string ProgressText(int rowsDone, int rows, double elapsedSeconds)
{
    constexpr int BarWidth = 30;
    const double done = rows > 0 ? static_cast<double>(rowsDone) / rows : 1.0;
    const int filled = static_cast<int>(done * BarWidth);
    // Without a finished row there is no pace to project, and the division would be by zero.
    const std::string left = rowsDone > 0 ? Clock(elapsedSeconds / done - elapsedSeconds) : std::string("?:??");
    char text[160];
    std::snprintf(text, sizeof text, "%3d%% [%s%s] %d/%d rows, %s elapsed, %s left",
                  static_cast<int>(done * 100), std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(BarWidth - filled), '.').c_str(), rowsDone, rows,
                  Clock(elapsedSeconds).c_str(), left.c_str());
    return text;
}

int RunRenderCommand(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAt(1);  // "render"
    const RenderCommand command = ParseRenderCommand(arguments);
    switch (command.action) {
    case RenderCommand::Action::Help:
        PrintLine(stdout, RenderHelpText());
        return ExitWritten;
    case RenderCommand::Action::Version:
        PrintLine(stdout, VersionText());
        return ExitWritten;
    case RenderCommand::Action::BadInput:
        // The parser has already put the command's prefix on this text; Fail would print it twice.
        PrintLine(stderr, command.error);
        return ExitBadInput;
    default:
        return Render(command.options);
    }
}

int RunProgramOption(const char* argument)
{
    if (std::strcmp(argument, "--version") == 0) {
        PrintLine(stdout, VersionText());
        return ExitWritten;
    }
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        PrintLine(stdout, RenderHelpText());
        return ExitWritten;
    }
    return -1;
}

}  // namespace zorvix
