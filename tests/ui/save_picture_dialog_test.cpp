// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "hostile_pictures.h"
#include "opened_entries.h"
#include "print_qstring.h"
#include "ui/picture_file.h"
#include "ui/save_picture_dialog.h"
#include "watchdog.h"

namespace zorvix {
namespace {

using namespace std::chrono_literals;
using testing_support::OpenedEntries;
using testing_support::Watchdog;

// Checks the picture preview and the save dialog against real files in temporary folders. Preview
// tests write a file and call PreviewOf on it directly, while dialog tests find the child widgets
// by object name and act on them. Where the modal loop is needed, the user's actions are queued
// with WhileShown first and AskForName is called afterwards, since that call returns only once the
// dialog has an answer. Steps that could block in a system call run under a Watchdog, and
// OpenedEntries tells which names in a folder were opened. The order of the strings here is the
// order of the type box, so tests use an index into this list as the type's number.
const QStringList kTypes{QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)"), QStringLiteral("Bitmaps (*.bmp)"),
                         QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
                         QStringLiteral("Metafiles (*.wmf)")};

// The fill colour is the one ShowsASmallPictureAtItsOwnSize expects to read back, so the two have
// to change together.
QImage Picture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 128));
    return picture;
}

// Replaces whatever the file held. Empty bytes succeed and leave an empty file, since writing 0
// bytes equals a size of 0. The file is closed when the function returns, so the caller can hand
// the path on at once.
bool WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A bitmap of width x height written as `name` into dir.
QString BitmapFile(const QTemporaryDir& dir, const char* name, int width, int height)
{
    // The name does not influence the content: the bytes are a bitmap even for "p.ico". An empty
    // result stands for a failed write, which is why callers check isEmpty() before using the
    // path.
    const QString path = dir.filePath(QString::fromUtf8(name));
    return WriteRaw(path, EncodeBmp24(Picture(width, height))) ? path : QString();
}

// The object names used by these helpers belong to the widgets of Qt's own file dialog. They can
// be found because the dialog sets DontUseNativeDialog; findChild returns null when nothing has
// the name.
QComboBox* TypeBox(SavePictureDialog& d)
{
    return d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}
