#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <functional>
#include <sys/stat.h>

#include "ui/picture_file.h"
#include "ui/save_picture_dialog.h"

// Shows texts readably in failure messages.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zorvix {
namespace {

const QStringList kTypes{
    QStringLiteral("All (*.bmp;*.ico;*.emf;*.wmf)"), QStringLiteral("Bitmaps (*.bmp)"),
    QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
    QStringLiteral("Metafiles (*.wmf)")};

QImage Picture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 128));
    return picture;
}

bool WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A bitmap of width x height written as `name` into dir.
QString BitmapFile(const QTemporaryDir& dir, const char* name, int width, int height)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    return WriteRaw(path, EncodeBmp24(Picture(width, height))) ? path : QString();
}

QComboBox* TypeBox(TSavePictureDialog& d) { return d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); }
QLineEdit* NameBox(TSavePictureDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// The user presses the dialog's Save button.
void Confirm(TSavePictureDialog& d)
{
    const auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            button->click();
}

QStringList ShownPatterns(TSavePictureDialog& d)
{
    return d.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"))->nameFilters();
}

// Runs body inside the dialog's modal loop, as the user would act there.
void WhileShown(TSavePictureDialog& dialog, std::function<void()> body)
{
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
    EXPECT_EQ(preview.height(), 120);
    EXPECT_LE(preview.width(), 160);
    EXPECT_NEAR(preview.width(), 120.0 * 405 / 555, 1.0);
}

class BitmapUnderAnyName : public testing::TestWithParam<const char*> {};

TEST_P(BitmapUnderAnyName, IsPreviewedFromItsContent)
{
    QTemporaryDir dir;
    const QString path = BitmapFile(dir, GetParam(), 20, 10);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(PreviewOf(path, QSize(160, 120)).isNull()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Names, BitmapUnderAnyName, testing::Values("p.emf", "p.ico", "p.wmf", "p"));

// A bitmap header claiming the given size, followed by a little pixel data.
QByteArray ClaimedBitmap(qint32 width, qint32 height)
{
    QByteArray bytes = EncodeBmp24(Picture(4, 4));
    auto* at = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian(width, at + 18);
    qToLittleEndian(height, at + 22);
    return bytes;
}

struct BrokenCase {
    const char* name;
    std::function<bool(const QString& path)> make;  // creates the file; false when it cannot
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class NoPreview : public testing::TestWithParam<BrokenCase> {};

TEST_P(NoPreview, GivesANullPixmap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.bmp"));
    ASSERT_TRUE(GetParam().make(path)) << GetParam().name;
    EXPECT_TRUE(PreviewOf(path, QSize(160, 120)).isNull()) << GetParam().name;
}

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
                   [](const QString& p) { return WriteRaw(p, ClaimedBitmap(100000, 100000)); }},
        BrokenCase{"a header claiming more than 64 MiB of pixels",
                   [](const QString& p) { return WriteRaw(p, ClaimedBitmap(8000, 8000)); }},
        BrokenCase{"a directory", [](const QString& p) { return QDir().mkdir(p); }},
        // Opening a pipe for reading would wait for a writer that never comes.
        BrokenCase{"a named pipe", [](const QString& p) { return mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }}));

// ---- The dialog's settings ------------------------------------------------------

TEST(SavePictureDialog, IsANonNativeSaveDialogThatNeverAsksOrAddsAnExtension)
{
    TSavePictureDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("SavePictureDialog1"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
}

TEST(SavePictureDialog, OffersTheFiveTypesWithTheirExactDescriptions)
{
    TSavePictureDialog dialog;
    EXPECT_EQ(dialog.nameFilters(), kTypes);
    QComboBox* types = TypeBox(dialog);
    ASSERT_NE(types, nullptr);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    EXPECT_EQ(shown, kTypes);
    EXPECT_EQ(dialog.selectedNameFilter(), kTypes[0]);
}

TEST(SavePictureDialog, ListsTheFilesOfTheChosenType)
{
    TSavePictureDialog dialog;
    const QList<QStringList> expected{
        {QStringLiteral("*.bmp"), QStringLiteral("*.ico"), QStringLiteral("*.emf"), QStringLiteral("*.wmf")},
        {QStringLiteral("*.bmp")}, {QStringLiteral("*.ico")}, {QStringLiteral("*.emf")}, {QStringLiteral("*.wmf")}};
    EXPECT_EQ(ShownPatterns(dialog), expected[0]);
    for (int type = 1; type < 5; ++type) {
        QTest::keyClick(TypeBox(dialog), Qt::Key_Down);  // the user steps to the next type
        ASSERT_EQ(TypeBox(dialog)->currentIndex(), type);
        EXPECT_EQ(ShownPatterns(dialog), expected[type]) << kTypes[type].toStdString();
    }
}

TEST(SavePictureDialog, KeepsTheTypedNameWhenTheTypeChanges)
{
    TSavePictureDialog dialog;
    NameBox(dialog)->setText(QStringLiteral("picture.emf"));
    QTest::keyClick(TypeBox(dialog), Qt::Key_Down);
    EXPECT_EQ(NameBox(dialog)->text(), QStringLiteral("picture.emf"));
    QTest::keyClick(TypeBox(dialog), Qt::Key_Up);
    EXPECT_EQ(NameBox(dialog)->text(), QStringLiteral("picture.emf"));
}

TEST(SavePictureDialog, ShowsThePreviewBesideTheFileList)
{
    TSavePictureDialog dialog;
    QLabel* preview = dialog.Preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_GE(dialog.layout()->indexOf(preview), 0);
    dialog.show();
    const auto* list = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    ASSERT_NE(list, nullptr);
    const QRect listArea(list->mapTo(&dialog, QPoint(0, 0)), list->size());
    const QRect previewArea(preview->mapTo(&dialog, QPoint(0, 0)), preview->size());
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
    TSavePictureDialog dialog;
    emit dialog.currentChanged(good);
    const QPixmap shown = dialog.Preview()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), PreviewBox.width());
    EXPECT_LE(shown.height(), PreviewBox.height());
    emit dialog.currentChanged(broken);
    EXPECT_TRUE(dialog.Preview()->pixmap().isNull());
    EXPECT_EQ(dialog.Preview()->text(), QStringLiteral("No preview"));
}

