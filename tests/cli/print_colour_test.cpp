// SPDX-License-Identifier: GPL-3.0-or-later
// zorvix-render's colourings for prints, through the real binary: counts
// untouched, bands and stitch byte for byte, bad palettes refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include "cli/exit_status.h"
#include "tests/cli/render_process.h"

namespace zorvix {
namespace {

using testing_support::Contents;
using testing_support::RunRender;
using testing_support::Words;

// From the mypaint-data package (scripts/setup.sh installs it for the tests).
const QString Tango = QStringLiteral("/usr/share/mypaint/palettes/Tango_Palette.gpl");

class PrintColour : public testing::Test {
protected:
    QTemporaryDir dir;
    // A small view with every kind of pixel: escaping early and late, and in the set.
    const QStringList look = Words(
        {"-q", "--size", "96x64", "--nmax", "300", "--centre", "-0.7,0.2", "--half-width", "1.2", "--threads", "2"});

    QString Path(const QString& name) const { return dir.filePath(name); }

    void Render(const QStringList& options, const QString& output, const QString& counts)
    {
        const auto run =
            RunRender(look + options + QStringList{QStringLiteral("--counts"), counts, output}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err.constData();
    }

    // The three parts p0.part ... p2.part of the picture with `options`.
    QStringList Parts(const QStringList& options)
    {
        QStringList parts;
        for (int k = 0; k < 3; ++k) {
            const QString part = QStringLiteral("p%1.part").arg(k);
            const auto run =
                RunRender(look + options + QStringList{QStringLiteral("--band"), QStringLiteral("%1/3").arg(k), part},
                          dir.path());
            EXPECT_EQ(run.status, 0) << run.err.constData();
            parts << part;
        }
        return parts;
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// Every new option leaves the counts file as it was; the pixels that reach
// the limit keep their mode's colour, and the others change.
TEST_F(PrintColour, CountsUntouchedInSetPixelsKeepTheirColour)
{
    Render({}, QStringLiteral("plain.png"), Path(QStringLiteral("plain.counts")));
    const QByteArray counts = Contents(Path(QStringLiteral("plain.counts")));
    const QImage plain(Path(QStringLiteral("plain.png")));
    const QList<QStringList> options = {
        Words({"--smooth"}), Words({"--distance"}), QStringList{QStringLiteral("--palette"), Tango},
        QStringList{QStringLiteral("--histogram"), QStringLiteral("--smooth"), QStringLiteral("--palette"), Tango},
        QStringList{QStringLiteral("--smooth"), QStringLiteral("--distance"), QStringLiteral("--palette"), Tango,
                    QStringLiteral("--palette-offset"), QStringLiteral("3.5"), QStringLiteral("--palette-density"),
                    QStringLiteral("0.125")}};
    for (const QStringList& o : options) {
        const QString name = o.join(QLatin1Char('_')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
        Render(o, name + QStringLiteral(".png"), Path(name + QStringLiteral(".counts")));
        EXPECT_EQ(Contents(Path(name + QStringLiteral(".counts"))), counts) << name.toStdString();
        const QImage image(Path(name + QStringLiteral(".png")));
        ASSERT_EQ(image.size(), plain.size());
        int changed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const auto at = static_cast<qsizetype>(4) * (y * image.width() + x);
                const qint32 count = qFromLittleEndian<qint32>(counts.constData() + at);
                if (count == 300)
                    ASSERT_EQ(image.pixel(x, y), plain.pixel(x, y)) << name.toStdString() << " " << x << "," << y;
                else
                    changed += image.pixel(x, y) != plain.pixel(x, y);
            }
        EXPECT_GT(changed, 1000) << name.toStdString();
    }
}

// More points per pixel leave the counts file as it was: it holds the
// pixels' own counts. Pixels on the edges of the bands change; with
// --adaptive, only those.
TEST_F(PrintColour, SamplesKeepThePixelsOwnCounts)
{
    Render({}, QStringLiteral("plain.ppm"), Path(QStringLiteral("plain.counts")));
    const QImage plain(Path(QStringLiteral("plain.ppm")));
    for (const char* n : {"2", "3"}) {
        Render(Words({"--samples", n}), QStringLiteral("all.ppm"), Path(QStringLiteral("all.counts")));
        Render(Words({"--samples", n, "--adaptive"}), QStringLiteral("edges.ppm"),
               Path(QStringLiteral("edges.counts")));
        EXPECT_EQ(Contents(Path(QStringLiteral("all.counts"))), Contents(Path(QStringLiteral("plain.counts")))) << n;
        EXPECT_EQ(Contents(Path(QStringLiteral("edges.counts"))), Contents(Path(QStringLiteral("plain.counts")))) << n;
        const QImage all(Path(QStringLiteral("all.ppm"))), edges(Path(QStringLiteral("edges.ppm")));
        int changed = 0, fromAll = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                changed += all.pixel(x, y) != plain.pixel(x, y);
                EXPECT_TRUE(edges.pixel(x, y) == plain.pixel(x, y) || edges.pixel(x, y) == all.pixel(x, y));
                fromAll += edges.pixel(x, y) != plain.pixel(x, y);
            }
        EXPECT_GT(changed, 200) << n;
        EXPECT_GT(fromAll, 100) << n;
    }
}

// Parts made with every print option stitch into the one-run picture; a
// part with another palette offset is from another picture.
TEST_F(PrintColour, BandsStitchIntoTheOneRunPicture)
{
    const QStringList print{QStringLiteral("--smooth"),          QStringLiteral("--distance"),
                            QStringLiteral("--palette"),         Tango,
                            QStringLiteral("--palette-density"), QStringLiteral("0.3")};
    Render(print, QStringLiteral("whole.ppm"), QStringLiteral("whole.counts"));
    const QStringList parts = Parts(print);
    const auto stitch =
        RunRender(QStringList{QStringLiteral("stitch"), QStringLiteral("stitched.ppm")} + parts, dir.path());
    ASSERT_EQ(stitch.status, 0) << stitch.err.constData();
    EXPECT_EQ(Contents(Path(QStringLiteral("stitched.ppm"))), Contents(Path(QStringLiteral("whole.ppm"))));

    const auto other =
        RunRender(look + print + Words({"--palette-offset", "1", "--band", "1/3", "p1.part"}), dir.path());
    ASSERT_EQ(other.status, 0) << other.err.constData();
    const auto mixed =
        RunRender(QStringList{QStringLiteral("stitch"), QStringLiteral("mixed.ppm")} + parts, dir.path());
    EXPECT_EQ(mixed.status, ExitBadInput) << mixed.err.constData();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("mixed.ppm"))));
}

// With --depth 16 a PNG and a PPM hold 16 bits a component: the same
// picture in both, and within a byte of the 8-bit one, where a mode's own
// colours are 257 times their bytes and a smooth colouring's are not; the
// counts stay as they were.
TEST_F(PrintColour, SixteenBitsAComponentNearTheBytes)
{
    Render(Words({"--smooth", "--distance"}), QStringLiteral("narrow.png"), Path(QStringLiteral("narrow.counts")));
    Render(Words({"--smooth", "--distance", "--depth", "16"}), QStringLiteral("wide.png"),
           Path(QStringLiteral("wide.counts")));
    Render(Words({"--smooth", "--distance", "--depth", "16"}), QStringLiteral("wide.ppm"),
           Path(QStringLiteral("wide.counts")));
    Render(Words({"--depth", "16"}), QStringLiteral("mode.png"), Path(QStringLiteral("mode.counts")));
    Render({}, QStringLiteral("mode8.png"), Path(QStringLiteral("mode8.counts")));
    EXPECT_EQ(Contents(Path(QStringLiteral("wide.counts"))), Contents(Path(QStringLiteral("narrow.counts"))));
    const QImage narrow(Path(QStringLiteral("narrow.png"))), wide(Path(QStringLiteral("wide.png"))),
        mode(Path(QStringLiteral("mode.png"))), mode8(Path(QStringLiteral("mode8.png")));
    // Qt reads a PPM of 16 bits a sample into 8 bits: its samples are read here.
    const QByteArray ppm = Contents(Path(QStringLiteral("wide.ppm")));
    const QByteArray ppmHeader = "P6\n96 64\n65535\n";
    ASSERT_TRUE(ppm.startsWith(ppmHeader));
    ASSERT_EQ(ppm.size(), ppmHeader.size() + 96 * 64 * 6);
    const auto ppmSample = [&](int x, int y, int k) {
        return qFromBigEndian<quint16>(ppm.constData() + ppmHeader.size() + 6 * (y * 96 + x) + 2 * k);
    };
    ASSERT_EQ(wide.depth(), 64);
    ASSERT_EQ(mode.depth(), 64);
    ASSERT_EQ(wide.size(), narrow.size());
    int unrounded = 0;
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x) {
            const QRgba64 w = wide.pixelColor(x, y).rgba64();
            const QRgb n = narrow.pixel(x, y);
            for (const auto& [component, byte] :
                 {std::pair{w.red(), qRed(n)}, std::pair{w.green(), qGreen(n)}, std::pair{w.blue(), qBlue(n)}}) {
                EXPECT_LE(std::abs(static_cast<int>(component) - 257 * byte), 257) << x << "," << y;
                unrounded += component % 257 != 0;
            }
            EXPECT_TRUE(ppmSample(x, y, 0) == w.red() && ppmSample(x, y, 1) == w.green()
                        && ppmSample(x, y, 2) == w.blue())
                << x << "," << y;
            const QRgba64 m = mode.pixelColor(x, y).rgba64();
            const QRgb m8 = mode8.pixel(x, y);
            EXPECT_TRUE(m.red() == 257 * qRed(m8) && m.green() == 257 * qGreen(m8) && m.blue() == 257 * qBlue(m8))
                << x << "," << y;
        }
    EXPECT_GT(unrounded, 1000);
}