QLineEdit* NameBox(SavePictureDialog& d)
{
    return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The user presses the dialog's Save button.
void Confirm(SavePictureDialog& d)
{
    // The button is found by its role, so its label may change or be translated. click() has no
    // effect on a disabled button, in which case the dialog would stay open.
    const auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            button->click();
}

// Reads the patterns from the model behind the file list and not from the type box, so a test sees
// what the list is really filtered by, even where the box shows another type.
QStringList ShownPatterns(SavePictureDialog& d)
{
    return d.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"))->nameFilters();
}

// Runs body inside the dialog's modal loop, as the user would act there.
void WhileShown(SavePictureDialog& dialog, std::function<void()> body)
{
    // The timer fires only once an event loop runs, so this has to be called before AskForName.
    // The bodies capture locals by reference, which holds because AskForName is still running in
    // the same function when they are called. A body must end by closing the dialog, or AskForName
    // would not return.
    QTimer::singleShot(0, &dialog, std::move(body));
}

// ---- The preview of a file --------------------------------------------------

TEST(PreviewOf, ShowsASmallPictureAtItsOwnSize)
{
    QTemporaryDir dir;
    const QString path = BitmapFile(dir, "small.bmp", 40, 30);
    ASSERT_FALSE(path.isEmpty());
    const QPixmap preview = PreviewOf(path, QSize(160, 120));
    ASSERT_FALSE(preview.isNull());
    // The box has the same proportions, so a preview that was enlarged to fit would be exactly 160
    // x 120, four times the picture's size.
    EXPECT_EQ(preview.size(), QSize(40, 30));
    EXPECT_EQ(preview.toImage().pixel(20, 15), qRgb(0, 0, 128));
}

TEST(PreviewOf, ScalesTheGalleryDownIntoTheBox)
{
    QTemporaryDir dir;
    const QString path = BitmapFile(dir, "gallery.bmp", 405, 555);
    ASSERT_FALSE(path.isEmpty());
    const QPixmap preview = PreviewOf(path, QSize(160, 120));
    ASSERT_FALSE(preview.isNull());
    // The height is the tighter limit: 120 / 555 is about 0.216 and 160 / 405 about 0.395. The
    // width should then be 120 * 405 / 555 = 87.6, and the tolerance of 1.0 accepts 87 or 88,
    // whichever way it is rounded.
    EXPECT_EQ(preview.height(), 120);
    EXPECT_LE(preview.width(), 160);
    EXPECT_NEAR(preview.width(), 120.0 * 405 / 555, 1.0);
}

// Each name promises another format or none at all, while the bytes are a bitmap every time.
// Choosing the decoder by extension would fail here.
class BitmapUnderAnyName : public testing::TestWithParam<const char*> {};

TEST_P(BitmapUnderAnyName, IsPreviewedFromItsContent)
{
    QTemporaryDir dir;
    const QString path = BitmapFile(dir, GetParam(), 20, 10);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(PreviewOf(path, QSize(160, 120)).isNull()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Names, BitmapUnderAnyName, testing::Values("p.emf", "p.ico", "p.wmf", "p"));

struct BrokenCase {
    const char* name;
    // Called with a path in a fresh temporary folder, where nothing exists yet.
    std::function<bool(const QString& path)> make;  // creates the file; false when it cannot
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenCase. Without it a failing row would be reported as the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoPreview : public testing::TestWithParam<BrokenCase> {};

TEST_P(NoPreview, GivesANullPixmap)
{
    QTemporaryDir dir;
    // Each row gets the same promising extension, so a refusal has to come from the kind of file
    // or its content.
    const QString path = dir.filePath(QStringLiteral("file.bmp"));
    ASSERT_TRUE(GetParam().make(path)) << GetParam().name;
    // Created after the file, so the 30 seconds cover the preview and not the making of the file.
    // It is stopped when the test body ends.
    const Watchdog watchdog(30s, std::string("previewing ") + GetParam().name);
    EXPECT_TRUE(PreviewOf(path, QSize(160, 120)).isNull()) << GetParam().name;
}

// Makes the file at the path hold exactly these bytes.
std::function<bool(const QString&)> Holding(QByteArray bytes)
{
    // Empty bytes mean the picture could not be made: the row would test nothing.
    return [bytes = std::move(bytes)](const QString& path) { return !bytes.isEmpty() && WriteRaw(path, bytes); };
}

// Only the pointer is captured, so the target must outlive the test rows, as a string literal
// does. symlink does not check that the target exists.
std::function<bool(const QString&)> LinkTo(const char* target)
{
    return [target](const QString& path) { return symlink(target, QFile::encodeName(path).constData()) == 0; };
}

// The pipe has to have its own name, because the path itself becomes the link. It lies in the same
// temporary folder and is removed together with it.
std::function<bool(const QString&)> LinkToPipeBeside()
{
    return [](const QString& path) {
        const QByteArray pipe = QFile::encodeName(path + QStringLiteral(".pipe"));
        // Mode 0600 lets the owner read the pipe, so a refusal is not merely a missing permission.
        return mkfifo(pipe.constData(), 0600) == 0
               && symlink(pipe.constData(), QFile::encodeName(path).constData()) == 0;
    };
}

// The first row creates nothing and reports success, which leaves the path absent. The cuts follow
// the formats: a bitmap's file header is 14 bytes, so 30 bytes end inside the header after it, and
// with 1216 bytes to a 24-bit row of 405 pixels, 5000 bytes hold about four of the 555 rows. A PNG
// has 8 bytes of signature and a 25-byte header chunk, so 33 bytes stop right behind them. In an
// icon the 6-byte header and 12 bytes of the first entry precede the picture's offset, hence
// position 18.
INSTANTIATE_TEST_SUITE_P(
    Files, NoPreview,
    testing::Values(
        BrokenCase{"no such file", [](const QString&) { return true; }},
        BrokenCase{"an empty file", [](const QString& p) { return WriteRaw(p, {}); }},
        BrokenCase{"text that is no picture",
                   [](const QString& p) { return WriteRaw(p, QByteArray("no picture here, only words\n")); }},
        BrokenCase{"a bitmap cut off inside its header",
                   [](const QString& p) { return WriteRaw(p, EncodeBmp24(Picture(405, 555)).left(30)); }},
        BrokenCase{"a bitmap cut off inside its pixels",
                   [](const QString& p) { return WriteRaw(p, EncodeBmp24(Picture(405, 555)).left(5000)); }},
        BrokenCase{"a header claiming 100000 x 100000",
                   [](const QString& p) { return WriteRaw(p, hostile::BmpClaiming(100000, 100000)); }},
        BrokenCase{"a header claiming more than 64 MiB of pixels",
                   [](const QString& p) { return WriteRaw(p, hostile::BmpClaiming(8000, 8000)); }},
        BrokenCase{"a directory", [](const QString& p) { return QDir().mkdir(p); }},
        // Opening a pipe for reading would wait for a writer that never comes.
        BrokenCase{"a named pipe",
                   [](const QString& p) { return mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        BrokenCase{"a link to a named pipe", LinkToPipeBeside()},
        BrokenCase{"a link to a device that never ends", LinkTo("/dev/zero")},
        // The worst of what the preview fuzz tool turned up, and the largest claims.
        BrokenCase{"a bitmap claiming 65535 x 65535", Holding(hostile::BmpClaiming(65535, 65535))},
        BrokenCase{"a bitmap claiming 2^31-1 x 2^31-1, whose row count once overflowed",
                   Holding(hostile::BmpClaiming(0x7FFFFFFF, 0x7FFFFFFF))},
        BrokenCase{"a bitmap claiming -2^31 rows", Holding(hostile::BmpClaiming(65535, -0x7FFFFFFF - 1))},
        BrokenCase{"a run-length bitmap claiming one column more than a preview decodes",
                   Holding(hostile::RleBmpClaiming(2049, 2048))},
        BrokenCase{"a PNG claiming 65535 x 65535", Holding(hostile::PngClaiming(65535, 65535))},
        BrokenCase{"a PNG claiming 2^31-1 x 2^31-1", Holding(hostile::PngClaiming(0x7FFFFFFF, 0x7FFFFFFF))},
        BrokenCase{"a PNG cut off inside its pixels", Holding(hostile::Written("PNG", 64, 48).chopped(60))},
        BrokenCase{"a PNG cut off after its header", Holding(hostile::Written("PNG", 64, 48).left(33))},
        BrokenCase{"a GIF claiming 65535 x 65535", Holding(hostile::GifClaiming(65535, 65535))},
        BrokenCase{"a GIF cut off inside its first picture", Holding(hostile::AnimatedGif().left(40))},
        BrokenCase{"an icon holding a PNG claiming 65535 x 65535", Holding(hostile::IcoWithPngClaiming(65535, 65535))},
        BrokenCase{"an icon cut off inside its bitmap", Holding(hostile::Written("ICO", 16, 16).left(300))},
        BrokenCase{"an icon whose picture starts past the end of the file",
                   Holding(hostile::Written("ICO", 16, 16).replace(18, 4, QByteArray("\xF0\xFF\xFF\x7F", 4)))},
        // A small progressive JPEG can keep its decoder busy for minutes.
        BrokenCase{"a JPEG, which the preview does not decode", Holding(hostile::Written("JPEG", 40, 30))}));

TEST(PreviewOf, TakesAnIconsSizeFromItsDirectoryNotFromItsBitmap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("claims.ico"));
    // An icon's bitmap header counts the colour rows and the mask rows together, so a claimed
    // height of 65535 is written as 2 * 65535. The expected 16 x 16 can therefore not come from
    // that header, and a null preview would fail too, as its size is 0 x 0.
    ASSERT_TRUE(WriteRaw(path, hostile::IcoClaiming(65535, 2 * 65535)));
    EXPECT_EQ(PreviewOf(path, QSize(160, 120)).size(), QSize(16, 16));
}

// ---- The dialog's settings ------------------------------------------------------

TEST(SavePictureDialog, IsANonNativeSaveDialogThatNeverAsksOrAddsAnExtension)
{
    SavePictureDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("saveDialog"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    // TypeBox, NameBox and the other lookups rely on this option, because a native dialog has none
    // of these widgets.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    // With a default suffix set, Qt would append it to a name typed without one.
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
}

TEST(SavePictureDialog, OffersTheFiveTypesWithTheirExactDescriptions)
{
    SavePictureDialog dialog;
    EXPECT_EQ(dialog.nameFilters(), kTypes);
    QComboBox* types = TypeBox(dialog);
    ASSERT_NE(types, nullptr);
    // The box is read separately because Qt can show shortened filter texts while nameFilters()
    // still returns the full ones.
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    EXPECT_EQ(shown, kTypes);
    EXPECT_EQ(dialog.selectedNameFilter(), kTypes[0]);
}

TEST(SavePictureDialog, ListsTheFilesOfTheChosenType)
{
    SavePictureDialog dialog;
    const QList<QStringList> expected{
        {QStringLiteral("*.bmp"), QStringLiteral("*.ico"), QStringLiteral("*.emf"), QStringLiteral("*.wmf")},
        {QStringLiteral("*.bmp")},
        {QStringLiteral("*.ico")},
        {QStringLiteral("*.emf")},
        {QStringLiteral("*.wmf")}};
    EXPECT_EQ(ShownPatterns(dialog), expected[0]);
    // Starts at 1 because type 0 was checked before any key was pressed. Each key press moves on
    // from the type before it, so the index is asserted first: one missed step would make all
    // later comparisons meaningless.
    for (int type = 1; type < 5; ++type) {
        QTest::keyClick(TypeBox(dialog), Qt::Key_Down);  // the user steps to the next type
        ASSERT_EQ(TypeBox(dialog)->currentIndex(), type);
        EXPECT_EQ(ShownPatterns(dialog), expected[type]) << kTypes[type].toStdString();
    }
}

TEST(SavePictureDialog, KeepsTheTypedNameWhenTheTypeChanges)
{
    SavePictureDialog dialog;
    NameBox(dialog)->setText(QStringLiteral("picture.emf"));
    // In a save dialog Qt itself replaces the suffix of the typed name when the filter changes,
    // which would make this picture.bmp. The step back up is checked as well, since the first
    // pattern of the "All" type is also *.bmp.
    QTest::keyClick(TypeBox(dialog), Qt::Key_Down);
    EXPECT_EQ(NameBox(dialog)->text(), QStringLiteral("picture.emf"));
    QTest::keyClick(TypeBox(dialog), Qt::Key_Up);
    EXPECT_EQ(NameBox(dialog)->text(), QStringLiteral("picture.emf"));
}

TEST(SavePictureDialog, ShowsThePreviewBesideTheFileList)
{
    SavePictureDialog dialog;
    QLabel* preview = dialog.Preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_GE(dialog.layout()->indexOf(preview), 0);
    // The positions compared below are only settled once the dialog is shown and its layout has
    // been applied.
    dialog.show();
    const auto* list = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    ASSERT_NE(list, nullptr);
    // Both areas are mapped to the dialog's coordinates, since each widget's own position is
    // relative to its parent. The splitter holds Qt's sidebar as well as the file list.
    const QRect listArea(list->mapTo(&dialog, QPoint(0, 0)), list->size());
    const QRect previewArea(preview->mapTo(&dialog, QPoint(0, 0)), preview->size());
    // QRect::right() is the last column inside, so a list at 10 with width 300 ends at 309. The
    // two checks after this one make the areas overlap in height, which rules out a preview placed
    // below or above the list.
    EXPECT_GE(previewArea.left(), listArea.right());
    EXPECT_LT(previewArea.top(), listArea.bottom());
    EXPECT_GE(previewArea.bottom(), listArea.top());
    dialog.hide();
}

TEST(SavePictureDialog, PreviewsTheFileTheUserIsOn)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.bmp"));
    const QString broken = dir.filePath(QStringLiteral("broken.bmp"));
    ASSERT_TRUE(WriteRaw(good, EncodeBmp24(Picture(405, 555))));
    ASSERT_TRUE(WriteRaw(broken, QByteArray("BM but nothing more")));
    SavePictureDialog dialog;
    // Emitting the signal takes the place of moving through the list, so this test needs neither a
    // shown dialog nor a loaded folder.
    emit dialog.currentChanged(good);
    const QPixmap shown = dialog.Preview()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), PreviewBox.width());
    EXPECT_LE(shown.height(), PreviewBox.height());
    // The good picture comes first on purpose: the check that follows then proves that its pixmap
    // is taken away and does not linger beside the text.
    emit dialog.currentChanged(broken);
    EXPECT_TRUE(dialog.Preview()->pixmap().isNull());
    EXPECT_EQ(dialog.Preview()->text(), QStringLiteral("No preview"));
}

// ---- Browsing awkward folders ------------------------------------------------------

QFileSystemModel* Files(SavePictureDialog& d)
{
    return d.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
}

// Shows the dialog on the folder and waits until its listing is complete; by
// then the dialog has asked for the icon and type of every entry.
bool ShowListing(SavePictureDialog& dialog, const QString& folder)
{
    // The spy has to exist before the folder is set, or a folder that loads quickly could be
    // missed.
    QSignalSpy loaded(Files(dialog), &QFileSystemModel::directoryLoaded);
    dialog.setViewMode(QFileDialog::List);
    dialog.setDirectory(folder);
    dialog.show();
    return QTest::qWaitFor([&] {
        // The model may also report other folders, such as the one the dialog started in, so the
        // signals are searched for this folder. Cleaning both paths makes "/proc/" and "/proc"
        // equal. If it never arrives, qWaitFor gives up and the result is false.
        return std::any_of(loaded.cbegin(), loaded.cend(), [&](const QList<QVariant>& signal) {
            return QDir::cleanPath(signal.value(0).toString()) == QDir::cleanPath(folder);
        });
    });
}

// The user clicks the entry in the file list, which asks for its preview.
void ClickEntry(SavePictureDialog& dialog, const QString& path)
{
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    // The index is invalid for a path the model does not know. A failed assertion leaves only this
    // helper, and the calling test goes on.
    const QModelIndex entry = Files(dialog)->index(path);
    ASSERT_TRUE(entry.isValid()) << path.toStdString();
    // The view lays out its items some time after the model has loaded them, so the entry may not
    // have a rectangle yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(entry).isValid(); })) << path.toStdString();
    // visualRect is in the viewport's coordinates, so the click has to go to the viewport and not
    // to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
}

TEST(SavePictureDialog, BrowsesAFolderWithPipesOpeningOnlyThePictureTheUserIsOn)
{
    QTemporaryDir dir;
    // The pipes come with and without an extension, so neither the name nor the lack of one can
    // decide how they are treated.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.bmp"))).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    // No extension: only its content could tell what it is.
    ASSERT_TRUE(WriteRaw(dir.filePath(QStringLiteral("notes")), QByteArray("words, not a picture\n")));
    ASSERT_FALSE(BitmapFile(dir, "good.bmp", 40, 30).isEmpty());
    // The relative target is resolved from the folder of the link, so this reaches the pipe made
    // above.
    ASSERT_EQ(symlink("pipe.bmp", QFile::encodeName(dir.filePath(QStringLiteral("link.bmp"))).constData()), 0);
    // Watching starts only after the files are written, because creating good.bmp and notes opens
    // them too.
    OpenedEntries opened(dir.path());
    ASSERT_TRUE(opened.Watching());
    const Watchdog watchdog(60s, "listing and previewing a folder that holds named pipes");
    SavePictureDialog dialog;
    ASSERT_TRUE(ShowListing(dialog, dir.path()));
    // Qt lists no pipe, nor a link to one, among the files; should it ever, its
    // preview is asked for like this.
    for (const char* name : {"pipe.bmp", "link.bmp", "pipe"}) {
        emit dialog.currentChanged(dir.filePath(QString::fromLatin1(name)));
        EXPECT_EQ(dialog.Preview()->text(), QStringLiteral("No preview")) << name;
    }
    ClickEntry(dialog, dir.filePath(QStringLiteral("good.bmp")));
    EXPECT_EQ(dialog.Preview()->pixmap().size(), QSize(40, 30));
    // Compares the whole list, so guessing the type of notes from its content would show up here
    // as a second name.
    EXPECT_EQ(opened.Names(), QStringList{QStringLiteral("good.bmp")})
        << "the listing opens nothing; the preview opens only the picture";
    dialog.hide();
}

TEST(SavePictureDialog, BrowsesProcWithoutReadingItsFiles)
{
    OpenedEntries opened(QStringLiteral("/proc"));
    if (!opened.Watching())
        GTEST_SKIP() << "this system does not report opened files under /proc";
    const Watchdog watchdog(60s, "listing /proc, whose kmsg waits for the next kernel message when read");
    SavePictureDialog dialog;
    ASSERT_TRUE(ShowListing(dialog, QStringLiteral("/proc")));
    // No text is checked after this one. Whether kmsg was opened is found out from the recorded
    // names below.
    emit dialog.currentChanged(QStringLiteral("/proc/kmsg"));
    emit dialog.currentChanged(QStringLiteral("/proc/kcore"));  // claims the size of the whole address space
    EXPECT_EQ(dialog.Preview()->text(), QStringLiteral("No preview"));
    // Other programs open /proc files all the time; these few only a kernel debugger would.
    const QStringList sensitive{QStringLiteral("kmsg"), QStringLiteral("kcore"), QStringLiteral("kallsyms"),
                                QStringLiteral("sysrq-trigger")};
    // The list is filtered by name instead of being compared as a whole, because the watch does
    // not tell which program opened an entry.
    for (const QString& name : opened.Names())
        EXPECT_FALSE(sensitive.contains(name)) << name.toStdString() << " was opened";
    QTemporaryDir elsewhere;
    dialog.setDirectory(elsewhere.path());  // the next dialog of this run should not start in /proc
    dialog.hide();
}

// Sysfs gives its files a size of a page and makes up their content on reading;
// debugfs and /proc have files of the same kind whose reads never end.
TEST(PreviewOf, NeverOpensAFileTheKernelMakesUpAsItIsRead)
{
    const QString state = QStringLiteral("/sys/power/state");
    OpenedEntries opened(QStringLiteral("/sys/power"));
    // The file must look ordinary, regular and with a size above zero, so that neither its type
    // nor its size gives away where its content comes from.
    if (!QFileInfo(state).isFile() || QFileInfo(state).size() == 0 || !opened.Watching())
        GTEST_SKIP() << "no /sys/power/state to watch on this system";
    EXPECT_TRUE(PreviewOf(state).isNull());
    // This is the check that matters: a null preview could also come from reading the file and
    // finding no picture in it.
    EXPECT_FALSE(opened.Names().contains(QStringLiteral("state")));
}

TEST(SavePictureDialog, KeepsShowingTheChosenTypeAfterEnteringAFolderByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("inner/deeper")));
    // One byte is enough, as these files are there to be listed and are never previewed.
    ASSERT_TRUE(WriteRaw(dir.filePath(QStringLiteral("inner/a.bmp")), QByteArray("a")));
    ASSERT_TRUE(WriteRaw(dir.filePath(QStringLiteral("inner/b.ico")), QByteArray("b")));
    SavePictureDialog dialog;
    dialog.setDirectory(dir.path());
    QStringList folders, types, filters;
    QList<QStringList> patterns;
    WhileShown(dialog, [&] {
        QTest::keyClick(TypeBox(dialog), Qt::Key_Down);  // Bitmaps
        // A name in the folder shown, a whole path, and "..", which Qt takes apart.
        for (const QString& typed :
             {QStringLiteral("inner"), dir.filePath(QStringLiteral("inner/deeper/")), QStringLiteral("..")}) {
            NameBox(dialog)->setFocus();
            NameBox(dialog)->setText(typed);
            QTest::keyClick(NameBox(dialog), Qt::Key_Return);
            // Lets events that the folder change has queued run before the state is noted.
            QApplication::processEvents();
            folders << dialog.directory().path();
            types << TypeBox(dialog)->currentText();
            filters << dialog.selectedNameFilter();
            patterns << ShownPatterns(dialog);
        }
        // Ends the modal loop, so that AskForName below returns false.
        dialog.reject();
    });
    QString unused;
    EXPECT_FALSE(dialog.AskForName(&unused));
    const QString inner = dir.filePath(QStringLiteral("inner"));
    // "inner" leads from the temporary folder into inner, the whole path into inner/deeper, and
    // ".." from there back to inner.
    EXPECT_EQ(folders, (QStringList{inner, dir.filePath(QStringLiteral("inner/deeper")), inner}));
    EXPECT_EQ(types, QStringList(3, kTypes[1]));
    EXPECT_EQ(filters, QStringList(3, kTypes[1]));
    EXPECT_EQ(patterns, QList<QStringList>(3, QStringList{QStringLiteral("*.bmp")}));
}

