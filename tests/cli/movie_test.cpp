// SPDX-License-Identifier: GPL-3.0-or-later
// zorvix-render movie: the frames' names and half-widths, and the real
// binary's frames, each the still its listed options draw, on any thread
// count or range; what a run again draws; the stream; refusals and stops.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>

#include "cli/exit_status.h"
#include "cli/movie_command.h"
#include "cli/movie_options.h"
#include "picture/y4m_stream.h"
#include "tests/cli/render_process.h"

namespace zorvix {
namespace {

using testing_support::Contents;
using testing_support::Entries;
using testing_support::RunRender;

QStringList Args(const std::vector<std::string>& words)
{
    QStringList list;
    for (const std::string& w : words)
        list << QString::fromStdString(w);
    return list;
}

QString Name(const char* pattern, int frame)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, frame);
    return QString::fromLatin1(name);
}

// printf is the reference for every accepted pattern: the test's own
// literal patterns go to it, never the program's input.
TEST(FramePattern, NamesAsPrintfWould)
{
    const char* const patterns[] = {"f-%06d.png", "f%d.png",   "x/%-5d.ppm", "a%%b%+d.bmp",
                                    "% 4d.png",   "%-08d.png", "%+05d.png",  "%2d.png"};
    for (const char* pattern : patterns) {
        std::string error;
        const auto parsed = ParseFramePattern(pattern, &error);
        ASSERT_TRUE(parsed) << pattern << ": " << error;
        for (const int frame : {0, 7, 42, 123456, 2147483647})
            EXPECT_EQ(QString::fromStdString(FrameFileName(*parsed, frame)), Name(pattern, frame)) << pattern;
    }
}

TEST(FramePattern, RefusesAnythingButOneIntegerConversion)
{
    for (const char* pattern : {"f.png", "f%d%d.png", "f%s.png", "f%ld.png", "f%.3d.png", "f%x.png", "f%d.gif", "f%",
                                "f%d", "f%99d.png", "%n.png", "%%d.png", "f%*d.png"}) {
        std::string error;
        EXPECT_FALSE(ParseFramePattern(pattern, &error)) << pattern;
        EXPECT_NE(error.find("OUTPUT must be"), std::string::npos) << pattern << ": " << error;
    }
}

// Frame f's half-width against hw0^(1 - t) hw^t, t = f / (n - 1), worked
// out another way (a sum of logarithms) at twice the precision: within
// the rounding to 20 significant digits, the ends exact.
TEST(FrameHalfWidth, ConstantZoomSpeedAndExactEnds)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"1.5", "1e-12", 300}, {"2", "3e-3000", 41}, {"1e-5", "3", 7}, {"4", "1.25", 2}, {"1.5", "1.5", 5}};
    for (const auto& [from, to, frames] : cases) {
        const ExactDecimal hw0 = *ExactDecimal::Parse(from), hw = *ExactDecimal::Parse(to);
        EXPECT_EQ(FrameHalfWidth(hw0, hw, 0, frames).Canonical(), hw0.Canonical());
        EXPECT_EQ(FrameHalfWidth(hw0, hw, frames - 1, frames).Canonical(), hw.Canonical());
        MpRational q;
        MpReal a(512), b(512), expected(512), got(512);
        hw0.ToRational(q.get());
        mpfr_set_q(a.get(), q.get(), MPFR_RNDN);
        hw.ToRational(q.get());
        mpfr_set_q(b.get(), q.get(), MPFR_RNDN);
        mpfr_log(a.get(), a.get(), MPFR_RNDN);
        mpfr_log(b.get(), b.get(), MPFR_RNDN);
        for (int f = 1; f < frames - 1; ++f) {
            const ExactDecimal value = FrameHalfWidth(hw0, hw, f, frames);
            const std::string& digits = value.Canonical();
            EXPECT_LE(digits.find('e'), 20u) << digits;
            mpfr_mul_si(expected.get(), a.get(), frames - 1 - f, MPFR_RNDN);
            mpfr_mul_si(got.get(), b.get(), f, MPFR_RNDN);
            mpfr_add(expected.get(), expected.get(), got.get(), MPFR_RNDN);
            mpfr_div_si(expected.get(), expected.get(), frames - 1, MPFR_RNDN);
            mpfr_exp(expected.get(), expected.get(), MPFR_RNDN);
            value.ToRational(q.get());
            mpfr_set_q(got.get(), q.get(), MPFR_RNDN);
            mpfr_sub(got.get(), got.get(), expected.get(), MPFR_RNDN);
            mpfr_div(got.get(), got.get(), expected.get(), MPFR_RNDN);
            EXPECT_LT(std::fabs(mpfr_get_d(got.get(), MPFR_RNDN)), 5.01e-20) << from << " to " << to << " frame " << f;
        }
    }
}

