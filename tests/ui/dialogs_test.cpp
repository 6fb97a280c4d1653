// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "print_qstring.h"
#include "ui/about_box.h"
#include "ui/comments_box.h"

namespace zorvix {
namespace {

// The picture the window passes: left half red, right half blue, so a
// stretched copy shows both halves.
QImage MandelbrotPicture()
{
    QImage picture(209, 159, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    // The width halves to 104 in integers, so columns 0 to 103 stay red and 104 to 208 turn blue.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 2; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    return picture;
}

// Names a dialog in the test parameters. A parameter must be copyable and a dialog is not, so each
// test builds its own from this value.
enum class Which { About, Comments };

// The caller owns the dialog even when it has a parent. The parent would delete its children too,
// so the dialog has to go first: declare the owner before the dialog, and the reverse order of
// destruction does the rest.
std::unique_ptr<QDialog> Make(Which which, QWidget* parent = nullptr)
{
    if (which == Which::About)
        return std::make_unique<AboutBox>(MandelbrotPicture(), parent);
    return std::make_unique<CommentsBox>(parent);
}

const char* NameOf(Which which)
{
    return which == Which::About ? "About" : "Comments";
}

// The plain sum of the three channels, 0 for black to 765 for white. It is meant for telling which
// of two pixels is darker, not as a perceived brightness.
int Lightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

// ---- Both dialogs ------------------------------------------------------------------

struct DialogCase {
    Which which;
    const char* caption;
    // Compared with size(), which leaves out the window's frame and caption.
    QSize clientSize;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// DialogCase. Without it a failure would print the bytes of the case.
void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << NameOf(c.which);
}

class HelpDialogs : public testing::TestWithParam<DialogCase> {};

TEST_P(HelpDialogs, HasItsCaptionAndAFixedSizeWithACloseButtonOnly)
{
    const auto dialog = Make(GetParam().which);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(dialog->size(), GetParam().clientSize);
    // Equal minimum and maximum sizes are what stop resizing; size() alone would pass for a dialog
    // that merely starts out this big.
    EXPECT_EQ(dialog->minimumSize(), GetParam().clientSize);
    EXPECT_EQ(dialog->maximumSize(), GetParam().clientSize);
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
}

TEST_P(HelpDialogs, UsesTheDialogFontAndTheButtonFaceColour)
{
    const auto dialog = Make(GetParam().which);
    EXPECT_EQ(dialog->font().pixelSize(), 11);
    // QFontInfo tells which font was really matched, whereas the font itself would repeat the
    // family asked for. The check therefore needs Liberation Sans to be installed.
    EXPECT_EQ(QFontInfo(dialog->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(dialog->autoFillBackground());
    // The two palette roles are compared with each other, not with a fixed colour, so the check
    // holds whatever palette the style brings.
    EXPECT_EQ(dialog->palette().color(QPalette::Window), dialog->palette().color(QPalette::Button));
}

TEST_P(HelpDialogs, OkIsTheDefaultButtonAndAcceptsTheDialog)
{
    const auto dialog = Make(GetParam().which);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    // exec() blocks in an event loop of its own, so the click has to be queued before it. The zero
    // timer fires once that loop runs.
    QTimer::singleShot(0, dialog.get(), [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    // The same dialog is shown a second time. Return goes to the dialog and not to the button, so
    // it is the default button that has to turn the key into acceptance.
    QTimer::singleShot(0, dialog.get(), [&] { QTest::keyClick(dialog.get(), Qt::Key_Return); });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
}

TEST_P(HelpDialogs, IsCentredOnTheScreenNotOnItsOwner)
{
    QWidget owner;
    // A small owner in the corner of the screen: centred on it, the dialog would stand near (100,
    // 50), far from the middle of the screen.
    owner.setGeometry(0, 0, 200, 100);
    owner.show();
    const auto dialog = Make(GetParam().which, &owner);
    dialog->show();
    const QPoint offset = dialog->frameGeometry().center() - dialog->screen()->geometry().center();
    // Whole pixels cannot always centre exactly: a height of 213 in an even screen height is half
    // a pixel off. The Manhattan length adds both directions, so one pixel is allowed in total,
    // not one each way.
    EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << ", " << offset.y();
    dialog->hide();
}

TEST_P(HelpDialogs, DrawsItsPanelWithALoweredOuterAndARaisedInnerBevel)
{
    const auto dialog = Make(GetParam().which);
    auto* panel = dialog->findChild<QFrame*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    const QImage drawn = panel->grab().toImage();
    // A lowered bevel is dark at the left and top and light at the right and bottom; a raised one
    // is the reverse. With the lowered one outside, the outermost pixel is darker than its inner
    // neighbour at the left and top, and lighter at the right and bottom. Comparing neighbours
    // needs no fixed colours.
    const int right = drawn.width() - 1;
    const int bottom = drawn.height() - 1;
    // The edges are sampled halfway along, away from the corners where light and dark lines meet.
    const int middle = drawn.height() / 2;
    EXPECT_LT(Lightness(drawn.pixel(0, middle)), Lightness(drawn.pixel(1, middle))) << "left edge";
    EXPECT_GT(Lightness(drawn.pixel(right, middle)), Lightness(drawn.pixel(right - 1, middle))) << "right edge";
    EXPECT_LT(Lightness(drawn.pixel(right / 2, 0)), Lightness(drawn.pixel(right / 2, 1))) << "top edge";
    EXPECT_GT(Lightness(drawn.pixel(right / 2, bottom)), Lightness(drawn.pixel(right / 2, bottom - 1)))
        << "bottom edge";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, HelpDialogs,
                         testing::Values(DialogCase{Which::About, "About Zorvix", QSize(298, 213)},
                                         DialogCase{Which::Comments, "Comments", QSize(298, 241)}));

// ---- Where each control stands ---------------------------------------------------------

struct PlaceCase {
    Which which;
    const char* name;
    const char* parent;
    // Relative to the parent named above, as QWidget::geometry() gives it for a child.
    QRect geometry;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << NameOf(c.which) << "." << c.name;
}

class Placement : public testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, StandsWhereTheLayoutPutsIt)
{
    const auto dialog = Make(GetParam().which);
    // findChild() searches all levels, so it also finds the controls inside the panel; that is why
    // the parent is checked separately.
    auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(GetParam().name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(GetParam().parent));
    EXPECT_EQ(widget->geometry(), GetParam().geometry);
}

// Both dialogs use the names Panel1 and OKButton, so a name identifies a control only together
// with its dialog. The parent AboutBox1 is the object name of the Comments dialog itself.
INSTANTIATE_TEST_SUITE_P(Controls, Placement,
                         testing::Values(PlaceCase{Which::About, "Panel1", "AboutBox", QRect(8, 8, 281, 161)},
                                         PlaceCase{Which::About, "ProgramIcon", "Panel1", QRect(8, 8, 65, 57)},
                                         PlaceCase{Which::About, "OKButton", "AboutBox", QRect(111, 180, 75, 25)},
                                         PlaceCase{Which::Comments, "Panel1", "AboutBox1", QRect(8, 0, 281, 185)},
                                         PlaceCase{Which::Comments, "RichEdit1", "Panel1", QRect(8, 8, 265, 161)},
                                         PlaceCase{Which::Comments, "OKButton", "AboutBox1", QRect(111, 204, 75, 25)}));

// ---- The About dialog's labels -----------------------------------------------------------

struct LabelCase {
    const char* name;
    const char* text;
    QRect geometry;  // as laid out; a label may grow to show all its text
    int pixelSize;
    bool bold;
};

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class AboutLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(AboutLabel, ShowsItsWholeTextInsideThePanel)
{
    AboutBox dialog(MandelbrotPicture());
    const LabelCase& c = GetParam();
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(c.name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), dialog.panel);
    EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(label->font().pixelSize(), c.pixelSize);
    EXPECT_EQ(label->font().bold(), c.bold);
    // The position must match exactly but the size is only a lower limit: Version, laid out 53
    // wide, may be wider if the font needs it.
    EXPECT_EQ(label->pos(), c.geometry.topLeft());
    EXPECT_GE(label->width(), c.geometry.width());
    EXPECT_GE(label->height(), c.geometry.height());
    // Measured in the label's own font, so the check follows the font really in use: the text has
    // to fit on one line.
    const QFontMetrics metrics(label->font());
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
    EXPECT_LE(metrics.height(), label->height());
    // A child widget is clipped to its parent, so a label that grew beyond the panel would lose
    // part of its text although it is wide enough itself.
    EXPECT_TRUE(dialog.panel->contentsRect().contains(label->geometry()));
}

INSTANTIATE_TEST_SUITE_P(Labels, AboutLabel,
                         testing::Values(LabelCase{"ProductName", "Zorvix", QRect(168, 16, 72, 16), 13, true},
                                         LabelCase{"Version", "Version 4.0", QRect(160, 56, 53, 13), 11, false},
                                         LabelCase{"Label1", "© 2026 The Zorvix developers", QRect(91, 96, 150, 13), 11,
                                                   false}));

TEST(AboutBox, StretchesThePictureOverTheProgramIcon)
{
    AboutBox dialog(MandelbrotPicture());
    // The label keeps the picture at its full size; the stretching happens when it is painted,
    // which is why the drawn label is examined below.
    EXPECT_EQ(dialog.programIcon->pixmap().size(), QSize(209, 159));
    const QImage drawn = dialog.programIcon->grab().toImage();
    ASSERT_EQ(drawn.size(), QSize(65, 57));
    // Column 2 of 65 comes from about column 6 of 209, in the red half, and column 62 from about
    // column 199, in the blue one.
    EXPECT_EQ(drawn.pixel(2, 28), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(62, 28), qRgb(0, 0, 255));
    // A copy that kept the picture's proportions would be about 49 rows high at 65 columns and
    // would not reach row 55.
    EXPECT_EQ(drawn.pixel(62, 55), qRgb(0, 0, 255));
}

// ---- The Comments dialog's text --------------------------------------------------------------

const QString kComment = QStringLiteral("\n"
                                        "  Программа рассчитана на работу \n"
                                        "  с подробными инструкциями,\n"
                                        "  содержащимися в нашей книге\n"
                                        "  (см. Приложение. Описание файлов\n"
                                        "  на компакт-диске, 1).");

TEST(CommentsBox, HoldsTheSixLinesWithTheirBlanks)
{
    CommentsBox dialog;
    EXPECT_EQ(dialog.commentText->toPlainText(), kComment);
    // The text starts with a line break, so an empty first block comes before the five written
    // lines.
    EXPECT_EQ(dialog.commentText->document()->blockCount(), 6);
    EXPECT_EQ(dialog.commentText->font().pixelSize(), 13);
    EXPECT_EQ(QFontInfo(dialog.commentText->font()).family(), QStringLiteral("Liberation Sans"));
}

TEST(CommentsBox, CanBeSelectedButNotEdited)
{
    CommentsBox dialog;
    QTextEdit* text = dialog.commentText;
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    dialog.show();
    text->setFocus();
    // The keys are sent straight to the text widget, so unchanged text means that it refused them,
    // not that they went elsewhere.
    QTest::keyClicks(text, QStringLiteral("typed"));
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->toPlainText(), kComment);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    // The selection is read as a fragment because selectedText() would hold paragraph separators
    // where the expected text has line breaks.
    EXPECT_EQ(text->textCursor().selection().toPlainText(), kComment);
    dialog.hide();
}

TEST(CommentsBox, WritesInNavy)
{
    CommentsBox dialog;
    EXPECT_EQ(dialog.commentText->palette().color(QPalette::Text), QColor(0x00, 0x00, 0x80));
    const QImage drawn = dialog.commentText->viewport()->grab().toImage();
    // Starts at white, so the first pixel with any ink replaces it. Smoothed glyph edges are
    // blends, and the darkest pixel is the one with the least background in it.
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (Lightness(drawn.pixel(x, y)) < Lightness(darkest))
                darkest = drawn.pixel(x, y);
    // Ink blended with the white background keeps red equal to green and blue well above both.
    EXPECT_LE(qRed(darkest), 64);
    // Red at 64 means about three quarters ink: navy over white then gives about (64, 64, 160), a
    // blue lead of 96. Black ink would pass the first two checks but has no blue lead.
    EXPECT_NEAR(qRed(darkest), qGreen(darkest), 8);
    EXPECT_GE(qBlue(darkest) - qRed(darkest), 64);
}

// ---- A dialog made for one showing ----------------------------------------------------------

TEST(ShowFreshDialog, OwnsTheDialogOnlyWhileItIsShown)
{
    QWidget owner;
    QPointer<QDialog> shown;
    QWidget* parent = nullptr;
    QSize iconPicture;
    // The dialog does not exist yet, so the timer hangs on the application and looks the dialog up
    // once its modal loop runs.
    QTimer::singleShot(0, qApp, [&] {
        auto* about = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        if (!about)
            return;
        shown = about;
        // Copied while the dialog is alive, since nothing of it may be read after the call
        // returns.
        parent = about->parentWidget();
        iconPicture = about->programIcon->pixmap().size();
        QTest::mouseClick(about->okButton, Qt::LeftButton);
    });
    ShowFreshDialog<AboutBox>(&owner, MandelbrotPicture());
    // The parent was set inside the callback, so this also shows that the dialog was really found,
    // which the null pointer below could not tell by itself.
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(iconPicture, QSize(209, 159));
    // The owner is still alive here, so the dialog was destroyed by the call and not along with
    // its parent.
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());
}

// A dialog whose showing fails.
class TFailingDialog : public QDialog {
public:
    // Hands the test a guarded pointer to the dialog, which is otherwise out of its reach; the
    // pointer becomes null when the dialog is destroyed.
    explicit TFailingDialog(QPointer<QDialog>* made, QWidget* parent) : QDialog(parent) { *made = this; }
    int exec() override { throw std::runtime_error("the dialog could not be shown"); }
};

TEST(ShowFreshDialog, DestroysTheDialogWhenShowingItFails)
{
    QWidget owner;
    QPointer<QDialog> made;
    // The exception has to reach the caller, and the dialog has to be gone by then instead of
    // waiting as a child for the owner's end.
    EXPECT_THROW(ShowFreshDialog<TFailingDialog>(&owner, &made), std::runtime_error);
    EXPECT_TRUE(made.isNull());
    EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());
}

TEST(ShowFreshDialog, DeletesNothingTwiceWhenTheOwnerGoesFirst)
{
    // On the heap, because it is deleted while the dialog is being shown. That deletes the dialog
    // as its child and ends the modal loop, so the call must notice that the dialog is gone before
    // cleaning up.
    auto* owner = new QWidget;
    QPointer<QDialog> shown;
    QTimer::singleShot(0, qApp, [&] {
        shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        delete owner;
    });
    ShowFreshDialog<CommentsBox>(owner);
    EXPECT_TRUE(shown.isNull());
}

}  // namespace
}  // namespace zorvix
