// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary: what it refuses, what it writes, and what it leaves
// behind when it cannot finish.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli/render_command.h"
#include "cli/render_options.h"
#include "tests/cli/render_process.h"
#include "ui/picture_file.h"
#include "window_render/surface.h"

namespace zorvix {
namespace {

using testing_support::Entries;
using testing_support::Program;
using testing_support::RunRender;

using testing_support::Contents;

QStringList Args(const std::vector<const char*>& words)
{
    QStringList list;
    for (const char* w : words)
        list << QString::fromUtf8(w);
    return list;
}

struct Refusal {
    std::string name;
    std::vector<const char*> args;
    const char* says;  // part of the one line on standard error
};

void PrintTo(const Refusal& r, std::ostream* out)
{
    *out << r.name;
}

class Refused : public testing::TestWithParam<Refusal> {};

// One line naming the option and what it allows, status 2, and nothing
// written, not even a temporary file.
TEST_P(Refused, OneLineStatusTwoAndNoFile)
{
    const QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("plain.txt"))).open(QIODevice::WriteOnly);
    const auto run = RunRender(Args(GetParam().args), dir.path());
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, ExitBadInput);
    EXPECT_TRUE(run.err.startsWith("zorvix-render: ")) << run.err.constData();
    EXPECT_TRUE(run.err.contains(GetParam().says)) << run.err.constData();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
    EXPECT_TRUE(run.err.endsWith('\n'));
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("plain.txt")});
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, Refused,
    testing::Values(
        Refusal{"unknown_option", {"--colour", "3", "v.png"}, "Unknown option 'colour'"},
        Refusal{"colour_draws_repeat_an_entry",
                {"--mode", "2", "--colour-draws",
                 "s15=0.0.2.3.4.5.6.7.8.9.10.11.12.13.14/s30=0.1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21."
                 "22.23.24.25.26.27.28.29/rgb=0x1p-1,0x1p-2,0x1p-3",
                 "v.png"},
                "--colour-draws must be the line Copy location writes"},
        Refusal{"colour_draws_and_seed",
                {"--seed", "4", "--colour-draws",
                 "s15=0.1.2.3.4.5.6.7.8.9.10.11.12.13.14/s30=0.1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21."
                 "22.23.24.25.26.27.28.29/rgb=0x1p-1,0x1p-2,0x1p-3",
                 "v.png"},
                "give --seed or --colour-draws, not both"},
        Refusal{"kind_11", {"--kind", "11", "v.png"}, "--kind must be a whole number from 2 to 10 (got '11')"},
        Refusal{"kind_without_value", {"v.png", "--kind"}, "Missing value after '--kind'"},
        Refusal{"nmax_0", {"--nmax", "0", "v.png"}, "--nmax must be a whole number from 100 to 2147483647 (got '0')"},
        Refusal{"nmax_above", {"--nmax=2147483648", "v.png"}, "--nmax must be a whole number from 100 to 2147483647"},
        Refusal{"nmax_fraction", {"--nmax", "150.5", "v.png"}, "--nmax must be"},
        Refusal{"size_0x10", {"--size", "0x10", "v.png"}, "--size must be WIDTHxHEIGHT, each from 1 to 1000000"},
        Refusal{"size_beyond_a_million", {"--size", "1000001x2", "v.png"}, "(got '1000001x2')"},
        Refusal{"bmp_of_4_gib",
                {"--size", "37838x37838", "v.bmp"},
                "a BMP file holds less than 4 GiB, too little for 37838x37838"},
        Refusal{"compression_10", {"--compression", "10", "v.png"}, "--compression must be a whole number from 0 to 9"},
        Refusal{"size_one_number", {"--size", "400", "v.png"}, "--size must be"},
        Refusal{"centre_one_number", {"--centre", "-0.75", "v.png"}, "--centre must be two numbers RE,IM"},
        Refusal{"centre_malformed", {"--centre", "0.5,1e", "v.png"}, "(got '0.5,1e')"},
        Refusal{"centre_beyond_any_exponent", {"--centre", "1e100001,0", "v.png"}, "--centre must be"},
        Refusal{"x87_beyond_extended",
                {"--arithmetic", "x87", "--centre", "1e5000,0", "v.png"},
                "--arithmetic x87 cannot hold the reals given; --arithmetic certified can"},
        Refusal{"arithmetic_unknown", {"--arithmetic", "mpfr", "v.png"}, "--arithmetic must be x87, certified or auto"},
        Refusal{"certified_too_deep",
                {"--half-width", "1e-4001", "v.png"},
                "certified counts take --half-width and --half-height down to 1e-4000 (got 1e-4001)"},
        Refusal{"z0_three_numbers", {"--z0", "1,2,3", "v.png"}, "--z0 must be two numbers RE,IM"},
        Refusal{"half_width_0", {"--half-width", "0", "v.png"}, "--half-width must be a positive number"},
        Refusal{"half_width_nan", {"--half-width", "nan", "v.png"}, "--half-width must be a positive number"},
        Refusal{"half_height_negative", {"--half-height", "-1", "v.png"}, "--half-height must be a positive number"},
        Refusal{"steps_overflow", {"--half-width", "1e4932", "v.png"}, "beyond the range of numbers"},
        Refusal{"mode_14", {"--mode", "14", "v.png"}, "--mode must be a whole number from 1 to 13"},
        Refusal{"rgb_2", {"--rgb", "1,2,0", "v.png"}, "--rgb must be three switches R,G,B, each 0 or 1"},
        Refusal{"spread_0", {"--spread", "0", "v.png"}, "--spread must be a whole number from 1 to 1000"},
        Refusal{"seed_negative", {"--seed", "-1", "v.png"}, "--seed must be a whole number from 0 to"},
        Refusal{"threads_word", {"--threads", "all", "v.png"}, "--threads must be a whole number from 0 to 256"},
        Refusal{"counts_to_stdout", {"--counts", "-", "v.png"}, "--counts must be a file name"},
        Refusal{"jpg", {"v.jpg"}, "OUTPUT must end in .png, .bmp or .ppm"}, Refusal{"txt", {"v.txt"}, "(got 'v.txt')"},
        Refusal{"no_output", {"--kind", "3"}, "give exactly one OUTPUT file"},
        Refusal{"two_outputs", {"a.png", "b.png"}, "give exactly one OUTPUT file"},
        Refusal{"missing_folder", {"no/such/v.png"}, "cannot write 'no/such/v.png'"},
        Refusal{"folder_is_a_file", {"plain.txt/v.png"}, "cannot write 'plain.txt/v.png'"},
        Refusal{"counts_folder_missing", {"--counts", "no/c.bin", "v.png"}, "cannot write 'no/c.bin'"},
        Refusal{"band_random_mode_unseeded",
                {"--mode", "12", "--band", "0/4", "v.part"},
                "--band with colour mode 12 needs --seed or --colour-draws, so that every band draws the same colours"},
        Refusal{"band_beyond_its_count",
                {"--band", "4/4", "v.part"},
                "--band must be K/N with N from 1 to 1000000 and K from 0 to N-1"},
        Refusal{"more_bands_than_rows",
                {"--size", "10x3", "--band", "0/4", "v.part"},
                "--band 0/4 asks for more bands than the picture has rows (3)"},
        Refusal{"quiet_and_progress", {"-q", "--progress", "v.png"}, "give --quiet or --progress, not both"},
        Refusal{"counts_over_the_picture", {"--counts", "./v.png", "v.png"}, "--counts must name another file"},
        Refusal{"smooth_certified",
                {"--smooth", "--arithmetic", "certified", "v.png"},
                "--smooth reads the 80-bit kernel's final z, which certified counts do not have"},
        Refusal{"distance_deep_auto", {"--distance", "--half-width", "1e-30", "v.png"}, "--distance reads the 80-bit"},
        Refusal{"distance_absolute_value_kind",
                {"--distance", "--kind", "9", "v.png"},
                "--distance needs a formula with a derivative in z; --kind 9 holds |z|"},
        Refusal{
            "palette_offset_alone", {"--palette-offset", "2", "v.png"}, "--palette-offset and --palette-density need"},
        Refusal{"palette_density_0",
                {"--palette", "plain.txt", "--palette-density", "0", "v.png"},
                "--palette-density must be a number above 0"},
        Refusal{"palette_offset_nan", {"--palette-offset", "nan", "v.png"}, "--palette-offset must be a number"},
        Refusal{"palette_missing", {"--palette", "no.gpl", "v.png"}, "cannot read palette no.gpl: No such file"},
        Refusal{"palette_empty", {"--palette", "plain.txt", "v.png"}, "palette plain.txt holds no colours"},
        Refusal{"palette_is_a_folder", {"--palette", ".", "v.png"}, "cannot read palette .:"},
        Refusal{"histogram_band",
                {"--histogram", "--palette", "plain.txt", "--band", "0/2", "v.part"},
                "--histogram needs the whole picture's counts, which one band does not have"},
        Refusal{"histogram_certified",
                {"--histogram", "--arithmetic", "certified", "v.png"},
                "--histogram takes the 80-bit kernel's counts only"},
        Refusal{"histogram_without_palette", {"--histogram", "v.png"}, "--histogram spreads a palette"},
        Refusal{"samples_17", {"--samples", "17", "v.png"}, "--samples must be a whole number from 1 to 16"},
        Refusal{"adaptive_without_samples", {"--adaptive", "v.png"}, "--adaptive adds points where colours differ"},
        Refusal{"samples_certified",
                {"--samples", "3", "--arithmetic", "certified", "v.png"},
                "--samples takes the 80-bit kernel's counts only"},
        Refusal{"depth_12", {"--depth", "12", "v.png"}, "--depth must be 8 or 16 (got '12')"},
        Refusal{"depth_16_bmp", {"--depth", "16", "v.bmp"}, "a BMP file holds 8 bits a component"},
        Refusal{"depth_16_stdout_bmp_name",
                {"--depth", "16", "--counts", "c.bin", "v.BMP"},
                "a BMP file holds 8 bits a component"}),
    [](const auto& info) { return info.param.name; });

