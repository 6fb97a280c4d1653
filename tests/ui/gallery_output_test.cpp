// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

#include "main_window_fixture.h"
#include "ui/about_box.h"
#include "ui/comments_box.h"
#include "ui/save_picture_dialog.h"
#include "window_render/gallery_render.h"

namespace zorvix {
namespace {

using testing_support::Window;

class Gallery : public Window {
protected:
    // Returned by value, so a test can keep a picture and compare it with the gallery after later
    // changes.
    QImage Picture() const { return form->gallery->Surface(); }
    void StepTo(int value) { form->frameSelector->setValue(value); }

    // Frame pixel (X0 + k, Y0 - l) shows view pixel (2k, 300 - 2l).
    void ExpectFrameShowsView(int frameIndex, const QImage& view)
    {
        const FrameGeometry g = FrameAt(frameIndex);
        // The 200 x 150 samples cover view columns 0 to 398 and rows 298 down to 0. l starts at 1
        // because l = 0 would ask for row 300, one past the last row of the view.
        for (int k = 0; k < 200; ++k)
            for (int l = 1; l <= 150; ++l)
                ASSERT_EQ(Picture().pixel(g.X0 + k, g.Y0 - l), view.pixel(2 * k, 300 - 2 * l)) << k << "," << l;
    }
};

TEST_F(Gallery, AFrameShowsTheViewAtHalfResolution)
{
    Start();
    StepTo(2);
    ExpectFrameShowsView(0, form->view->Surface());
    // Changes the mode between the two steps, so frame 1 is checked against a newly rendered view.
    // The action is looked up by object name, so that name must stay as it is.
    form->findChild<QAction*>(QStringLiteral("mode2Action"))->trigger();  // a random mode
    StepTo(3);
    ExpectFrameShowsView(1, form->view->Surface());
}

TEST_F(Gallery, TheSelectorStopsAfterTheLastFrame)
{
    EXPECT_FALSE(form->frameSelector->isEnabled());
    Start();
    ASSERT_TRUE(form->frameSelector->isEnabled());
    // Values 2 to 7 draw frames 0 to 5, and reaching 7 is what disables the selector.
    for (int value = 2; value <= 7; ++value)
        StepTo(value);
    EXPECT_FALSE(form->frameSelector->isEnabled());
    EXPECT_EQ(form->State().FrameIndex, 5);
    EXPECT_NE(Picture().pixel(300, 450), qRgb(255, 255, 255)) << "the last frame is drawn";
    Start();
    EXPECT_FALSE(form->frameSelector->isEnabled()) << "Start leaves a selector at 7 disabled";

    QTest::mouseClick(form->clearButton, Qt::LeftButton);
    EXPECT_TRUE(form->frameSelector->isEnabled());
    EXPECT_EQ(form->frameSelector->value(), 1);
    EXPECT_EQ(form->State().FrameIndex, -1) << "the change to 1 renders at the empty position";
    EXPECT_EQ(Picture(), NewGalleryPicture()) << "the gallery is white again";
}

TEST_F(Gallery, TheSelectorCannotBeTypedInto)
{
    Start();
    form->frameSelector->setFocus();
    // The 5 lies within the selector's range, so if typing were accepted the value would become 5
    // instead of staying at 1.
    QTest::keyClicks(form->frameSelector, QStringLiteral("5"));
    EXPECT_EQ(form->frameSelector->value(), 1);
    // Shows that only typing is blocked, and not the keyboard as a whole.
    QTest::keyClick(form->frameSelector, Qt::Key_Up);
    EXPECT_EQ(form->frameSelector->value(), 2) << "the arrows still step it";
    EXPECT_EQ(form->State().FrameIndex, 0);
}

TEST_F(Gallery, ClearAtTheFirstValueRendersNothing)
{
    Start();
    // Goes up and back, so that Clear is pressed after a frame was drawn but with the selector
    // already at 1.
    StepTo(2);
    StepTo(1);
    form->State().FrameIndex = 42;  // a marker: any gallery render would overwrite it
    QTest::mouseClick(form->clearButton, Qt::LeftButton);
    // QSpinBox signals a value only when it changes, so setting 1 again starts no render. A render
    // at value 1 would have left -1 here.
    EXPECT_EQ(form->State().FrameIndex, 42);
    EXPECT_EQ(Picture(), NewGalleryPicture());
}

TEST_F(Gallery, CopyAndCutPlaceTheGalleryOnTheClipboard)
{
    Start();
    StepTo(2);
    const QImage gallery = Picture();
    form->copyAction->trigger();
    // The clipboard may hand the image back in another format, and QImage comparison takes the
    // format into account, so it is converted first.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), gallery);
    EXPECT_EQ(Picture(), gallery) << "Copy changes nothing";

    form->cutAction->trigger();
    // Cut has to copy before it clears; in the reverse order the clipboard would hold the white
    // gallery.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), gallery);
    EXPECT_EQ(Picture(), NewGalleryPicture());
    EXPECT_EQ(form->frameSelector->value(), 1);
    EXPECT_TRUE(form->frameSelector->isEnabled());
}

// Adds a temporary folder for each test and a scripted save dialog. asked counts how often a name
// was requested, and an empty answer stands for Cancel.
class Output : public Gallery {
protected:
    QTemporaryDir dir;
    int asked = 0;
    std::optional<QString> answer;

