#include "app/render_command.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "app/render_options.h"
#include "colouring/random_source.h"
#include "render/big_picture.h"

namespace zorvix {
namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int)
{
    g_interrupted.store(true, std::memory_order_relaxed);
}

// A second Ctrl+C ends the program at once, the usual way.
void CatchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void PrintLine(std::FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().append('\n').constData(), to);
    std::fflush(to);
}

int Fail(const QString& text, int status)
{
    PrintLine(stderr, QStringLiteral("zorvix render: ") + text);
    return status;
}

std::string Clock(double seconds)
{
    const long long s = std::llround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

// Shown on a terminal only, at most ten times a second.
class ProgressBar {
public:
    ProgressBar(bool shown, int rows) : m_shown(shown), m_rows(rows) { m_clock.start(); }

    void Update(int rowsDone)
    {
        if (!m_shown || (rowsDone < m_rows && m_sinceShown.isValid() && m_sinceShown.elapsed() < 100))
            return;
        m_sinceShown.start();
        const std::string line = ProgressText(rowsDone, m_rows, static_cast<double>(m_clock.elapsed()) / 1000);
        std::fprintf(stderr, "\r%s", line.c_str());
        std::fflush(stderr);
    }

    void End() const
    {
        if (m_shown && m_sinceShown.isValid())
            std::fputs("\n", stderr);
    }

private:
    bool m_shown;
    int m_rows;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceShown;
};

// The picture's file and the counts' file, each written beside its target
// and put in its place only once whole.
class OutputFiles {
public:
    explicit OutputFiles(const RenderOptions& o) : m_options(o) {}

    bool Open(QString* error)
    {
        if (m_options.output != QLatin1String("-") && !OpenSaveFile(m_picture, m_options.output, error))
            return false;
        return m_options.counts.isEmpty() || OpenSaveFile(m_counts, m_options.counts, error);
    }

    [[nodiscard]] bool HasCounts() const noexcept { return m_counts != nullptr; }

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
        return out.open(stdout, QIODevice::WriteOnly) && WritePicture(out, picture, PictureType::Png, &g_interrupted)
               && out.flush();
    }

    const RenderOptions& m_options;
    std::unique_ptr<QSaveFile> m_picture;
    std::unique_ptr<QSaveFile> m_counts;
    bool m_countsFailed = false;
};

// Both files are whole before either replaces its target, so only the very
// last step, putting the counts in place, can fail after the picture is in.
bool OutputFiles::Finish(const QImage& picture, QString* error)
{
    const bool written = m_picture ? WritePicture(*m_picture, picture, m_options.type, &g_interrupted)
                                   : WriteToStandardOutput(picture);
    if (!written)
        return Problem(m_options.output, m_picture.get(), error);
    if (m_countsFailed || (m_counts && !m_counts->flush()))
        return Problem(m_options.counts, m_counts.get(), error);
    if (m_picture && !m_picture->commit())
        return Problem(m_options.output, m_picture.get(), error);
    return !m_counts || m_counts->commit() || Problem(m_options.counts, m_counts.get(), error);
}

PictureOutcome Draw(const RenderOptions& o, const ExplorationState& s, ColouringState& c, QImage& picture,
                    OutputFiles& files)
{
    WorkerPool pool(o.threads);
    ProgressBar bar(!o.quiet && isatty(STDERR_FILENO) == 1, o.height);
    PictureHooks hooks;
    hooks.stop = &g_interrupted;
    hooks.progress = [&bar](int rowsDone) { bar.Update(rowsDone); };
    bar.Update(0);
    if (files.HasCounts())
        hooks.bandCounts = [&files](int, int, std::span<const std::int32_t> counts) { files.WriteCounts(counts); };
    const PictureOutcome outcome = RenderBigPicture(s, c, o.boxes, &pool, picture, hooks);
    bar.End();
    return outcome;
}

int Render(const RenderOptions& o)
{
    CatchInterrupt();  // before any file exists, so that none can stay behind
    OutputFiles files(o);
    QString error;
    if (!files.Open(&error))
        return Fail(error, ExitBadInput);
    QImage picture(o.width, o.height, QImage::Format_RGB888);
    if (picture.isNull())
        return Fail(QStringLiteral("not enough memory for a %1x%2 picture").arg(o.width).arg(o.height), ExitWriteFailed);
    const ExplorationState s = RenderState(o);
    ColouringState c = RenderColouring(s, o.seed.value_or(ClockSeed()));
    const PictureOutcome outcome = Draw(o, s, c, picture, files);
    if (outcome == PictureOutcome::Stopped || g_interrupted.load())
        return Fail(QStringLiteral("interrupted; nothing written"), ExitInterrupted);
    if (!files.Finish(picture, &error))
        return g_interrupted.load() ? Fail(QStringLiteral("interrupted; nothing written"), ExitInterrupted)
                                    : Fail(error, ExitWriteFailed);
    return ExitWritten;
}

}  // namespace

std::string ProgressText(int rowsDone, int rows, double elapsedSeconds)
{
    constexpr int BarWidth = 30;
    const double done = rows > 0 ? static_cast<double>(rowsDone) / rows : 1.0;
    const int filled = static_cast<int>(done * BarWidth);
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