// zorvix-render, `zorvix render` and `zorvix` all print the one text.
TEST(RenderCommand, HelpAndVersion)
{
    const QTemporaryDir dir;
    const auto help = RunRender(Args({"--help"}), dir.path());
    EXPECT_EQ(help.status, 0);
    for (const char* part :
         {"NAME",         "SYNOPSIS",      "OPTIONS",   "EXIT STATUS",   "EXAMPLES", "--kind",  "--centre",
          "--half-width", "--half-height", "--nmax",    "--z0",          "--mode",   "--rgb",   "--spread",
          "--seed",       "--size",        "--threads", "--compression", "--counts", "--quiet", "--progress"})
        EXPECT_TRUE(help.out.contains(part)) << part;
    EXPECT_TRUE(help.err.isEmpty());
    EXPECT_EQ(RunRender(Args({"--help"}), dir.path(), {}, Program::WindowRender).out, help.out);
    EXPECT_EQ(RunRender(Args({"--help"}), dir.path(), {}, Program::Window).out, help.out);
    EXPECT_EQ(RunRender(Args({"--version"}), dir.path()).out, "Zorvix 4.0\n");
    EXPECT_EQ(RunRender(Args({"--version"}), dir.path(), {}, Program::WindowRender).out, "Zorvix 4.0\n");
    EXPECT_EQ(RunRender(Args({"--version"}), dir.path(), {}, Program::Window).out, "Zorvix 4.0\n");
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// `zorvix render` is zorvix-render: the same output, status and files.
TEST(RenderCommand, TheWindowsProgramHandsItsArgumentsOn)
{
    const QTemporaryDir mine, theirs;
    for (const QStringList& args : {Args({"--kind", "11", "v.png"}), Args({"--seed", "3", "--mode", "2", "--size",
                                                                           "31x17", "--counts", "c.bin", "v.ppm"})}) {
        const auto direct = RunRender(args, mine.path());
        const auto handed = RunRender(args, theirs.path(), {}, Program::WindowRender);
        EXPECT_EQ(handed.status, direct.status);
        EXPECT_EQ(handed.out, direct.out);
        EXPECT_EQ(handed.err, direct.err);
    }
    EXPECT_EQ(Entries(theirs.path()), Entries(mine.path()));
    for (const QString& name : Entries(mine.path()))
        EXPECT_EQ(Contents(QDir(theirs.path()).filePath(name)), Contents(QDir(mine.path()).filePath(name)));
}

// Every type holds the same pixels; the BMP is byte for byte what the
// gallery's writer makes of them, and standard output gets the PNG file.
TEST(RenderCommand, EveryTypeHoldsThePicture)
{
    const QTemporaryDir dir;
    const QStringList look = Args({"--mode", "3", "--seed", "5", "--size", "97x61"});
    for (const char* name : {"v.png", "v.bmp", "v.ppm"}) {
        const auto run = RunRender(look + Args({name}), dir.path());
        ASSERT_EQ(run.status, 0) << name << run.err.constData();
        EXPECT_TRUE(run.err.isEmpty()) << "no progress bar without a terminal";
    }
    const auto piped = RunRender(look + Args({"-"}), dir.path());
    ASSERT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, Contents(dir.filePath(QStringLiteral("v.png"))));
    const QImage png(dir.filePath(QStringLiteral("v.png")));
    ASSERT_EQ(png.size(), QSize(97, 61));
    for (const char* other : {"v.bmp", "v.ppm"})
        EXPECT_EQ(QImage(dir.filePath(QString::fromLatin1(other))).convertToFormat(QImage::Format_RGB32),
                  png.convertToFormat(QImage::Format_RGB32))
            << other;
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("v.bmp"))), EncodeBmp24(png));
    const QByteArray ppm = Contents(dir.filePath(QStringLiteral("v.ppm")));
    const QByteArray header = "P6\n97 61\n255\n";
    EXPECT_TRUE(ppm.startsWith(header));
    EXPECT_EQ(ppm.size(), header.size() + 97 * 61 * 3);
    EXPECT_EQ(Entries(dir.path()).size(), 3);
}