TEST(FrameHalfWidth, WrittenInScientificNotationExactly)
{
    const std::pair<const char*, const char*> cases[] = {{"1.5", "1.5"},         {"1e-12", "1e-12"},
                                                         {"-0.75", "-7.5e-1"},   {"123456", "1.23456e5"},
                                                         {"0.000120", "1.2e-4"}, {"7", "7"}};
    for (const auto& [in, text] : cases) {
        const ExactDecimal value = *ExactDecimal::Parse(in);
        EXPECT_EQ(ScientificText(value), text);
        EXPECT_EQ(ExactDecimal::Parse(ScientificText(value))->Canonical(), value.Canonical());
    }
}

TEST(MovieProgressLine, FramesShareAndTimeLeft)
{
    EXPECT_EQ(MovieProgressText(0, 0, 12, 0, 0),
              "frame 0: 0/12 frames done,   0% of this one, 0:00 elapsed, ?:?? left");
    EXPECT_EQ(MovieProgressText(5, 2, 12, 0.5, 10),
              "frame 5: 2/12 frames done,  50% of this one, 0:10 elapsed, 0:38 left");
    EXPECT_EQ(MovieProgressText(99, 3, 4, 1, 3600),
              "frame 99: 3/4 frames done, 100% of this one, 1:00:00 elapsed, 0:00 left");
}

// A short zoom past the depth 80-bit numbers resolve: its first frames are
// x87, its last certified.
const std::vector<std::string> Zoom = {
    "movie",  "--frames", "12",     "--centre",     "-0.743643887037151,0.131825904205330",
    "--size", "64x48",    "--nmax", "400",          "--mode",
    "3",      "--seed",   "9",      "--half-width", "1e-22"};

std::vector<std::string> With(std::vector<std::string> words, std::initializer_list<std::string> more)
{
    words.insert(words.end(), more);
    return words;
}

QByteArray RunOk(const std::vector<std::string>& words, const QString& folder)
{
    const auto run = RunRender(Args(words), folder);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return run.out;
}

// Each listed line, as words: the frame's number first.
std::vector<std::vector<std::string>> Listed(const QByteArray& out)
{
    std::vector<std::vector<std::string>> lines;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty()) {
            lines.emplace_back();
            for (const QByteArray& word : line.split(' '))
                lines.back().push_back(word.toStdString());  // no word here needs the shell's quotes
        }
    return lines;
}

TEST(Movie, FramesAreTheListedStillsOnAnyThreadsAndRange)
{
    const QTemporaryDir dir;
    RunOk(With(Zoom, {"--threads", "0", "whole-%02d.png"}), dir.path());
    RunOk(With(Zoom, {"--threads", "3", "--frame-range", "0-4", "split-%02d.png"}), dir.path());
    RunOk(With(Zoom, {"--threads", "1", "--frame-range", "5-11", "split-%02d.png"}), dir.path());
    EXPECT_EQ(Entries(dir.path()).size(), 24);
    for (int f = 0; f < 12; ++f)
        EXPECT_EQ(Contents(dir.filePath(Name("whole-%02d.png", f))), Contents(dir.filePath(Name("split-%02d.png", f))))
            << "frame " << f;
    const auto lines = Listed(RunOk(With(Zoom, {"--list", "-"}), dir.path()));
    ASSERT_EQ(lines.size(), 12u);
    std::vector<bool> certified;
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(lines[f][0], std::to_string(f));
        const std::vector<std::string> still(lines[f].begin() + 1, lines[f].end());
        certified.push_back(ParseRenderCommand(With(still, {"v.png"})).options.certified);
    }
    EXPECT_FALSE(certified[1]);
    EXPECT_TRUE(certified[11]);
    for (const int f : {1, 11}) {  // a shallow frame and a certified one
        RunOk(With(std::vector<std::string>(lines[f].begin() + 1, lines[f].end()), {"-q", "still.png"}), dir.path());
        EXPECT_EQ(Contents(dir.filePath(QStringLiteral("still.png"))),
                  Contents(dir.filePath(Name("whole-%02d.png", f))))
            << "frame " << f;
    }
}