// ---- Asking for a name ---------------------------------------------------------

struct Use {
    QString shownName;  // what the dialog showed on opening
    QString shownType;
    QStringList shownPatterns;
    // The result of AskForName; chosen is of interest only when this is true.
    bool confirmed = false;
    QString chosen;
};

// The user notes what the dialog shows, types a name, steps typeSteps types
// down and confirms or cancels.
Use UseOnce(SavePictureDialog& dialog, const QString& name, int typeSteps, bool confirm)
{
    Use use;
    WhileShown(dialog, [&] {
        // The three shown values are read before anything is typed, so they tell how the dialog
        // opened and not what this use did to it.
        use.shownName = NameBox(dialog)->text();
        use.shownType = TypeBox(dialog)->currentText();
        use.shownPatterns = ShownPatterns(dialog);
        // The name is typed before the type is stepped, so each step also has the chance to alter
        // it.
        NameBox(dialog)->setText(name);
        for (int i = 0; i < typeSteps; ++i)
            QTest::keyClick(TypeBox(dialog), Qt::Key_Down);
        confirm ? Confirm(dialog) : dialog.reject();
    });
    // The queued body runs inside this call and fills the shown fields, so use is complete only
    // after it.
    use.confirmed = dialog.AskForName(&use.chosen);
    return use;
}