// The counts file holds every pixel's count, row by row from the top, each
// row from the left, and the picture their colours.
TEST(RenderCommand, CountsFileHoldsEveryCountInPictureOrder)
{
    const QTemporaryDir dir;
    const QStringList options =
        Args({"--kind", "3", "--nmax", "500", "--z0", "0.1,-0.05", "--centre", "0.1,0.2", "--half-width", "1.2",
              "--half-height", "0.6", "--size", "123x45", "--mode", "9"});
    const auto run = RunRender(Args({"--counts", "c.bin"}) + options + Args({"p.ppm"}), dir.path());
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QByteArray bytes = Contents(dir.filePath(QStringLiteral("c.bin")));
    ASSERT_EQ(bytes.size(), 123 * 45 * 4);
    std::vector<std::string> words;
    for (const QString& word : options + Args({"p.ppm"}))
        words.push_back(word.toStdString());
    const RenderCommand parsed = ParseRenderCommand(words);
    const PictureView view = RenderView(parsed.options);
    ColouringState c = RenderColouring(parsed.options.view.Nmax, 0);
    const QImage picture(dir.filePath(QStringLiteral("p.ppm")));
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 123; ++x) {
            const std::int32_t count = EscapeCount(view.inputs, view.Cre(x), view.Cim(y));
            ASSERT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * (y * 123 + x)), count) << x << "," << y;
            ASSERT_EQ(picture.pixel(x, y),
                      ToQRgb(PixelColour(RenderColours(parsed.options), c, parsed.options.boxes, count)))
                << x << "," << y;
        }
}