// Frames of 16 bits a component are the listed stills, PNG and PPM alike.
TEST(Movie, SixteenBitFramesAreTheListedStills)
{
    const QTemporaryDir dir;
    const std::vector<std::string> words =
        With(Zoom, {"--frames", "3", "--half-width", "1e-3", "--smooth", "--depth", "16"});
    RunOk(With(words, {"f-%d.png"}), dir.path());
    RunOk(With(words, {"f-%d.ppm"}), dir.path());
    const auto lines = Listed(RunOk(With(words, {"--list", "-"}), dir.path()));
    ASSERT_EQ(lines.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        const QImage frame(dir.filePath(Name("f-%d.png", f)));
        EXPECT_EQ(frame.depth(), 64) << "frame " << f;
        for (const char* type : {"png", "ppm"}) {
            const std::string still = std::string("still.") + type;
            RunOk(With(std::vector<std::string>(lines[f].begin() + 1, lines[f].end()), {"-q", still.c_str()}),
                  dir.path());
            EXPECT_EQ(Contents(dir.filePath(QString::fromStdString(still))),
                      Contents(dir.filePath(Name((std::string("f-%d.") + type).c_str(), f))))
                << "frame " << f << " " << type;
        }
    }
}

// A frame whose file is there is kept as it is; the missing ones are drawn.
TEST(Movie, RunAgainDrawsOnlyWhatIsMissing)
{
    const QTemporaryDir dir;
    const std::vector<std::string> words = With(Zoom, {"--frames", "6", "--half-width", "1e-6", "f-%d.ppm"});
    RunOk(words, dir.path());
    const QByteArray frame4 = Contents(dir.filePath(QStringLiteral("f-4.ppm")));
    ASSERT_FALSE(frame4.isEmpty());
    QFile kept(dir.filePath(QStringLiteral("f-2.ppm")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
    kept.close();
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("f-4.ppm"))));
    RunOk(words, dir.path());
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("f-2.ppm"))), QByteArray("kept"));
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("f-4.ppm"))), frame4);
    EXPECT_EQ(Entries(dir.path()).size(), 6);
}

// The stream, to a file and to standard output alike: its header, then
// each frame's planes, the frame's pixels in BT.709 at full range.
TEST(Movie, StreamHoldsEachFramesPixelsAsFullRangeBt709)
{
    const QTemporaryDir dir;
    const std::vector<std::string> words = With(Zoom, {"--frames", "4", "--size", "16x12", "--fps", "24"});
    RunOk(With(words, {"f-%d.png"}), dir.path());
    RunOk(With(words, {"m.y4m"}), dir.path());
    const QByteArray stream = Contents(dir.filePath(QStringLiteral("m.y4m")));
    EXPECT_EQ(RunOk(With(words, {"-"}), dir.path()), stream);
    const QByteArray header = "YUV4MPEG2 W16 H12 F24:1 Ip A1:1 C444 XYSCSS=444 XCOLORRANGE=FULL\n";
    ASSERT_TRUE(stream.startsWith(header));
    const int plane = 16 * 12;
    ASSERT_EQ(stream.size(), header.size() + 4 * (6 + 3 * plane));
    for (int f = 0; f < 4; ++f) {
        const QImage image(dir.filePath(Name("f-%d.png", f)));
        ASSERT_EQ(image.size(), QSize(16, 12));
        const char* frame = stream.constData() + header.size() + f * (6 + 3 * plane);
        ASSERT_EQ(QByteArray(frame, 6), QByteArray("FRAME\n"));
        const auto* planes = reinterpret_cast<const std::uint8_t*>(frame + 6);
        for (int i = 0; i < plane; ++i) {
            const QRgb rgb = image.pixel(i % 16, i / 16);
            const YCbCr p = Bt709Full(qRed(rgb), qGreen(rgb), qBlue(rgb));
            ASSERT_EQ(planes[i], p.y) << "frame " << f << " pixel " << i;
            ASSERT_EQ(planes[plane + i], p.cb) << "frame " << f << " pixel " << i;
            ASSERT_EQ(planes[2 * plane + i], p.cr) << "frame " << f << " pixel " << i;
        }
    }
}

struct MovieRefusal {
    std::string name;
    std::vector<std::string> args;
    const char* says;  // part of the one line on standard error
};

void PrintTo(const MovieRefusal& r, std::ostream* out)
{
    *out << r.name;
}

class MovieRefused : public testing::TestWithParam<MovieRefusal> {};

