// SPDX-License-Identifier: GPL-3.0-or-later
// The moves themselves, and how they are drawn.
#include "tests/storm/storm_moves.h"

#include <QAction>
#include <QCheckBox>
#include <QExposeEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <array>
#include <utility>

#include "colouring/colour_modes.h"
#include "engine/formula_table.h"
#include "tests/storm/storm_driver.h"
#include "tests/ui/spin_arrow.h"

namespace zorvix::storm {
namespace {

struct Weight {
    Act act;
    int weight;
};

// Presses are the commonest moves; the ones that open a modal window are rare.
constexpr std::array<Weight, 23> Weights = {{
    {Act::Start, 6},
    {Act::ZoomPress, 14},
    {Act::PickerPress, 14},
    {Act::FractalItem, 5},
    {Act::ColourItem, 6},
    {Act::ScalingButton, 6},
    {Act::ColourBox, 5},
    {Act::SpreadSlider, 5},
    {Act::NmaxSlider, 7},
    {Act::FrameUp, 6},
    {Act::FrameDown, 3},
    {Act::Clear, 3},
    {Act::Copy, 2},
    {Act::Cut, 2},
    {Act::Save, 2},
    {Act::SaveAsConfirmed, 2},
    {Act::SaveAsCancelled, 1},
    {Act::SaveAsUnwritable, 1},
    {Act::CloseAnsweredNo, 2},
    {Act::Expose, 4},
    {Act::About, 1},
    {Act::Comments, 1},
    {Act::Dive, 3},
}};

// Points exactly on the rim of the picker disc: refused, however close.
constexpr int FractalItems = static_cast<int>(Formulas.size());
constexpr int ColourItems = static_cast<int>(ColourModes.size());

constexpr std::array<std::pair<int, int>, 6> RimOffsets = {
    {{50, 0}, {0, -50}, {30, 40}, {-40, 30}, {-50, 0}, {14, -48}}};

Act WeightedAct(int roll)
{
    for (const Weight& w : Weights) {
        if (roll < w.weight)
            return w.act;
        roll -= w.weight;
    }
    return Act::Start;
}

int TotalWeight()
{
    int total = 0;
    for (const Weight& w : Weights)
        total += w.weight;
    return total;
}

}  // namespace

std::vector<QAction*> MenuItems(const QMenu& menu)
{
    std::vector<QAction*> items;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            items.push_back(action);
    return items;
}

int SliderAfterKey(const QSlider& slider, int key)
{
    const int sign = slider.invertedControls() ? -1 : 1;
    int value = slider.value();
    switch (key) {
    case Qt::Key_Up: value += sign * slider.singleStep(); break;
    case Qt::Key_Down: value -= sign * slider.singleStep(); break;
    case Qt::Key_PageUp: value += sign * slider.pageStep(); break;
    case Qt::Key_PageDown: value -= sign * slider.pageStep(); break;
    case Qt::Key_Home: value = slider.minimum(); break;
    case Qt::Key_End: value = slider.maximum(); break;
    default: break;
    }
    return std::clamp(value, slider.minimum(), slider.maximum());
}

void Storm::Do(const Action& action)
{
    switch (action.act) {
    case Act::Start: QTest::mouseClick(m_window.startButton, Qt::LeftButton); break;
    case Act::ZoomPress: QTest::mouseClick(m_window.view, Qt::LeftButton, {}, QPoint(action.a, action.b)); break;
    case Act::PickerPress:
        QTest::mouseClick(m_window.centralWidget(), Qt::LeftButton, {}, QPoint(action.a, action.b));
        break;
    case Act::FractalItem:
    case Act::ColourItem:
    case Act::About:
    case Act::Comments: DoMenuMove(action); break;
    case Act::Copy:
    case Act::Cut:
    case Act::Save:
    case Act::SaveAsConfirmed:
    case Act::SaveAsCancelled:
    case Act::SaveAsUnwritable: DoFileMove(action); break;
    case Act::CloseAnsweredNo:
    case Act::CloseAnsweredYes:
    case Act::Expose: DoWindowMove(action); break;
    case Act::Dive: Dive(action.a); break;
    default: DoControlMove(action); break;
    }
}

// Presses one after another, each a pixel or two from the centre, with 1/10
// checked: from any view about twenty of them go past where 80-bit numbers
// tell the pixels apart. Presses that come while a render runs are refused.
void Storm::Dive(int presses)
{
    QTest::mouseClick(m_window.scaleOneTenth, Qt::LeftButton);
    for (int k = 0; k < presses; ++k)
        QTest::mouseClick(m_window.view, Qt::LeftButton, {}, QPoint(Uniform(198, 202), Uniform(148, 152)));
}

// A disabled item cannot be chosen.
void Storm::DoMenuMove(const Action& action)
{
    QAction* item = action.act == Act::About ? m_window.aboutAction : m_window.commentsAction;
    if (action.act == Act::FractalItem)
        item = MenuItems(*m_window.fractalMenu).at(static_cast<std::size_t>(action.a));
    else if (action.act == Act::ColourItem)
        item = MenuItems(*m_window.colourMenu).at(static_cast<std::size_t>(action.a));
    const bool help = action.act == Act::About || action.act == Act::Comments;
    m_expect.helpDialogsShowing += help ? 1 : 0;
    if (item->isEnabled()) {
        const auto answer = m_dialogs.AnswerNext(QMessageBox::No);
        item->trigger();
    }
    m_expect.helpDialogsShowing -= help ? 1 : 0;
}

void Storm::DoControlMove(const Action& action)
{
    switch (action.act) {
    case Act::ScalingButton:
        QTest::mouseClick(ScalingButtons().at(static_cast<std::size_t>(action.a - 1)), Qt::LeftButton);
        break;
    case Act::ColourBox:
        QTest::mouseClick(ColourBoxes().at(static_cast<std::size_t>(action.a - 1)), Qt::LeftButton);
        break;
    case Act::SpreadSlider: {
        const int before = m_window.spreadSlider->value();
        MoveSlider(*m_window.spreadSlider, action);
        m_expect.spreadMoved = m_expect.spreadMoved || m_window.spreadSlider->value() != before;
        break;
    }
    case Act::NmaxSlider: MoveSlider(*m_window.nmaxSlider, action); break;
    case Act::FrameUp:
    case Act::FrameDown:
        if (action.a == 0)
            ClickFrameArrow(action.act == Act::FrameUp);
        else
            QTest::keyClick(m_window.frameSelector, static_cast<Qt::Key>(action.a));
        break;
    default: QTest::mouseClick(m_window.clearButton, Qt::LeftButton); break;
    }
}

// The press and the release come together, before the arrow's repeat could start.
void Storm::ClickFrameArrow(bool up)
{
    QSpinBox& box = *m_window.frameSelector;
    const QRect button = testing_support::SpinArrow(box, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown);
    Expect(!button.isEmpty(), "the frame selector shows no arrows");
    QTest::mouseClick(&box, Qt::LeftButton, {}, button.center());
}

// A drag moves only an enabled slider; keys go to it either way and a
// disabled one ignores them. A key that would take the Nmax slider past the
// positions in use is turned round.
void Storm::MoveSlider(QSlider& slider, const Action& action)
{
    if (action.b == 0) {
        if (slider.isEnabled())
            slider.setValue(action.a);
        return;
    }
    QTest::keyClick(&slider, static_cast<Qt::Key>(SliderKey(action)));
}

int Storm::SliderKey(const Action& action) const
{
    const QSlider& slider = *m_window.nmaxSlider;
    if (action.act != Act::NmaxSlider || SliderAfterKey(slider, action.a) <= m_options.maxSlider)
        return action.a;
    return action.a == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Home;
}

std::array<QAbstractButton*, 9> Storm::ScalingButtons() const
{
    return {m_window.scaleHalf, m_window.scaleTwo,           m_window.scaleOneFifth,
            m_window.scaleFive, m_window.scaleOneTenth,      m_window.scaleTen,
            m_window.scaleNone, m_window.scaleThreeQuarters, m_window.scaleFourThirds};
}

std::array<QAbstractButton*, 3> Storm::ColourBoxes() const
{
    return {m_window.redBox, m_window.greenBox, m_window.blueBox};
}

void Storm::DoFileMove(const Action& action)
{
    QAction* item = action.act == Act::Copy  ? m_window.copyAction
                    : action.act == Act::Cut ? m_window.cutAction
                                             : m_window.saveAsAction;
    m_answer = Answer::Name;
    m_answerName = action.a;
    if (action.act == Act::Save)
        item = m_window.saveAction;
    else if (action.act == Act::SaveAsCancelled)
        m_answer = Answer::Cancel;
    else if (action.act == Act::SaveAsUnwritable)
        m_answer = Answer::Unwritable;
    if (item->isEnabled()) {
        const auto answer = m_dialogs.AnswerNext(QMessageBox::No);  // a file error box
        item->trigger();
    }
    m_answer = Answer::Unexpected;  // a save dialog opened by anything else is a fault
}

void Storm::DoWindowMove(const Action& action)
{
    if (action.act == Act::Expose) {
        const QRect view(m_window.view->mapTo(&m_window, QPoint()), m_window.view->size());
        const QRegion region = action.a == 0   ? QRegion(view)
                               : action.a == 1 ? QRegion(view.right() - 10, view.bottom() - 10, 50, 50)
                                               : QRegion(600, 100, 400, 500);
        QExposeEvent expose(region);
        QCoreApplication::sendEvent(m_window.windowHandle(), &expose);
        m_paintMayBePending = m_paintMayBePending || (action.a < 2 && m_window.State().FirstStartDone);
        return;
    }
    const bool yes = action.act == Act::CloseAnsweredYes;
    const auto answer = m_dialogs.AnswerNext(yes ? QMessageBox::Yes : QMessageBox::No);
    m_expect.closeConfirmed = yes;
    ++m_closing;
    if (action.a == 1 && m_window.exitAction->isEnabled())
        m_window.exitAction->trigger();
    else
        m_window.close();
    --m_closing;
}

// Stands in for the save dialog: the move that may open it says what to answer.
std::optional<QString> Storm::AnswerSaveDialog()
{
    ++m_answers;
    switch (std::exchange(m_answer, Answer::Unexpected)) {
    case Answer::Name: m_expect.fileName = SaveName(m_answerName); return m_expect.fileName;
    case Answer::Unwritable:
        m_expect.fileName = m_folder + QStringLiteral("/no such folder/gallery.bmp");
        return m_expect.fileName;
    case Answer::Cancel: return std::nullopt;
    default: Fail("the save dialog opened without Save or Save As");
    }
}

QString Storm::SaveName(int which) const
{
    return m_folder + QStringLiteral("/gallery-%1.bmp").arg(which);
}

int Storm::Uniform(int low, int high)
{
    return low + static_cast<int>(m_rng() % static_cast<std::uint64_t>(high - low + 1));
}

bool Storm::Chance(int in, int of)
{
    return Uniform(0, of - 1) < in;
}

Action Storm::RandomAction()
{
    const Act act = WeightedAct(Uniform(0, TotalWeight() - 1));
    switch (act) {
    case Act::ZoomPress: return RandomZoomPress();
    case Act::PickerPress: return RandomPickerPress(Chance(2, 3));
    case Act::FractalItem: return {act, Uniform(0, FractalItems - 1)};
    case Act::ColourItem: return {act, Uniform(0, ColourItems - 1)};
    case Act::ScalingButton: return {act, Uniform(1, 9)};
    case Act::ColourBox: return {act, Uniform(1, 3)};
    case Act::SpreadSlider:
    case Act::NmaxSlider: return RandomSliderMove(act);
    case Act::FrameUp: return {act, Chance(1, 2) ? 0 : Chance(1, 2) ? Qt::Key_PageUp : Qt::Key_Up};
    case Act::FrameDown: return {act, Chance(1, 2) ? 0 : Chance(1, 2) ? Qt::Key_PageDown : Qt::Key_Down};
    case Act::Save:
    case Act::SaveAsConfirmed: return {act, Uniform(0, 3)};
    case Act::CloseAnsweredNo: return {act, Uniform(0, 1)};
    case Act::Expose: return {act, Uniform(0, 2)};
    case Act::Dive: return {act, Uniform(17, 22)};
    default: return {act};
    }
}

Action Storm::RandomRenderStarter()
{
    switch (Uniform(0, 5)) {
    case 0: return {Act::Start};
    case 1: return RandomPickerPress(true);
    case 2: return {Act::FractalItem, Uniform(0, FractalItems - 1)};
    case 3: return {Act::ColourItem, Uniform(0, ColourItems - 1)};
    case 4: return {Act::ZoomPress, Uniform(1, 399), Uniform(1, 299)};
    default: return {Act::Expose, 0};
    }
}

// Inside: strictly less than 50 pixels from the picker centre. Outside:
// on the rim itself, or anywhere on the window (never its corner (0, 0),
// which the test library reads as "the centre").
Action Storm::RandomPickerPress(bool inside)
{
    if (inside) {
        for (;;) {
            const int dx = Uniform(-49, 49), dy = Uniform(-49, 49);
            if (dx * dx + dy * dy < 2500)
                return {Act::PickerPress, DefaultPickerCenterX + dx, DefaultPickerCenterY + dy};
        }
    }
    if (Chance(1, 2)) {
        const auto [dx, dy] =
            RimOffsets.at(static_cast<std::size_t>(Uniform(0, static_cast<int>(RimOffsets.size()) - 1)));
        return {Act::PickerPress, DefaultPickerCenterX + dx, DefaultPickerCenterY + dy};
    }
    return {Act::PickerPress, Uniform(1, 1023), Uniform(1, 725)};
}

// The first column and the first row of the view are refused.
Action Storm::RandomZoomPress()
{
    if (Chance(1, 6))
        return Chance(1, 2) ? Action{Act::ZoomPress, 0, Uniform(1, 299)} : Action{Act::ZoomPress, Uniform(1, 399), 0};
    return {Act::ZoomPress, Uniform(1, 399), Uniform(1, 299)};
}

// Within a round the Nmax slider stays above 100: a render at 100 lets no
// events run, so it would run whole before any of the round's other moves.
Action Storm::RandomSliderMove(Act act)
{
    static constexpr std::array<int, 6> Keys = {Qt::Key_Down,   Qt::Key_PageDown, Qt::Key_Up,
                                                Qt::Key_PageUp, Qt::Key_Home,     Qt::Key_End};
    const bool keepPumping = act == Act::NmaxSlider && m_inRound;
    if (Chance(1, 3))  // Down and Page Down raise the inverted Nmax slider
        return {act, Keys.at(static_cast<std::size_t>(Uniform(0, keepPumping ? 1 : 5))), 1};
    if (act == Act::NmaxSlider)
        return SliderTo(keepPumping ? PumpingPosition() : SliderPosition(LowestSliderPosition));
    return {act, Chance(1, 8) ? (Chance(1, 2) ? 1 : 1000) : Uniform(1, 1000), 0};
}

Action Storm::SliderTo(int position) const
{
    return {Act::NmaxSlider, position, 0};
}

// Mostly the lowest position or one just above it: renders high up take
// long, and the storm needs many renders rather than long ones.
int Storm::SliderPosition(int lowest)
{
    const int cap = std::max(m_options.maxSlider, lowest);
    if (Chance(1, 2))
        return lowest;
    return Chance(1, 2) ? Uniform(lowest, std::min(cap, lowest + 2)) : Uniform(lowest, cap);
}

int Storm::PumpingPosition()
{
    return SliderPosition(LowestSliderPosition + 1);
}

}  // namespace zorvix::storm
