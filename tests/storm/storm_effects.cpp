// SPDX-License-Identifier: GPL-3.0-or-later
// What each move is to do, checked when nothing else ran while it did.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "colouring/colour_modes.h"
#include "engine/escape.h"
#include "engine/fast_escape.h"
#include "engine/formula_table.h"
#include "tests/storm/storm_driver.h"
#include "tests/storm/storm_moves.h"
#include "tests/ui/engine_view.h"
#include "ui/picture_file.h"
#include "window_render/deep_view.h"
#include "window_render/gallery_render.h"
#include "window_render/surface.h"

namespace zorvix::storm {
namespace {

// Compares the window after a move with what that move should have done to it. Snapshot records
// state, counters and control positions before the move, and CheckEffects then sends the move to
// the check for its kind, which works out the expected result from the snapshot and compares. The
// snapshot has to be taken before the move runs, because the old view, slider position and gallery
// cannot be recovered afterwards. Some top-level renders are also compared pixel by pixel with the
// plain kernel. CheckAfter is separate: it tests what must hold whatever the move was.
constexpr qint64 PictureFileBytes = 674934;
constexpr std::int32_t ViewCheckNmax = 316;  // views are checked by the plain kernel up to this limit

// The factor a Scaling caption names: "NO", a whole number or a fraction.
Extended FactorOf(const QString& caption)
{
    if (caption == QStringLiteral("NO"))
        return 1;
    const QStringList parts = caption.split(QLatin1Char('/'));
    const Extended numerator = parts.at(0).toInt();
    // The division is done in Extended: "3/4" gives 0.75 and "4/3" a value above 1, where integers
    // would give 0 and 1. A caption without a slash, such as "10", is its own factor.
    return parts.size() == 2 ? numerator / static_cast<Extended>(parts.at(1).toInt()) : numerator;
}

// Shrinking stops at a half-width of 1e-20, enlarging at 1.5.
Extended ScaledHalfWidth(Extended dP, const QString& caption)
{
    const Extended factor = FactorOf(caption);
    if (factor == 1)
        return dP;
    // The limit is tested on the old half-width, not on the result, so one step may pass it: 1.0
    // with "10" becomes 10, while 1.5 with "2" stays 1.5.
    const bool applies = factor < 1 ? dP > 1e-20L : dP < 1.5L;
    return applies ? dP * factor : dP;
}

QString CheckedScalingCaption(const MainWindow& form)
{
    for (QRadioButton* button : form.findChildren<QRadioButton*>())
        if (button->isChecked())
            return button->text();
    // No checked button counts as "NO", which FactorOf turns into 1 and CheckedScaling into None,
    // so the width is kept.
    return QStringLiteral("NO");
}

Scaling CheckedScaling(const MainWindow& form)
{
    const QString caption = CheckedScalingCaption(form);
    const std::pair<const char*, Scaling> choices[] = {{"1/10", Scaling::OneTenth}, {"1/5", Scaling::OneFifth},
                                                       {"1/2", Scaling::Half},      {"3/4", Scaling::ThreeQuarters},
                                                       {"10", Scaling::Ten},        {"5", Scaling::Five},
                                                       {"2", Scaling::Two},         {"4/3", Scaling::FourThirds}};
    // The texts must match the button captions exactly. "NO" is not in the table and reaches None
    // below, as would a caption missing from it.
    for (const auto& [text, choice] : choices)
        if (caption == QLatin1String(text))
            return choice;
    return Scaling::None;
}

bool IsRender(Act act)
{
    // Expose is left out: it is expected to start no render of its own, and what it queues may run
    // inside a later move.
    return act == Act::Start || act == Act::ZoomPress || act == Act::PickerPress || act == Act::FractalItem
           || act == Act::ColourItem || act == Act::Dive;
}

}  // namespace

Storm::Before Storm::Snapshot(const Action& action) const
{
    Before b;
    b.state = m_window.State();
    b.renders = Renders();
    b.fileName = m_window.fileName;
    b.frame = m_window.frameSelector->value();
    b.frameEnabled = m_window.frameSelector->isEnabled();
    // Buttons and boxes are numbered from 1 in an action, while the arrays start at 0; at() throws
    // on a number out of range.
    if (action.act == Act::ScalingButton)
        b.checked = ScalingButtons().at(static_cast<std::size_t>(action.a - 1))->isChecked();
    if (action.act == Act::ColourBox)
        b.checked = ColourBoxes().at(static_cast<std::size_t>(action.a - 1))->isChecked();
    // Moves that touch no slider record the Nmax slider here; the value is read back only for
    // slider moves.
    const QSlider& slider = action.act == Act::SpreadSlider ? *m_window.spreadSlider : *m_window.nmaxSlider;
    b.slider = slider.value();
    // b == 1 marks a key press rather than a drag. The target depends on where the slider stands
    // now, and SliderKey may replace the drawn key, so both are worked out before the key is sent.
    if ((action.act == Act::SpreadSlider || action.act == Act::NmaxSlider) && action.b == 1)
        b.sliderAfterKey = SliderAfterKey(slider, SliderKey(action));
    // Cut empties the gallery, so the picture the clipboard should hold has to be copied
    // beforehand.
    if (action.act == Act::Copy || action.act == Act::Cut)
        b.gallery = m_window.gallery->Surface().copy();
    b.dialogs = m_dialogs.Tally();
    b.answers = m_answers;
    b.depth = m_window.RenderDepth();
    b.closing = m_closing;
    b.deep = m_window.Deep();
    return b;
}

// A press or expose deep in nested renders may be held back, to take effect later.
void Storm::CheckEffects(const Action& action, const Before& before)
{
    // For these moves at the nesting limit nothing is asserted, since neither a render now nor its
    // absence would be wrong.
    if (WaitsAtTheBound(action) && before.depth >= MainWindow::MaxRenderNesting)
        return;
    switch (action.act) {
    case Act::Start:
    case Act::ZoomPress:
    case Act::PickerPress: CheckPressEffects(action, before); break;
    case Act::FractalItem:
    case Act::ColourItem: CheckMenuEffects(action, before); break;
    case Act::Copy:
    case Act::Cut:
    case Act::Clear: CheckGalleryEffects(action, before); break;
    case Act::Save:
    case Act::SaveAsConfirmed:
    case Act::SaveAsCancelled:
    case Act::SaveAsUnwritable: CheckFileEffects(action, before); break;
    case Act::CloseAnsweredNo:
    case Act::CloseAnsweredYes:
    case Act::About:
    case Act::Comments: CheckDialogEffects(action, before); break;
    case Act::Expose: ExpectRendersStarted(before, 0); break;
    case Act::Dive: CheckDiveEffects(action, before); break;
    default: CheckControlEffects(action, before); break;
    }
    // The pixel comparison needs a finished top-level render, as a nested one leaves an outer
    // render still to draw. The random draw comes last, so it is used up only when the other
    // conditions hold, and about one such render in four is compared.
    const bool rendered = Renders() > before.renders;
    if (IsRender(action.act) && rendered && before.depth == 0 && m_window.State().Nmax <= ViewCheckNmax
        && m_sampling() % 4 == 0)
        CheckViewMatchesEngine();
}

// A render queued by an earlier expose of the view may run inside any move
// that runs events.
void Storm::ExpectRendersStarted(const Before& before, std::uint64_t want)
{
    const std::uint64_t got = Renders() - before.renders;
    // Only one surplus render is forgiven, and only once an expose may have queued a paint: a
    // taken press then passes with 1 or 2 renders, but still fails with 0.
    Expect(got == want || (m_paintMayBePending && got == want + 1),
           "started " + std::to_string(got) + " renders, expected " + std::to_string(want));
}

void Storm::CheckPressEffects(const Action& action, const Before& before)
{
    const ExplorationState& s = m_window.State();
    const ExplorationState& was = before.state;
    bool taken = true;
    // The expected values start as the old ones, so a refused press, or a Start, must leave z0 and
    // the view unchanged.
    Extended xo = was.Xo, yo = was.Yo, pxc = was.Pxc, pyc = was.Pyc, dP = was.dP;
    if (action.act == Act::ZoomPress) {
        // Column 0 and row 0 are refused, so the accepted pixels are 1 to 399 across and 1 to 299
        // down. A zoom also needs a finished render, which a picker press does not.
        taken = was.Started && was.RenderDone == 1 && action.a > 0 && action.a < 400 && action.b > 0 && action.b < 300;
        if (taken && before.deep && before.deep->Shows(was)) {  // exact: as the window's own model has it
            // The zoom is replayed on copies, which leaves the snapshot as it was for the messages
            // and later comparisons.
            DeepView deep = *before.deep;
            ExplorationState moved = was;
            ZoomDeep(deep, moved, action.a, action.b, CheckedScaling(m_window));
            pxc = moved.Pxc;
            pyc = moved.Pyc;
            dP = moved.dP;
        } else if (taken) {
            // The column is counted from Xmin, but the row from the bottom edge: b = 300 would
            // land on Ymin, and b = 150 lies 150 steps before it. The results are compared with
            // SameBits, so rearranging this arithmetic could fail the check through rounding
            // alone.
            pxc = static_cast<Extended>(action.a) * was.StepX + was.Xmin;
            pyc = static_cast<Extended>(action.b - 300) * was.StepY + was.Ymin;
            dP = ScaledHalfWidth(was.dP, CheckedScalingCaption(m_window));
        }
    } else if (action.act == Act::PickerPress) {
        const int dx = action.a - DefaultPickerCenterX, dy = action.b - DefaultPickerCenterY;
        // 2500 is 50 squared and the test is strict: offset (30, 40) gives 900 + 1600 = 2500 and
        // is refused, while (49, 0) is taken.
        taken = was.Started && dx * dx + dy * dy < 2500;
        if (taken) {
            // Each pixel is worth 0.02, and screen rows grow downwards, hence the minus sign: a
            // press at offset (25, -10) sets z0 to 0.5 + 0.2i.
            xo = static_cast<Extended>(dx) * 0.02L;
            yo = static_cast<Extended>(-dy) * 0.02L;
        }
    }
    ExpectRendersStarted(before, taken ? 1 : 0);
    Expect(SameBits(s.Xo, xo) && SameBits(s.Yo, yo),
           "z0 is " + Digits(s.Xo) + " + " + Digits(s.Yo) + "i, expected " + Digits(xo) + " + " + Digits(yo) + "i");
    Expect(SameBits(s.Pxc, pxc) && SameBits(s.Pyc, pyc) && SameBits(s.dP, dP),
           "the view is " + Digits(s.Pxc) + ", " + Digits(s.Pyc) + " with dP " + Digits(s.dP) + ", expected "
               + Digits(pxc) + ", " + Digits(pyc) + " with dP " + Digits(dP));
    // Only the first Start is held to these defaults; later ones may find other choices made by
    // the user's moves.
    if (action.act == Act::Start && !was.FirstStartDone)
        Expect(m_window.scaleHalf->isChecked() && m_window.redBox->isChecked() && m_window.greenBox->isChecked()
                   && !m_window.blueBox->isChecked(),
               "the first Start did not restore the scaling and colour choices");
}

// Taken at the top, every press renders; nested, every press is refused.
void Storm::CheckDiveEffects(const Action& action, const Before& before)
{
    const bool taken = before.state.Started && before.state.RenderDone == 1 && before.depth == 0;
    const std::uint64_t got = Renders() - before.renders;
    if (taken)
        Expect(got >= static_cast<std::uint64_t>(action.a),
               "a dive of " + std::to_string(action.a) + " presses started " + std::to_string(got) + " renders");
}

void Storm::CheckMenuEffects(const Action& action, const Before& before)
{
    const ExplorationState& s = m_window.State();
    const ExplorationState& was = before.state;
    const bool chosen = was.FirstStartDone != 0;  // the menus open after Start
    ExpectRendersStarted(before, chosen ? 1 : 0);
    if (action.act == Act::ColourItem) {
        // DoMenuMove uses the same index into the menu's items without separators, so the menu and
        // this table must keep the same order. The Fractal menu and Formulas are tied in the same
        // way.
        const std::uint8_t mode = ColourModes.at(static_cast<std::size_t>(action.a)).mode;
        Expect(s.ColorMode == (chosen ? mode : was.ColorMode), "colour mode " + std::to_string(s.ColorMode));
        return;
    }
    if (!chosen) {
        // FractalKind and Pxc stand for the whole state here: a disabled item must have changed
        // neither.
        Expect(s.FractalKind == was.FractalKind && SameBits(s.Pxc, was.Pxc), "a disabled Fractal item took effect");
        return;
    }
    Expect(s.FractalKind == Formulas.at(static_cast<std::size_t>(action.a)).kind,
           "fractal kind " + std::to_string(s.FractalKind));
    Expect(s.Xo == 0 && s.Yo == 0 && s.Pyc == 0 && s.dP == 1.5L && s.dPy == 1.5L,
           "a Fractal item did not return to its default view and z0 = 0");
}

void Storm::CheckControlEffects(const Action& action, const Before& before)
{
    ExpectRendersStarted(before, 0);
    if (action.act == Act::ScalingButton) {
        Expect(ScalingButtons().at(static_cast<std::size_t>(action.a - 1))->isChecked(),
               "the pressed scaling button is not checked");
    } else if (action.act == Act::ColourBox) {
        Expect(ColourBoxes().at(static_cast<std::size_t>(action.a - 1))->isChecked() != before.checked,
               "the colour box did not toggle");
    } else if (action.act == Act::SpreadSlider || action.act == Act::NmaxSlider) {
        QSlider& slider = action.act == Act::SpreadSlider ? *m_window.spreadSlider : *m_window.nmaxSlider;
        const bool moves = before.state.FirstStartDone != 0;  // enabled from the first Start on
        // A key press is held to the position worked out in the snapshot, a drag to the position
        // it carries in a.
        const int want = action.b == 1 ? before.sliderAfterKey : action.a;
        Expect(!moves || slider.value() == want,
               "the slider is at " + std::to_string(slider.value()) + ", expected " + std::to_string(want));
        Expect(moves || slider.value() == before.slider, "a disabled slider moved");
    } else if (action.act == Act::FrameUp || action.act == Act::FrameDown) {
        const int step = action.act == Act::FrameUp ? 1 : -1;
        // Arrow clicks and keys are alike expected to move one frame, stopping at the ends: up
        // from 7 stays 7, down from 1 stays 1. A disabled selector keeps its value.
        const int want = before.frameEnabled ? std::clamp(before.frame + step, 1, 7) : before.frame;
        Expect(m_window.frameSelector->value() == want, "the frame selector shows "
                                                            + std::to_string(m_window.frameSelector->value())
                                                            + ", expected " + std::to_string(want));
    }
}

void Storm::CheckGalleryEffects(const Action& action, const Before& before)
{
    ExpectRendersStarted(before, 0);
    if (!before.state.FirstStartDone)
        return;  // Clear and the Edit menu work from the first Start on
    if (action.act != Act::Clear) {
        // QImage compares formats as well as pixels, so the clipboard picture is brought to RGB32
        // first; otherwise equal pictures could count as different.
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        Expect(copied == before.gallery, "the clipboard does not hold the gallery");
    }
    if (action.act == Act::Copy) {
        Expect(m_window.gallery->Surface() == before.gallery, "Copy changed the gallery");
        return;
    }
    // Cut and Clear share this end state: a fresh picture, and the frame selector enabled again at
    // 1, even if it was disabled before.
    Expect(m_window.gallery->Surface() == NewGalleryPicture(), "the gallery is not white after Clear or Cut");
    Expect(m_window.frameSelector->value() == 1 && m_window.frameSelector->isEnabled(),
           "the frame selector is not back at 1");
}

void Storm::CheckFileEffects(const Action& action, const Before& before)
{
    const DialogTally& now = m_dialogs.Tally();
    ExpectRendersStarted(before, 0);
    if (!before.state.FirstStartDone) {
        Expect(m_answers == before.answers && m_window.fileName == before.fileName, "a disabled File item worked");
        return;
    }
    // Plain Save asks for a name only while there is none; the Save As moves ask each time.
    const bool asks = action.act != Act::Save || before.fileName.isEmpty();
    Expect(m_answers == before.answers + (asks ? 1 : 0),
           "the save dialog opened " + std::to_string(m_answers - before.answers) + " times");
    if (action.act == Act::SaveAsCancelled) {
        Expect(m_window.fileName == before.fileName && now.fileErrors == before.dialogs.fileErrors,
               "a cancelled Save As saved");
        return;
    }
    // Judged by the current name, not by the move, because an unwritable name is kept: a later
    // plain Save reuses it without asking and must bring up the error box again.
    const bool unwritable = m_window.fileName.contains(QStringLiteral("no such folder"));
    Expect(now.fileErrors == before.dialogs.fileErrors + (unwritable ? 1 : 0),
           "file error boxes do not match the name");
    if (unwritable)
        Expect(m_dialogs.LastErrorText().contains(m_window.fileName), "the error box does not name the file");
    else
        CheckSavedFile(m_window.fileName);
}

void Storm::CheckSavedFile(const QString& name)
{
    QFile file(name);
    Expect(file.open(QIODevice::ReadOnly), "no file " + name.toStdString() + " after saving");
    // The file is compared with the gallery as it is now, so this holds only while nothing has
    // drawn into the gallery since the save.
    const QByteArray bytes = file.readAll();
    Expect(bytes.size() == PictureFileBytes, "the saved file has " + std::to_string(bytes.size()) + " bytes");
    Expect(bytes == EncodeBmp24(m_window.gallery->Surface()), "the saved file does not hold the gallery");
}

void Storm::CheckDialogEffects(const Action& action, const Before& before)
{
    const DialogTally& now = m_dialogs.Tally();
    const DialogTally& was = before.dialogs;
    ExpectRendersStarted(before, 0);
    if (action.act == Act::About || action.act == Act::Comments) {
        const bool about = action.act == Act::About;
        // Both tallies are compared, so opening the wrong dialog fails as surely as opening none
        // or two.
        Expect(now.aboutBoxes == was.aboutBoxes + (about ? 1 : 0)
                   && now.commentBoxes == was.commentBoxes + (about ? 0 : 1),
               "the Help item did not show its dialog exactly once");
        return;
    }
    // A window already closing, its question answered but its loop not yet
    // returned, takes no second close request.
    const int asked = before.closing > 0 ? 0 : 1;
    Expect(now.closeQuestions == was.closeQuestions + asked,
           "the close was asked about " + std::to_string(now.closeQuestions - was.closeQuestions) + " times, expected "
               + std::to_string(asked));
    // After Yes the window must be hidden and its worker count already down to 0 by the time the
    // move returns; after No it must still be visible and not terminating.
    if (action.act == Act::CloseAnsweredYes)
        Expect(m_window.Terminating() && !m_window.isVisible() && m_window.Counts().Threads() == 0,
               "a confirmed close left the window open or its workers running");
    else
        Expect(!m_window.Terminating() && m_window.isVisible(), "a close answered No closed the window");
}

// The view against the plain kernel: right after a render of the whole view
// that nothing interrupted, every pixel is the colour of its count.
void Storm::CheckViewMatchesEngine()
{
    // EngineView works from the window's present state, so this must run before another move
    // changes that state.
    if (const std::optional<QPoint> at =
            testing_support::FirstDifference(m_window.view->Surface(), testing_support::EngineView(m_window)))
        Fail("view pixel " + std::to_string(at->x()) + "," + std::to_string(at->y())
             + " is not the colour of its count");
    ++m_viewChecks;
}

// Runs whatever the move was. The dot's shape is learned before CheckInvariants, which is handed
// m_expect and so sees it from the first render on.
void Storm::CheckAfter()
{
    // The first render draws z0 = 0 on a fresh disc: its red is the dot's shape.
    if (m_expect.dotShape.empty() && Renders() > 0)
        for (const QPoint p : RedAroundPickerDisc(m_window))
            m_expect.dotShape.push_back(p - QPoint(DefaultPickerCenterX, DefaultPickerCenterY));
    // The shape is kept as offsets from the picker centre, so a red pixel one to the right is
    // stored as (1, 0) and the centre as QPoint(), which is (0, 0). An empty shape after a render
    // fails here too.
    if (!m_expect.dotShape.empty() || Renders() > 0)
        Expect(std::find(m_expect.dotShape.begin(), m_expect.dotShape.end(), QPoint()) != m_expect.dotShape.end(),
               "the first render drew no z0 dot at the picker centre");
    if (m_window.Deep() && m_window.Deep()->Shows(m_window.State()))
        ++m_deepMoves;
    // An empty string means that every invariant held; otherwise the text itself is the failure
    // message.
    const std::string fault = CheckInvariants(m_window, m_expect, m_draws);
    if (!fault.empty())
        Fail(fault);
    if (!UnexpectedMessages().empty())
        Fail("Qt reported: " + UnexpectedMessages().front());
}

}  // namespace zorvix::storm