// One line, status 2, nothing written, and a frame already there intact.
TEST_P(MovieRefused, OneLineStatusTwoAndNoFile)
{
    const QTemporaryDir dir;
    QFile older(dir.filePath(QStringLiteral("f-1.png")));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
    older.close();
    const auto run = RunRender(Args({"movie", "--size", "8x6"}) + Args(GetParam().args), dir.path());
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, ExitBadInput);
    EXPECT_TRUE(run.err.startsWith("zorvix-render: movie: ")) << run.err.constData();
    EXPECT_TRUE(run.err.contains(GetParam().says)) << run.err.constData();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("f-1.png")});
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("f-1.png"))), QByteArray("older"));
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, MovieRefused,
    testing::Values(
        MovieRefusal{"no_frames", {"--frames", "0", "f-%d.png"}, "--frames must be a whole number from 1 to 1000000"},
        MovieRefusal{"range_past_the_last_frame",
                     {"--frames", "5", "--frame-range", "2-5", "f-%d.png"},
                     "--frame-range must be A-B with 0 <= A <= B <= 4"},
        MovieRefusal{"range_backwards", {"--frame-range", "3-2", "f-%d.png"}, "--frame-range must be A-B"},
        MovieRefusal{"no_conversion", {"f.png"}, "OUTPUT must be - or a .y4m name"},
        MovieRefusal{"a_string_conversion", {"f-%s.png"}, "OUTPUT must be - or a .y4m name"},
        MovieRefusal{"two_conversions", {"f-%d-%d.png"}, "OUTPUT must be - or a .y4m name"},
        MovieRefusal{"a_conversion_in_a_stream", {"m-%d.y4m"}, "a .y4m OUTPUT is one stream"},
        MovieRefusal{"two_outputs", {"f-%d.png", "g-%d.png"}, "give exactly one OUTPUT"},
        MovieRefusal{"band", {"--band", "1/2", "f-%d.png"}, "give --frame-range, not --band"},
        MovieRefusal{"counts", {"--counts", "c.bin", "f-%d.png"}, "leave out --counts"},
        MovieRefusal{"sixteen_bits_in_a_stream", {"--depth", "16", "m.y4m"}, "a YUV4MPEG2 stream holds 8 bits"},
        MovieRefusal{"sixteen_bits_on_standard_output", {"--depth", "16", "-"}, "a YUV4MPEG2 stream holds 8 bits"},
        MovieRefusal{"sixteen_bit_bmp_frames", {"--depth", "16", "f-%d.bmp"}, "a BMP file holds 8 bits a component"},
        MovieRefusal{"random_colours_without_seed", {"--mode", "2", "f-%d.png"}, "needs --seed or --colour-draws"},
        MovieRefusal{"zoom_from_zero", {"--zoom-from", "0", "f-%d.png"}, "--zoom-from must be a positive number"},
        MovieRefusal{"stream_frame_too_large", {"--size", "20000x20000", "-"}, "holds a frame in memory"},
        MovieRefusal{"bad_rate", {"--fps", "25/0", "-"}, "--fps must be a whole number"},
        MovieRefusal{"x87_past_its_reach",
                     {"--half-width", "1e-5000", "--arithmetic", "x87", "f-%d.png"},
                     "--arithmetic x87 cannot hold"},
        MovieRefusal{"smooth_past_80_bits", {"--smooth", "--half-width", "1e-30", "f-%d.png"}, "--smooth reads"},
        MovieRefusal{"missing_value", {"f-%d.png", "--frames"}, "Missing value after '--frames'"},
        MovieRefusal{"still_option_checked", {"--nmax", "5", "f-%d.png"}, "--nmax must be"}),
    [](const auto& info) { return info.param.name; });

TEST(Movie, HelpHasTheMoviesPart)
{
    const auto run = RunRender(QStringList{QStringLiteral("movie"), QStringLiteral("--help")}, QDir::tempPath());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("ZOOM MOVIES")) << run.out.constData();
    EXPECT_TRUE(run.out.contains("--frame-range A-B"));
}

// SIGTERM during frame 1: frame 0 stays whole, frame 1 leaves nothing,
// not even a temporary file; run again, the movie is complete.
TEST(Movie, StoppedKeepsTheWholeFramesAndRunAgainEndsIt)
{
    const QTemporaryDir dir;
    const std::vector<std::string> words = {"movie",        "--kind",    "10",     "--frames",   "3",
                                            "--half-width", "1",         "--nmax", "100000",     "--size",
                                            "80x60",        "--threads", "0",      "--progress", "f-%d.png"};
    QProcess process;
    testing_support::StartRender(process, Args(words), dir.path());
    process.setReadChannel(QProcess::StandardError);
    bool started = false;
    while (!started && process.waitForReadyRead(120000))
        while (process.canReadLine())
            started = started || process.readLine().startsWith("frame 1: 1/3 frames done,   0%");
    ASSERT_TRUE(started);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), ExitTerminated);
    EXPECT_TRUE(process.readAllStandardError().endsWith(
        "zorvix-render: terminated during frame 1; it is not written, and the frames written before it are whole\n"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("f-0.png")});
    const QDateTime drawn = QFileInfo(dir.filePath(QStringLiteral("f-0.png"))).lastModified();
    RunOk(words, dir.path());
    EXPECT_EQ(Entries(dir.path()),
              QStringList({QStringLiteral("f-0.png"), QStringLiteral("f-1.png"), QStringLiteral("f-2.png")}));
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("f-0.png"))).lastModified(), drawn);
}

}  // namespace
}  // namespace zorvix