// The rows done that a --progress line reports, or -1 for another line.
int RowsReported(const QByteArray& line, int* rows)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"((\d+)/(\d+) rows)")).match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return -1;
    *rows = m.captured(2).toInt();
    return m.captured(1).toInt();
}

// Reads the progress reports on standard error until one says at least
// `rowsDone` rows are done: the program's own sign that it is drawing.
// False if it ends first or the whole picture is done by then.
bool WaitForReport(QProcess& process, int rowsDone)
{
    process.setReadChannel(QProcess::StandardError);
    for (;;) {
        while (process.canReadLine()) {
            int rows = 0;
            const int done = RowsReported(process.readLine(), &rows);
            if (done >= rowsDone)
                return done < rows;
        }
        if (!process.waitForReadyRead(120000))
            return false;
    }
}

struct StopCase {
    std::string name;
    std::vector<const char*> band;  // empty for the whole picture
    int signal;
    int rowsDone;  // the report awaited before the signal: 0 before the first band
    int status;
    const char* says;
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class Stopped : public testing::TestWithParam<StopCase> {};

// Whichever thread the kernel hands the signal to, the render stops: the
// status tells which signal, and the folder holds only what was there
// before, byte for byte.
TEST_P(Stopped, StatusMessageAndNoFile)
{
    const StopCase& c = GetParam();
    const QTemporaryDir dir;
    const QByteArray before = "an older picture";
    for (const char* name : {"v.png", "c.bin"}) {
        QFile old(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write(before) == before.size());
    }
    QProcess process;
    testing_support::StartRender(process,
                                 Args(c.band)
                                     + Args({"--progress", "--size", "4000x4000", "--nmax", "100000", "--threads", "2",
                                             "--counts", "c.bin", "v.png"}),
                                 dir.path());
    ASSERT_TRUE(WaitForReport(process, c.rowsDone)) << process.readAllStandardError().constData();
    ::kill(static_cast<pid_t>(process.processId()), c.signal);
    ASSERT_TRUE(process.waitForFinished(120000)) << "not stopped";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.status);
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.endsWith(QByteArray("zorvix-render: ") + c.says + '\n')) << err.constData();
    EXPECT_EQ(Entries(dir.path()), QStringList({QStringLiteral("c.bin"), QStringLiteral("v.png")}));
    for (const char* name : {"v.png", "c.bin"})
        EXPECT_EQ(Contents(dir.filePath(QString::fromLatin1(name))), before) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Stopped,
    testing::Values(
        StopCase{"SigintBeforeTheFirstBand", {}, SIGINT, 0, ExitInterrupted, "interrupted; nothing written"},
        StopCase{"SigintMidway", {}, SIGINT, 1, ExitInterrupted, "interrupted; nothing written"},
        StopCase{"SigtermBeforeTheFirstBand", {}, SIGTERM, 0, ExitTerminated, "terminated; nothing written"},
        StopCase{"SigtermMidway", {}, SIGTERM, 1, ExitTerminated, "terminated; nothing written"},
        StopCase{
            "SigtermMidwayThroughAPart", {"--band", "1/3"}, SIGTERM, 1, ExitTerminated, "terminated; nothing written"}),
    [](const auto& info) { return info.param.name; });