// Parts of 16 bits a component stitch into the one-run picture, PNG and
// PPM; not into a BMP, and not with parts of 8 bits.
TEST_F(PrintColour, SixteenBitPartsStitchIntoTheOneRunPicture)
{
    const QStringList print = Words({"--smooth", "--samples", "2", "--depth", "16"});
    Render(print, QStringLiteral("whole.png"), QStringLiteral("whole.counts"));
    Render(print, QStringLiteral("whole.ppm"), QStringLiteral("whole.counts"));
    const QStringList parts = Parts(print);
    for (const QString& type : {QStringLiteral("png"), QStringLiteral("ppm")}) {
        const QString stitched = QStringLiteral("stitched.") + type;
        const auto stitch = RunRender(QStringList{QStringLiteral("stitch"), stitched} + parts, dir.path());
        ASSERT_EQ(stitch.status, 0) << stitch.err.constData();
        EXPECT_EQ(Contents(Path(stitched)), Contents(Path(QStringLiteral("whole.") + type))) << type.toStdString();
    }
    const auto bmp = RunRender(QStringList{QStringLiteral("stitch"), QStringLiteral("s.bmp")} + parts, dir.path());
    EXPECT_EQ(bmp.status, ExitBadInput);
    EXPECT_TRUE(bmp.err.contains("the parts hold 16 bits a colour component")) << bmp.err.constData();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("s.bmp"))));

    const auto narrow = RunRender(look + Words({"--smooth", "--samples", "2", "--band", "1/3", "p1.part"}), dir.path());
    ASSERT_EQ(narrow.status, 0) << narrow.err.constData();
    const auto mixed = RunRender(QStringList{QStringLiteral("stitch"), QStringLiteral("m.png")} + parts, dir.path());
    EXPECT_EQ(mixed.status, ExitBadInput);
    EXPECT_TRUE(mixed.err.contains("was drawn with other options")) << mixed.err.constData();
}

struct BadFile {
    const char* name;
    const char* text;
    const char* says;
};

// One line naming the file and its line, status 2, and the picture already
// there left as it was.
TEST_F(PrintColour, BadPaletteNamesFileAndLineAndWritesNothing)
{
    for (const BadFile& bad :
         {BadFile{"short.gpl", "GIMP Palette\nName: s\n1 2 3\n4 5\n", "palette short.gpl, line 4: "},
          BadFile{"bright.map", "0 0 0\n0 0 256 too blue\n", "palette bright.map, line 2: "},
          BadFile{"none.map", "# nothing\n\n", "palette none.map holds no colours"}}) {
        Write(Path(QStringLiteral("v.png")), "old picture");
        Write(Path(QString::fromUtf8(bad.name)), bad.text);
        const auto run = RunRender(Words({"--smooth", "--palette", bad.name, "v.png"}), dir.path());
        EXPECT_EQ(run.status, ExitBadInput) << bad.name;
        EXPECT_TRUE(run.err.startsWith(QByteArray("zorvix-render: ") + bad.says)) << run.err.constData();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        EXPECT_EQ(Contents(Path(QStringLiteral("v.png"))), "old picture");
    }
}

}  // namespace
}  // namespace zorvix
