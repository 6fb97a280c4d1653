// SPDX-License-Identifier: GPL-3.0-or-later
// zorvix-render with --arithmetic: auto keeps every 80-bit picture, and a
// certified picture's counts are the disc kernel's for each exact pixel,
// the same in one run as in stitched bands.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>
#include <vector>

#include "cli/render_options.h"
#include "deep/certified_picture.h"
#include "deep/disc_kernel.h"
#include "tests/cli/render_process.h"

namespace zorvix {
namespace {

using testing_support::Contents;
using testing_support::RunRender;
using testing_support::Words;

std::vector<std::int32_t> CountsOf(const QByteArray& bytes)
{
    std::vector<std::int32_t> counts(static_cast<std::size_t>(bytes.size()) / 4);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i);
    return counts;
}

QByteArray Render(const QTemporaryDir& dir, QStringList arguments, const QString& name)
{
    arguments << QStringLiteral("-q") << name;
    const auto run = RunRender(arguments, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return Contents(dir.filePath(name));
}

// A view 80-bit numbers still resolve, and one where they do not.
const QStringList Shallow = Words(
    {"--size", "64x48", "--nmax", "500", "--centre", "-0.7436,0.1318", "--half-width", "1e-3", "--counts", "c.counts"});
const QStringList Deep = Words(
    {"--size", "16x12", "--nmax", "3000", "--centre", "3e-41,1", "--half-width", "1e-40", "--counts", "c.counts"});

TEST(Arithmetic, AutoIsX87WhileEveryPixelHasItsOwnPoint)
{
    const QTemporaryDir dir;
    const QByteArray automatic = Render(dir, Shallow, QStringLiteral("auto.png"));
    const QByteArray autoCounts = Contents(dir.filePath(QStringLiteral("c.counts")));
    const QByteArray x87 = Render(dir, Shallow + Words({"--arithmetic", "x87"}), QStringLiteral("x87.png"));
    EXPECT_EQ(automatic, x87);
    EXPECT_EQ(autoCounts, Contents(dir.filePath(QStringLiteral("c.counts"))));
    EXPECT_FALSE(ParseRenderCommand({"--half-width", "1e-12", "v.png"}).options.certified);
}

TEST(Arithmetic, AutoIsCertifiedPastThat)
{
    const QTemporaryDir dir;
    EXPECT_EQ(Render(dir, Deep, QStringLiteral("auto.png")),
              Render(dir, Deep + Words({"--arithmetic", "certified"}), QStringLiteral("certified.png")));
    const RenderCommand command = ParseRenderCommand({"--centre", "3e-41,1", "--half-width", "1e-40", "v.png"});
    EXPECT_TRUE(command.options.certified);
}

TEST(Arithmetic, CertifiedCountsAreTheDiscKernelsForEachExactPixel)
{
    const QTemporaryDir dir;
    Render(dir, Deep, QStringLiteral("deep.png"));
    const std::vector<std::int32_t> counts = CountsOf(Contents(dir.filePath(QStringLiteral("c.counts"))));
    ASSERT_EQ(counts.size(), 16u * 12u);
    ExactView v;
    v.re = *ExactDecimal::Parse("3e-41");
    v.im = *ExactDecimal::Parse("1");
    v.halfWidth = v.halfHeight = *ExactDecimal::Parse("1e-40");
    v.nmax = 3000;
    v.width = 16;
    v.height = 12;
    const CertifiedPicture picture(v, 1, nullptr);
    for (std::int32_t y = 0; y < v.height; y += 3)
        for (std::int32_t x = 0; x < v.width; x += 3) {
            ExactOrbitInputs in;
            in.nmax = v.nmax;
            picture.PixelPoint(x, y, in.cre.get(), in.cim.get());
            const CertifiedCount expected = DiscCountEscalating(in, 256, 8192);
            ASSERT_TRUE(expected.decided);
            EXPECT_EQ(counts[static_cast<std::size_t>(y * v.width + x)], expected.count) << x << "," << y;
        }
}

TEST(Arithmetic, CertifiedBandsStitchIntoTheOneRunsFiles)
{
    const QTemporaryDir dir;
    const QByteArray whole = Render(dir, Deep, QStringLiteral("whole.png"));
    const QByteArray wholeCounts = Contents(dir.filePath(QStringLiteral("c.counts")));
    QStringList stitch = Words({"stitch", "--counts", "s.counts", "s.png"});
    for (int k = 0; k < 3; ++k) {
        const QString part = QStringLiteral("p%1.part").arg(k);
        Render(dir, Deep + Words({"--band"}) + QStringList{QStringLiteral("%1/3").arg(k)}, part);
        stitch << part;
        if (k == 0) {
            const QByteArray header = Contents(dir.filePath(part)).left(400);
            EXPECT_TRUE(header.contains("arithmetic=certified centre=3e-41,1e0 half-width=1e-40")) << header.data();
        }
    }
    const auto run = RunRender(stitch, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("s.png"))), whole);
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("s.counts"))), wholeCounts);
}

// A centre with 6000 digits makes a part header longer than the 4 KiB most
// headers fit in.
TEST(Arithmetic, PartsCarryEveryDigitOfTheCentre)
{
    const QTemporaryDir dir;
    const std::string digits = "3" + std::string(5998, '1') + "7";
    const QString centre = QString::fromStdString("0." + std::string(40, '0') + digits + ",1");
    const QStringList view =
        Words({"--size", "8x6", "--nmax", "2000", "--half-width", "1e-40", "--centre"}) + QStringList{centre};
    const QByteArray whole = Render(dir, view, QStringLiteral("whole.png"));
    QStringList stitch = Words({"stitch", "s.png"});
    for (int k = 0; k < 2; ++k) {
        const QString part = QStringLiteral("p%1.part").arg(k);
        Render(dir, view + Words({"--band"}) + QStringList{QStringLiteral("%1/2").arg(k)}, part);
        EXPECT_TRUE(Contents(dir.filePath(part)).contains(QByteArray::fromStdString(digits)));
        stitch << part;
    }
    const auto run = RunRender(stitch, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("s.png"))), whole);
}

}  // namespace
}  // namespace zorvix