// Certified counts begin with a reference orbit in MPFR, here millions of
// steps long: Ctrl+C and SIGTERM stop it too, and it reports its progress.
TEST(Stopped, DuringTheReferenceOrbit)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        const QTemporaryDir dir;
        QProcess process;
        testing_support::StartRender(process,
                                     Args({"--progress", "--size", "40x30", "--nmax", "2000000000", "--centre",
                                           "-0.1,0.0000001", "--half-width", "1e-30", "v.png"}),
                                     dir.path());
        process.setReadChannel(QProcess::StandardError);
        bool reported = false;
        while (!reported && process.waitForReadyRead(120000))
            while (process.canReadLine())
                reported = reported || process.readLine().startsWith("reference orbit: ");
        ASSERT_TRUE(reported);
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(120000)) << "not stopped";
        EXPECT_EQ(process.exitCode(), signal == SIGINT ? ExitInterrupted : ExitTerminated);
        EXPECT_TRUE(Entries(dir.path()).isEmpty());
    }
}

// A disk that fills up while the picture is written: status 1, and neither
// the picture nor its temporary copy stays.
TEST(RenderCommand, FullDiskLeavesNoFile)
{
    const QTemporaryDir dir;
    const auto run = RunRender(Args({"v.bmp"}), dir.path(), [](QProcess& p) {
        p.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
            const rlimit small{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &small);
        });
    });
    EXPECT_EQ(run.status, ExitWriteFailed) << run.err.constData();
    EXPECT_TRUE(run.err.startsWith("zorvix-render: cannot write 'v.bmp': File too large")) << run.err.constData();
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// Peak resident kilobytes of zorvix-render with these arguments; -1 if it failed.
long PeakKilobytes(const std::vector<const char*>& args, const QString& folder)
{
    std::vector<char*> argv{const_cast<char*>(ZORVIX_RENDER_BINARY)};
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(QFile::encodeName(folder).constData()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// A picture 200000 rows high streams out in bands: it needs no more memory
// than one 2000 rows high, and its PNG holds exactly the PPM's pixels.
TEST(RenderCommand, ATallPictureStreamsInBoundedMemory)
{
    const QTemporaryDir dir;
    const long tall = PeakKilobytes({"--size", "3x200000", "--threads", "2", "tall.png"}, dir.path());
    const long shorter = PeakKilobytes({"--size", "3x2000", "--threads", "2", "short.png"}, dir.path());
    ASSERT_GT(tall, 0);
    ASSERT_GT(shorter, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' runtimes keep freed blocks and shadow memory of their
    // own, which grow with every band; only the program's own memory counts.
    EXPECT_LT(tall, shorter + 4096) << "peak kB: " << tall << " for 200000 rows, " << shorter << " for 2000";
#endif
    ASSERT_EQ(RunRender(Args({"--size", "3x200000", "tall.ppm"}), dir.path()).status, 0);
    const QImage png = QImage(dir.filePath(QStringLiteral("tall.png"))).convertToFormat(QImage::Format_RGB888);
    const QByteArray ppm = Contents(dir.filePath(QStringLiteral("tall.ppm")));
    const QByteArray header = "P6\n3 200000\n255\n";
    ASSERT_EQ(png.size(), QSize(3, 200000));
    ASSERT_EQ(ppm.size(), header.size() + 3 * 3 * 200000);
    for (int y = 0; y < png.height(); ++y)
        ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(png.constScanLine(y)), 9), ppm.mid(header.size() + 9 * y, 9))
            << "row " << y;
}

}  // namespace
}  // namespace zorvix
