// SPDX-License-Identifier: GPL-3.0-or-later
// File > Save As to names that cannot be written: each shows the standard error
// box and leaves what stood there as it was; awkward but valid names save.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "file_trouble.h"
#include "main_window_fixture.h"
#include "print_qstring.h"
#include "ui/picture_file.h"
#include "ui/save_picture_dialog.h"

namespace zorvix {
namespace {

using testing_support::FileSizeLimit;
using testing_support::Immutable;
using testing_support::ProtectedCase;

// Drives the window's Save As action from start to end and judges it by the message boxes shown
// and the files left on disk. Every test goes through SaveAsShowing, where an empty list means
// that the save raised no complaint. The failure tests first save a good gallery, then provoke the
// error and compare bytes from before and after. The number below is 54 header bytes plus 555 rows
// of 1216.
constexpr qint64 kGalleryFileBytes = 674934;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // Gives an empty array for a file that cannot be opened, so unreadable targets compare equal
    // before and after.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList CopiesBeside(const QString& target)
{
    const QFileInfo info(target);
    // Matches only names that go on with a dot after the full target name, so the target itself is
    // not counted.
    return QDir(info.path())
        .entryList({info.fileName() + QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

class SaveAs : public testing_support::Window {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        // This override replaces the base set-up, so it has to call it, and does so before Start.
        Window::SetUp();
        Start();
    }

    // Saves the gallery under `name` through File > Save As and returns the
    // texts of the message boxes that came up, each answered with OK.
    QStringList SaveAsShowing(const QString& name)
    {
        // The name is captured by value, so the answerer does not depend on the argument once this
        // call has returned.
        form->saveDialog->SetAnswerer([name](SavePictureDialog&) { return std::optional<QString>(name); });
        QStringList shown;
        QTimer poll;
        // The trigger below does not return while a box is open, so the boxes are answered from
        // within their own event loop. The timer repeats, which lets it record several boxes one
        // after another.
        QObject::connect(&poll, &QTimer::timeout, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        poll.start(5);
        form->saveAsAction->trigger();
        return shown;
    }
};

// Uses WithParamInterface because SaveAs already brings in the GoogleTest base class;
// TestWithParam would add a second one.
class SaveAsProtected : public SaveAs, public testing::WithParamInterface<ProtectedCase> {};

TEST_P(SaveAsProtected, ShowsTheErrorBoxAndLeavesEverythingAsItWas)
{
    // Saved before prepare touches the directory, to show later that a failed save leaves other
    // files alone too.
    const QString good = dir.filePath(QStringLiteral("good.bmp"));
    ASSERT_EQ(SaveAsShowing(good), QStringList());
    const QByteArray goodBytes = ReadAll(good);
    std::unique_ptr<Immutable> guard;
    QString skip;
    const QString name = GetParam().prepare(dir.path(), guard, &skip);
    ASSERT_FALSE(name.isEmpty()) << GetParam().name;
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const QByteArray before = ReadAll(name);
    EXPECT_EQ(SaveAsShowing(name), QStringList{CannotCreateFileText(name)});
    // The check above compares the box with this same function, so the wording itself is pinned
    // here.
    EXPECT_EQ(CannotCreateFileText(name), QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(name));
    EXPECT_EQ(form->fileName, name) << "the failing name is kept for the next Save";
    EXPECT_EQ(ReadAll(name), before);
    EXPECT_TRUE(ReadAll(good) == goodBytes);
    EXPECT_TRUE(CopiesBeside(name).isEmpty()) << CopiesBeside(name).join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveAsProtected, testing::ValuesIn(testing_support::ProtectedTargets()));

TEST_F(SaveAs, ADiskThatFillsPartWayShowsTheErrorBoxAndKeepsTheOldFile)
{
    const QString name = dir.filePath(QStringLiteral("gallery.bmp"));
    form->frameSelector->setValue(2);  // a frame in the gallery, so that a partly replaced file would show
    ASSERT_EQ(SaveAsShowing(name), QStringList());
    const QByteArray before = ReadAll(name);
    ASSERT_EQ(before.size(), kGalleryFileBytes);
    // Changes the gallery between the two saves, so the comparison below can tell the old file
    // from a new one.
    form->cutAction->trigger();
    QStringList shown;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        shown = SaveAsShowing(name);
    }
    EXPECT_EQ(shown, QStringList{CannotCreateFileText(name)});
    EXPECT_TRUE(ReadAll(name) == before);
    EXPECT_TRUE(CopiesBeside(name).isEmpty());
}

class SaveAsName : public SaveAs, public testing::WithParamInterface<const char*> {};

TEST_P(SaveAsName, WritesTheWholeGallery)
{
    const QString name = dir.filePath(QString::fromUtf8(GetParam()));
    EXPECT_EQ(SaveAsShowing(name), QStringList());
    EXPECT_EQ(QFileInfo(name).size(), kGalleryFileBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromUtf8(GetParam())});
}

// The last name holds a character beyond U+FFFF, which QString stores as two code units.
INSTANTIATE_TEST_SUITE_P(NonAscii, SaveAsName,
                         testing::Values("Galerie d\u2019\u00e9t\u00e9.bmp", "\u753b\u5eca \u21161.emf",
                                         "\u0413\u0430\u043b\u0435\u0440\u0435\u044f \U0001F300.ico"));

}  // namespace
}  // namespace zorvix