// ---- Asking for a name ---------------------------------------------------------

struct Use {
    QString shownName;  // what the dialog showed on opening
    QString shownType;
    QStringList shownPatterns;
    bool confirmed = false;
    QString chosen;
};

// The user notes what the dialog shows, types a name, steps typeSteps types
// down and confirms or cancels.
Use UseOnce(TSavePictureDialog& dialog, const QString& name, int typeSteps, bool confirm)
{
    Use use;
    WhileShown(dialog, [&] {
        use.shownName = NameBox(dialog)->text();
        use.shownType = TypeBox(dialog)->currentText();
        use.shownPatterns = ShownPatterns(dialog);
        NameBox(dialog)->setText(name);
        for (int i = 0; i < typeSteps; ++i)
            QTest::keyClick(TypeBox(dialog), Qt::Key_Down);
        confirm ? Confirm(dialog) : dialog.reject();
    });
    use.confirmed = dialog.AskForName(&use.chosen);
    return use;
}

TEST(SavePictureDialog, ReopensWithTheLastConfirmedNameAndType)
{
    QTemporaryDir dir;
    TSavePictureDialog dialog;
    dialog.setDirectory(dir.path());

    const Use first = UseOnce(dialog, QStringLiteral("first"), 2, true);
    EXPECT_EQ(first.shownName, QString());
    EXPECT_EQ(first.shownType, kTypes[0]);
    ASSERT_TRUE(first.confirmed);
    EXPECT_EQ(first.chosen, dir.filePath(QStringLiteral("first")));  // no extension added

    const Use cancelled = UseOnce(dialog, QStringLiteral("other.wmf"), 2, false);
    EXPECT_EQ(cancelled.shownName, QStringLiteral("first"));
    EXPECT_EQ(cancelled.shownType, kTypes[2]);
    EXPECT_EQ(cancelled.shownPatterns, QStringList{QStringLiteral("*.ico")});
    EXPECT_FALSE(cancelled.confirmed);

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
    TSavePictureDialog dialog;
    dialog.setDirectory(dir.path());
    bool asked = false;
    WhileShown(dialog, [&] {
        NameBox(dialog)->setText(QStringLiteral("exists.bmp"));
        // Should a question appear, answer it and leave, so the test cannot hang.
        QTimer::singleShot(0, &dialog, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->done(QMessageBox::No);
                dialog.reject();
            }
        });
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
    TSavePictureDialog dialog;
    const QString name = dir.filePath(QStringLiteral("answered.emf"));
    dialog.SetAnswerer([&](TSavePictureDialog&) { return std::optional<QString>(name); });
    QString chosen;
    ASSERT_TRUE(dialog.AskForName(&chosen));
    EXPECT_EQ(chosen, name);

    QString shownName;
    dialog.SetAnswerer([&](TSavePictureDialog& d) {
        shownName = NameBox(d)->text();
        return std::optional<QString>();
    });
    QString untouched = QStringLiteral("untouched");
    EXPECT_FALSE(dialog.AskForName(&untouched));
    EXPECT_EQ(untouched, QStringLiteral("untouched"));
    EXPECT_EQ(shownName, QStringLiteral("answered.emf"));
    EXPECT_EQ(dialog.ConfirmedName(), name);
}

}  // namespace
}  // namespace zorvix
