// SPDX-License-Identifier: GPL-3.0-or-later
// Bands rendered apart and stitched: the one-machine picture byte for byte,
// and every faulty set of parts refused with one line and no file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "cli/render_command.h"
#include "picture/part_file.h"
#include "tests/cli/render_process.h"

namespace zorvix {
namespace {

using testing_support::Entries;
using testing_support::RunRender;

using testing_support::Contents;
using testing_support::Words;

// Band k of n: contiguous from the top, heights within one row of each other.
TEST(BandSplit, ContiguousFromTheTopAndEven)
{
    // 300 rows in 4 bands divide evenly into 75 each, while 301 leave one band of 76. With 7 rows
    // in 7 bands none may be empty, and 1000000 rows in 999999 bands leave a single band of two.
    // In that last case a product of row count and band number nears 10^12, far past 32 bits.
    for (const auto& [height, bands] : {std::pair{300, 4}, std::pair{301, 4}, std::pair{7, 7}, std::pair{1000000, 3},
                                        std::pair{5, 1}, std::pair{1000000, 999999}}) {
        // The least starts at the full height and the most at 0, so the first band sets both.
        std::int32_t next = 0, least = height, most = 0;
        for (std::int32_t k = 0; k < bands; ++k) {
            const BandRange r = BandOf(height, k, bands);
            // A band must begin where the one before it ended, which rules out gaps and overlaps.
            // ASSERT stops at the first wrong band, since a split of 999999 could otherwise print
            // a failure for each.
            ASSERT_EQ(r.firstRow, next) << height << " rows, band " << k << " of " << bands;
            next += r.rows;
            least = std::min(least, r.rows);
            most = std::max(most, r.rows);
        }
        // Together with the check in the loop this shows that the last band ends exactly at the
        // bottom row.
        EXPECT_EQ(next, height);
        EXPECT_LE(most - least, 1) << height << " rows in " << bands;
    }
}

// Gives each test a temporary folder of its own, removed with the fixture, and renders parts into
// it. The members are public because the makers in BadSet are plain lambdas that get the fixture
// by reference.
class Bands : public testing::Test {
public:
    QTemporaryDir dir;
    // The options shared by the bands and the whole picture, which must agree for the bytes to
    // match. The 97 rows do not divide by 5, so the bands differ in height (20 and 19 rows). Some
    // bad sets find "400", "211x97" and "--counts" here by their text, so a change to these words
    // must be made there too.
    const QStringList look = Words({"--kind", "3", "--mode", "12", "--seed", "41", "--nmax", "400", "--z0", "0.1,-0.05",
                                    "--size", "211x97", "--counts", "whole.counts"});