TEST(SavePictureDialog, ReopensWithTheLastConfirmedNameAndType)
{
    QTemporaryDir dir;
    SavePictureDialog dialog;
    dialog.setDirectory(dir.path());

    // Two steps down from "All" lead to kTypes[2], the icons.
    const Use first = UseOnce(dialog, QStringLiteral("first"), 2, true);
    EXPECT_EQ(first.shownName, QString());
    EXPECT_EQ(first.shownType, kTypes[0]);
    ASSERT_TRUE(first.confirmed);
    EXPECT_EQ(first.chosen, dir.filePath(QStringLiteral("first")));  // no extension added

    // Moves on to kTypes[4] and types another name before cancelling. The third use must still
    // open with "first" and the icons, which shows that a cancelled use leaves no trace.
    const Use cancelled = UseOnce(dialog, QStringLiteral("other.wmf"), 2, false);
    // The name alone is shown, although the confirmed value was a whole path.
    EXPECT_EQ(cancelled.shownName, QStringLiteral("first"));
    EXPECT_EQ(cancelled.shownType, kTypes[2]);
    EXPECT_EQ(cancelled.shownPatterns, QStringList{QStringLiteral("*.ico")});
    EXPECT_FALSE(cancelled.confirmed);

    // No steps are taken, so a bitmap name is confirmed while the icon type is chosen: the name is
    // returned as typed even where the two disagree.
    const Use third = UseOnce(dialog, QStringLiteral("third.bmp"), 0, true);
    EXPECT_EQ(third.shownName, QStringLiteral("first"));
    EXPECT_EQ(third.shownType, kTypes[2]);
    EXPECT_EQ(third.shownPatterns, QStringList{QStringLiteral("*.ico")});
    ASSERT_TRUE(third.confirmed);
    EXPECT_EQ(third.chosen, dir.filePath(QStringLiteral("third.bmp")));
}