    void SetUp() override
    {
        Gallery::SetUp();
        // The callback reads answer when the dialog is asked, so a test can change it between
        // saves without installing a new one.
        form->saveDialog->SetAnswerer([this](SavePictureDialog&) {
            ++asked;
            return answer;
        });
        Start();
        StepTo(2);
        // Keyboard shortcuts such as Ctrl+S reach their action only in an active window. If
        // activation fails, the fatal failure in SetUp keeps the test body from running.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Gives an empty array when the file cannot be opened, so a missing file fails the size
    // checks.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Output, SaveAsksForANameOnceAndThenReplacesTheFile)
{
    answer.reset();
    form->saveAction->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form->fileName.isEmpty()) << "Cancel writes nothing";

    answer = Path("gallery.emf");
    form->saveAction->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form->fileName, Path("gallery.emf"));
    const QByteArray first = Read(Path("gallery.emf"));
    // A 405 x 555 picture at 24 bits has rows of 1215 bytes, padded to 1216. 1216 * 555 = 674880,
    // plus 54 bytes of headers makes 674934.
    ASSERT_EQ(first.size(), 674934);
    EXPECT_TRUE(first.startsWith("BM")) << "every extension gets bitmap content";

    // Turns the gallery white, so that the next save must change the file's bytes. Cut must leave
    // the file name alone, or Ctrl+S would ask again.
    form->cutAction->trigger();
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, 2) << "a named gallery is saved without asking";
    EXPECT_NE(Read(Path("gallery.emf")), first) << "the file now holds the white gallery";

    answer.reset();
    // Save As asks even though a name is set, which is why the count goes up here.
    form->saveAsAction->trigger();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(form->fileName, Path("gallery.emf")) << "a cancelled Save As keeps the name";
}

TEST_F(Output, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    answer = Path("good.bmp");
    form->saveAsAction->trigger();
    const QByteArray good = Read(Path("good.bmp"));
    ASSERT_EQ(good.size(), 674934);

    // A directory where the file should go cannot be replaced by a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    answer = Path("taken");
    AnswerNextMessageBox(QMessageBox::Ok);
    QString shown;
    // Runs inside the message box's own event loop, while trigger() is still waiting. If no box is
    // open the cast gives null and shown stays empty, which the comparison below reports.
    QTimer::singleShot(0, form.get(), [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            shown = box->text();
    });
    form->saveAsAction->trigger();
    EXPECT_EQ(shown, QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(Path("taken")));
    EXPECT_EQ(form->fileName, Path("taken")) << "the failing name is kept";
    EXPECT_EQ(Read(Path("good.bmp")), good);
    EXPECT_TRUE(QFileInfo(Path("taken")).isDir());
    // The filter passes over the folder named taken, so a partly written file from the failed save
    // would be the extra entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("good.bmp")}) << "no leftovers";
}

TEST_F(Window, HelpDialogsWorkBeforeStartAndAreFreshEachTime)
{
    // About comes up twice with Comments in between, so it has to open again after its first box
    // was destroyed.
    for (QAction* item : {form->aboutAction, form->commentsAction, form->aboutAction}) {
        QString title;
        // Posted before trigger(), which does not return until the dialog is closed. The ASSERT
        // inside leaves only the lambda.
        QTimer::singleShot(0, form.get(), [&title] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            dialog->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        });
        item->trigger();
        QApplication::processEvents();
        EXPECT_EQ(title, item == form->commentsAction ? QStringLiteral("Comments") : QStringLiteral("About Zorvix"));
        EXPECT_TRUE(form->findChildren<AboutBox*>().isEmpty()) << "destroyed when it closes";
        EXPECT_TRUE(form->findChildren<CommentsBox*>().isEmpty());
    }
    // Opening the dialogs must not start the program's rendering as a side effect.
    EXPECT_EQ(form->State().Started, 0);
}

}  // namespace
}  // namespace zorvix