    // The programs run with this folder as their working directory and take bare names; the test
    // process does not, so it needs the full path.
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Renders bands `which` of `bands` as part-K.part; the parts' names.
    QStringList RenderBands(int bands, std::vector<int> which = {}, const QStringList& options = {})
    {
        // An empty list stands for all the bands, 0 to bands - 1.
        if (which.empty())
            for (int k = 0; k < bands; ++k)
                which.push_back(k);
        QStringList names;
        for (int k : which) {
            // The name carries the band count, so band 2 of 3 and band 2 of 4 can lie side by
            // side. The same band rendered twice goes to the same name.
            const QString name = QStringLiteral("part-%1-of-%2.part").arg(k).arg(bands);
            const auto run =
                RunRender((options.isEmpty() ? look : options)
                              + QStringList{QStringLiteral("--band"), QStringLiteral("%1/%2").arg(k).arg(bands), name},
                          dir.path());
            // ASSERT can't be used here, because it returns without a value and this method
            // returns a list. After a failed run the name is still added and the test goes on.
            EXPECT_EQ(run.status, 0) << run.err.constData();
            names << name;
        }
        return names;
    }
};

// In any order, the parts make the picture and the counts one render makes,
// byte for byte, in every type; a band rendered again is the same part.
// The stitch's part of the help, and nothing else.
TEST(StitchHelp, PrintsTheStitchsPartOfTheHelp)
{
    QTemporaryDir dir;
    const auto run = RunRender(Words({"stitch", "--help"}), dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    // startsWith also shows that nothing is printed ahead of the synopsis.
    EXPECT_TRUE(
        run.out.startsWith("SYNOPSIS\n    zorvix-render stitch [--counts FILE] [--compression N] OUTPUT PART..."))
        << run.out.constData();
    for (const char* part : {"ONE PICTURE ON MANY MACHINES", "head -7 shows what a part holds", "EXIT STATUS"})
        EXPECT_TRUE(run.out.contains(part)) << part;
    EXPECT_FALSE(run.out.contains("--nmax")) << "the render's options are not the stitch's";
    EXPECT_EQ(RunRender(Words({"stitch", "-h"}), dir.path()).out, run.out);
}

TEST_F(Bands, StitchedAreOneRendersFilesByteForByte)
{
    QStringList parts = RenderBands(5);
    // Parts in falling order show that the stitch sorts by what the parts say and not by their
    // place on the command line. It also puts band 4 at the front, which the end of this test
    // relies on.
    std::reverse(parts.begin(), parts.end());
    for (const char* type : {"ppm", "png", "bmp"}) {
        const QString stitched = QStringLiteral("stitched.") + QLatin1String(type);
        const QString whole = QStringLiteral("whole.") + QLatin1String(type);
        const auto stitch =
            RunRender(Words({"stitch", "--counts", "stitched.counts"}) + QStringList{stitched} + parts, dir.path());
        ASSERT_EQ(stitch.status, 0) << stitch.err.constData();
        EXPECT_TRUE(stitch.err.isEmpty() && stitch.out.isEmpty());
        // The options in look name whole.counts, so this one run writes both files that the
        // stitched ones are compared with.
        ASSERT_EQ(RunRender(look + QStringList{whole}, dir.path()).status, 0);
        EXPECT_EQ(Contents(Path(stitched)), Contents(Path(whole))) << type;
        EXPECT_EQ(Contents(Path(QStringLiteral("stitched.counts"))), Contents(Path(QStringLiteral("whole.counts"))));
    }
    // The bytes are read before the next line writes to the same file name. The front part is band
    // 4 after the reversal, so the number in the braces must stay 4.
    const QByteArray before = Contents(Path(parts.front()));
    RenderBands(5, {4});
    EXPECT_EQ(Contents(Path(parts.front())), before) << "a band rendered again";
}

// One faulty set of parts: how to make it, the command that gets it and what the error must say.
struct BadSet {
    // Ends up in the name of the test, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    // Makes the set in the folder; returns the parts to stitch.
    std::function<QStringList(Bands&)> make;
    // A piece of the error line as printed, so control bytes appear here in their escaped form.
    const char* says;
    QStringList command = {};  // stitch --counts s.counts s.png unless given
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const BadSet& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one Bands already has.
class StitchRefused : public Bands, public testing::WithParamInterface<BadSet> {};

// Overwrites bytes in place, and the length stays the same as long as they end inside the file. A
// failed ASSERT leaves only this helper, not the test that called it.
void Corrupt(const QString& path, qint64 at, QByteArray bytes)
{
    QFile file(path);
    // ReadWrite keeps the contents, where WriteOnly alone would empty the file on opening.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(at);
    file.write(bytes);
}

// Overwrites the bytes after the first `marker` in the file.
void CorruptAfter(const QString& path, const QByteArray& marker, QByteArray bytes)
{
    const qint64 at = Contents(path).indexOf(marker);
    // indexOf gives -1 when the marker is absent, and the write would then land near the start of
    // the file.
    ASSERT_GE(at, 0) << marker.constData();
    Corrupt(path, at + marker.size(), std::move(bytes));
}

// Renders three bands and cuts band 1 to its first `keep` bytes, leaving its neighbours whole.
// `keep` must be below the part's size, since resize would otherwise lengthen the file.
QStringList Truncated(Bands& b, qint64 keep)
{
    QStringList parts = b.RenderBands(3);
    QFile(b.Path(parts[1])).resize(keep);
    return parts;
}

// Status 2, one line that names the fault (and the part), and no file at all.
TEST_P(StitchRefused, OneLineStatusTwoAndNoFile)
{
    const QStringList parts = GetParam().make(*this);
    // Listed only after the set is made, so the parts are in both listings. Entries includes
    // hidden files, so a temporary file left behind would show as well.
    const QStringList before = Entries(dir.path());
    const QStringList command =
        GetParam().command.isEmpty() ? Words({"stitch", "--counts", "s.counts", "s.png"}) : GetParam().command;
    const auto run = RunRender(command + parts, dir.path());
    EXPECT_EQ(run.status, ExitBadInput);
    EXPECT_TRUE(run.err.startsWith("zorvix-render: stitch: ")) << run.err.constData();
    EXPECT_TRUE(run.err.contains(GetParam().says)) << run.err.constData();
    // One newline in all, and the loop below allows none before the last byte, so together they
    // prove a single line that ends in its newline.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
    for (qsizetype i = 0; i + 1 < run.err.size(); ++i) {
        // A plain char may be signed, and bytes from 0x80 up would then be negative and fail the
        // test. They must pass, because a file name in UTF-8 is printed with them.
        const auto byte = static_cast<unsigned char>(run.err[i]);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "a byte a terminal acts on at " << i << ": " << int{byte};
    }
    EXPECT_EQ(Entries(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, StitchRefused,
    testing::Values(BadSet{"missing_band",
                           [](Bands& b) {
                               return b.RenderBands(4, {0, 1, 3});
                           },
                           "band 2 of 4 is missing"},
                    BadSet{"last_band_missing",
                           [](Bands& b) {
                               // Here the parts given have no gap between them. That a fourth is
                               // missing shows only from the count of 4 in the parts themselves.
                               return b.RenderBands(4, {0, 1, 2});
                           },
                           "band 3 of 4 is missing"},
                    BadSet{"band_twice",
                           [](Bands& b) {
                               QStringList parts = b.RenderBands(3);
                               // A copy under another name, so the repeat has to be found from the
                               // band number inside the file.
                               QFile::copy(b.Path(parts[1]), b.Path(QStringLiteral("copy.part")));
                               return parts << QStringLiteral("copy.part");
                           },
                           "is band 1 again"},
                    BadSet{"band_of_another_count",
                           [](Bands& b) {
                               // The numbers 0, 1, 2 and 3 look complete, but the first two are of
                               // a split into 3 and the others of a split into 4.
                               return b.RenderBands(3, {0, 1}) + b.RenderBands(4, {2, 3});
                           },
                           "is band 2 of 4, "},
                    BadSet{"other_options",
                           [](Bands& b) {
                               QStringList other = b.look;
                               other[other.indexOf(QStringLiteral("400"))] = QStringLiteral("401");
                               return b.RenderBands(2, {0}) + b.RenderBands(2, {1}, other);
                           },
                           "was drawn with other options than"},
                    BadSet{"other_size",
                           [](Bands& b) {
                               QStringList other = b.look;
                               // Only the width changes, so both parts still cover the rows
                               // expected of them. The error must name the size and not the other
                               // options.
                               other[other.indexOf(QStringLiteral("211x97"))] = QStringLiteral("212x97");
                               return b.RenderBands(2, {0}) + b.RenderBands(2, {1}, other);
                           },
                           "is of a picture of another size"},
                    BadSet{"no_counts",
                           [](Bands& b) {
                               QStringList plain = b.look;
                               // The value goes first, found as the word after --counts. With the
                               // option removed first, its place would be lost.
                               plain.removeAt(plain.indexOf(QStringLiteral("--counts")) + 1);
                               plain.removeAll(QStringLiteral("--counts"));
                               return b.RenderBands(2, {}, plain);
                           },
                           "holds no counts"},
                    BadSet{"truncated_in_the_rows", [](Bands& b) { return Truncated(b, 5000); }, "is truncated"},
                    BadSet{"truncated_in_the_header", [](Bands& b) { return Truncated(b, 40); }, "is damaged"},
                    BadSet{"a_byte_changed",
                           [](Bands& b) {
                               QStringList parts = b.RenderBands(3);
                               // Byte 9000 must lie inside the rows and not already be 0x7f, or
                               // the part would not be damaged in the way this case needs.
                               Corrupt(b.Path(parts[2]), 9000, "\x7f");
                               return parts;
                           },
                           "do not match their checksum"},
                    BadSet{"another_version",
                           [](Bands& b) {
                               QStringList parts = b.RenderBands(3);
                               // "program Zorvix " is 15 characters long and its line begins at
                               // byte 14, so the digit is at 14 + 15 = 29. A longer or shorter
                               // line before it moves this offset.
                               Corrupt(b.Path(parts[0]), 29, "3");  // "program Zorvix 4.0" becomes 3.0
                               return parts;
                           },
                           "was made by Zorvix 3.0; this is Zorvix 4.0"},
                    BadSet{"not_a_part",
                           [](Bands& b) {
                               QStringList parts = b.RenderBands(2);
                               // The two parts alone make a full set, so the picture added to them
                               // is the only fault.
                               RunRender(b.look + QStringList{QStringLiteral("picture.ppm")}, b.dir.path());
                               return parts << QStringLiteral("picture.ppm");
                           },
                           "'picture.ppm' is not a part file"},
                    BadSet{"terminal_controls_in_a_header_and_a_name",
                           [](Bands& b) {
                               QStringList parts = b.RenderBands(2);
                               // Three bytes replace the three of "4.0", so the rest of the header
                               // keeps its place. The message shows them as \033, \a and \233,
                               // with 0x9b being 233 in octal.
                               CorruptAfter(b.Path(parts[0]), "program Zorvix ", "\x1b\x07\x9b");  // for "4.0"
                               return parts;
                           },
                           "was made by Zorvix \\033\\a\\233; this is Zorvix 4.0"},
                    BadSet{"vertical_tab_in_a_header_line",
                           [](Bands& b) {
                               QStringList parts = b.RenderBands(2);
                               // Replaces the space between "counts" and "yes". A vertical tab
                               // counts as white space to many parsers, so a header split loosely
                               // at white space would let it through. The newline in the marker
                               // ties the match to the start of a line.
                               CorruptAfter(b.Path(parts[1]), "\ncounts", "\v");
                               return parts;
                           },
                           "its header line 'counts\\vyes' is not what a part holds"},
                    BadSet{"terminal_controls_in_a_file_name",
                           [](Bands& b) {
                               QStringList parts = b.RenderBands(2);
                               // Latin-1 turns the bytes into the characters U+001B, U+009B and
                               // U+00FF, which UTF-8 file names hold as 1b, c2 9b and c3 bf. The
                               // two controls must come out escaped, the second as \302\233, while
                               // the letter U+00FF is printed as it is.
                               const QString hostile = QString::fromLatin1("\x1b[2J\x9b\xff.part");
                               QFile::copy(b.Path(parts[1]), b.Path(hostile));
                               return parts << hostile;
                           },
                           "'\\033[2J\\302\\233\xc3\xbf.part' is band 1 again"},
                    BadSet{"counts_on_standard_output", [](Bands& b) { return b.RenderBands(2); },
                           "--counts must be a file name (got '-')", Words({"stitch", "--counts", "-", "s.png"})},
                    BadSet{"counts_is_the_output_by_another_path", [](Bands& b) { return b.RenderBands(2); },
                           "--counts must name another file than OUTPUT",
                           Words({"stitch", "--counts", "./s.png", "s.png"})},
                    BadSet{"an_option_of_the_render", [](Bands& b) { return b.RenderBands(2); },
                           "Unknown option 'nmax'. See zorvix-render stitch --help.",
                           Words({"stitch", "--nmax", "200", "s.png"})},
                    BadSet{"jpeg", [](Bands& b) { return b.RenderBands(2); }, "OUTPUT must end in .png, .bmp or .ppm",
                           Words({"stitch", "s.jpg"})},
                    BadSet{"no_part", [](Bands&) { return QStringList(); }, "give OUTPUT and at least one PART",
                           Words({"stitch", "s.png"})}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zorvix