TEST(SavePictureDialog, ConfirmsAnExistingFileWithoutAsking)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("exists.bmp"));
    ASSERT_TRUE(WriteRaw(existing, QByteArray("old")));
    SavePictureDialog dialog;
    dialog.setDirectory(dir.path());
    // Set only from the inner timer, when a message box is found to be open.
    bool asked = false;
    WhileShown(dialog, [&] {
        NameBox(dialog)->setText(QStringLiteral("exists.bmp"));
        // Should a question appear, answer it and leave, so the test cannot hang.
        QTimer::singleShot(0, &dialog, [&] {
            // Without a question the active modal widget is not a message box, so the cast gives
            // null and nothing happens.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->done(QMessageBox::No);
                dialog.reject();
            }
        });
        // Comes after the inner timer is set, because a question would run its own event loop
        // inside this click and only a timer already waiting could answer it.
        Confirm(dialog);
    });
    QString chosen;
    EXPECT_TRUE(dialog.AskForName(&chosen));
    EXPECT_FALSE(asked);
    EXPECT_EQ(chosen, existing);
}

TEST(SavePictureDialog, LetsATestAnswerInsteadOfTheUser)
{
    QTemporaryDir dir;
    SavePictureDialog dialog;
    const QString name = dir.filePath(QStringLiteral("answered.emf"));
    // The answerer gives the result directly, so no WhileShown is needed. It captures by
    // reference, so name has to live until AskForName has returned.
    dialog.SetAnswerer([&](SavePictureDialog&) { return std::optional<QString>(name); });
    QString chosen;
    ASSERT_TRUE(dialog.AskForName(&chosen));
    EXPECT_EQ(chosen, name);

    QString shownName;
    dialog.SetAnswerer([&](SavePictureDialog& d) {
        shownName = NameBox(d)->text();
        // An empty optional means that the user cancelled.
        return std::optional<QString>();
    });
    QString untouched = QStringLiteral("untouched");
    EXPECT_FALSE(dialog.AskForName(&untouched));
    EXPECT_EQ(untouched, QStringLiteral("untouched"));
    // The box shows only the file name of the last answer, while ConfirmedName still holds the
    // whole path after the cancel.
    EXPECT_EQ(shownName, QStringLiteral("answered.emf"));
    EXPECT_EQ(dialog.ConfirmedName(), name);
}

}  // namespace
}  // namespace zorvix
