// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/storm/storm_driver.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "ui/save_picture_dialog.h"

namespace zorvix::storm {
namespace {

// The lowest position whose renders let events run after every pixel. The
// burst presses render here: each press beyond the nesting bound waits for a
// whole render at the deepest level, so those renders must be the cheapest
// that still run events.
constexpr int BurstSliderPosition = 17;

// Presses that go past the nesting bound. They grow with the run's length,
// as each costs a whole render.
int BurstExtra(std::uint64_t actions)
{
    return actions >= 5000 ? 50 : 0;
}

// Exposes of the view among the presses past the bound.
int BurstExposes(int presses)
{
    return presses > MainWindow::MaxRenderNesting ? 2 : 0;
}

}  // namespace

Storm::Storm(MainWindow& form, CountingRandom& draws, const StormOptions& options, const QString& folder)
    : m_window(form), m_draws(draws), m_options(options), m_folder(folder), m_rng(options.seed),
      m_sampling(options.seed ^ 0x9E3779B97F4A7C15ULL), m_dialogs([this] { Watch(); })
{
    m_expect.highestSliderPosition = std::max(options.maxSlider, BurstSliderPosition);
    m_window.saveDialog->SetAnswerer([this](SavePictureDialog&) { return AnswerSaveDialog(); });
}

void Storm::Run()
{
    m_current = "the window as created";
    CheckAfter();
    BeforeStart();
    const int finalPresses = Uniform(0, 3);
    const std::uint64_t finalMoves = 3 + static_cast<std::uint64_t>(finalPresses);
    std::vector<int> bursts;
    if (m_options.actions >= m_planned + finalMoves + 300)
        for (std::uint64_t k = 0; k <= m_options.actions / 4000; ++k)
            bursts.push_back(MainWindow::MaxRenderNesting + BurstExtra(m_options.actions) + Uniform(1, 2));
    std::uint64_t burstMoves = 0;
    for (int presses : bursts)
        burstMoves += static_cast<std::uint64_t>(presses + BurstExposes(presses)) + 3;
    const std::uint64_t randomMoves = m_options.actions - m_planned - finalMoves - burstMoves;
    const std::uint64_t first = m_planned;
    for (std::size_t k = 0; k < bursts.size(); ++k) {
        RandomRounds(first + randomMoves * (k + 1) / (bursts.size() + 1));
        Burst(bursts[k]);
    }
    RandomRounds(m_options.actions - finalMoves);
    FinalClose(finalPresses);
}

// Before Start nearly every move is refused; a few of them, then Start.
void Storm::BeforeStart()
{
    const int moves = Uniform(0, 5);
    for (int k = 0; k < moves; ++k)
        SingleRound();
    PerformNow(Action{Act::Start});
    Drain();
}

void Storm::RandomRounds(std::uint64_t until)
{
    while (m_planned < until) {
        const std::uint64_t left = until - m_planned;
        if (left >= 3 && Chance(3, 4))
            NestedRound(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(Uniform(8, 64))));
        else
            SingleRound();
    }
}

void Storm::SingleRound()
{
    PerformNow(RandomAction());
    Drain();
}

// The round's moves run from inside the render that ends it: a chain whose
// every link lands in the render the link before it starts, a few moves
// posted at once, and follow-ups the moves post in turn. Most chains end by
// taking the Nmax slider back to 100: the render in hand then finishes
// without running events, and only every eighth round pays for a whole
// render that runs them after every pixel.
void Storm::NestedRound(std::uint64_t budget)
{
    PerformNow(SliderTo(PumpingPosition()));
    m_inRound = true;
    const std::uint64_t moves = budget - 2;  // besides the slider and the move that starts the render
    const auto atOnce = static_cast<std::uint64_t>(Uniform(1, static_cast<int>(std::min<std::uint64_t>(4, moves))));
    auto chain = std::make_shared<std::vector<Action>>();
    const int links = Uniform(0, static_cast<int>(moves - atOnce));
    for (int k = 0; k < links; ++k)
        chain->push_back(RandomAction());
    if (chain->size() + atOnce < moves && Chance(7, 8))
        chain->push_back(SliderTo(LowestSliderPosition));
    m_planned += chain->size();
    if (!chain->empty())
        PostChain(chain, 0);
    for (std::uint64_t k = 0; k < atOnce; ++k)
        Post(RandomAction());
    m_followUps = moves - atOnce - chain->size();
    PerformNow(RandomRenderStarter());
    Drain();
    m_followUps = 0;
    m_inRound = false;
}

// Many quick picker presses during one slow render: renders nest up to the
// bound, the presses beyond it wait, and every one of them takes effect.
void Storm::Burst(int presses)
{
    Drain();
    const std::uint64_t rendersBefore = Renders();
    PerformNow(SliderTo(std::max(m_options.maxSlider, BurstSliderPosition)));
    auto chain = std::make_shared<std::vector<Action>>();
    chain->push_back(SliderTo(BurstSliderPosition));
    for (int k = 0; k < presses; ++k)
        chain->push_back(RandomPickerPress(true));
    // A few exposes of the view among the presses that go past the bound:
    // their paints wait there too, and each adds at most one render.
    const int exposes = BurstExposes(presses);
    for (int k = 0; k < exposes; ++k) {
        const int at = Uniform(MainWindow::MaxRenderNesting, static_cast<int>(chain->size()) - 1);
        chain->insert(chain->begin() + at, Action{Act::Expose, 0});
    }
    m_planned += chain->size();
    m_burstDeepest = 0;
    PostChain(chain, 0);
    PerformNow(Action{Act::Start});
    m_current = "the burst of " + std::to_string(presses) + " presses";
    DrainUntilRenders(rendersBefore + 1 + static_cast<std::uint64_t>(presses), static_cast<std::uint64_t>(exposes));
    Expect(m_burstDeepest == MainWindow::MaxRenderNesting,
           "renders nested " + std::to_string(m_burstDeepest) + " deep, not up to the bound");
    const Action& last = chain->back();
    Expect(m_window.State().Xo == static_cast<Extended>(last.a - DefaultPickerCenterX) * 0.02L
               && m_window.State().Yo == static_cast<Extended>(DefaultPickerCenterY - last.b) * 0.02L,
           "z0 is not the last press's: a held press was lost or taken out of order");
    ++m_bursts;
}

// The last move: the window is closed, and the close confirmed, from inside a
// render nested a few levels deep.
void Storm::FinalClose(int presses)
{
    Drain();
    const int questions = m_dialogs.Tally().closeQuestions;
    PerformNow(SliderTo(PumpingPosition()));
    auto chain = std::make_shared<std::vector<Action>>();
    for (int k = 0; k < presses; ++k)
        chain->push_back(RandomPickerPress(true));
    chain->push_back(Action{Act::CloseAnsweredYes});
    m_planned += chain->size();
    PostChain(chain, 0);
    PerformNow(Action{Act::Start});
    Drain();
    m_current = "the end, after the confirmed close";
    Expect(m_dialogs.Tally().closeQuestions == questions + 1, "the close was not asked about exactly once");
    Expect(m_window.Terminating() && !m_window.isVisible(), "the window did not close");
    Expect(m_window.RenderDepth() == 0 && m_window.State().RenderDone == 1, "a render is still under way");
    Expect(m_window.Counts().Threads() == 0, "worker threads outlive the close");
    Expect(m_executed == m_options.actions, "ran " + std::to_string(m_executed) + " moves, not the number asked for");
}

void Storm::PerformNow(const Action& action)
{
    ++m_planned;
    Perform(action);
}

void Storm::Post(const Action& action)
{
    ++m_planned;
    Repost(action);
}

void Storm::Repost(const Action& action)
{
    ++m_pending;
    QTimer::singleShot(0, &m_window, [this, action] {
        --m_pending;
        Perform(action);
    });
}

// Each link posts the next before it acts, so the next runs inside the render
// this one starts.
void Storm::PostChain(std::shared_ptr<const std::vector<Action>> chain, std::size_t at)
{
    ++m_pending;
    QTimer::singleShot(0, &m_window, [this, chain, at] {
        --m_pending;
        if (at + 1 < chain->size())
            PostChain(chain, at + 1);
        Perform((*chain)[at]);
    });
}

// A modal window keeps the user from the main window. Input is held by the
// window itself while renders are nested as deep as they may go, and so is
// the paint an expose of the view asks for; a move made by calling into the
// window (a menu item, a close) waits here in the same way.
void Storm::Perform(const Action& action)
{
    if (QApplication::activeModalWidget() != nullptr
        || (!WaitsAtTheBound(action) && m_window.RenderDepth() >= MainWindow::MaxRenderNesting)) {
        Repost(action);
        return;
    }
    const std::uint64_t number = ++m_executed;
    const std::string name = "move " + std::to_string(number) + ": " + Describe(action);
    m_current = name;
    Watch();
    if (m_options.trace)
        std::fprintf(stderr, "%s at depth %d\n", name.c_str(), m_window.RenderDepth());
    const Before before = Snapshot(action);
    PerformWithFollowUp(action);
    m_current = name;
    Watch();
    if (m_executed == number)  // nothing else ran meanwhile: the move's own effect is known
        CheckEffects(action, before);
    CheckAfter();
}

// The follow-up is posted before the move when it is to land in the render
// the move starts, after it when it is to land in the render around the move.
void Storm::PerformWithFollowUp(const Action& action)
{
    if (m_followUps == 0 || !Chance(1, 3)) {
        Do(action);
        return;
    }
    --m_followUps;
    const Action next = RandomAction();
    const bool inside = Chance(3, 4);
    if (inside)
        Post(next);
    Do(action);
    if (!inside)
        Post(next);
}

// Runs events until everything posted has run, including what it posted in turn.
void Storm::Drain()
{
    for (int quiet = 0; quiet < 2;) {
        const auto mark = std::tuple(m_executed, Renders(), m_pending);
        bool reached = false;
        QTimer::singleShot(0, &m_window, [&reached] { reached = true; });
        while (!reached)
            QCoreApplication::processEvents();
        quiet = m_pending == 0 && mark == std::tuple(m_executed, Renders(), m_pending) ? quiet + 1 : 0;
    }
    m_paintMayBePending = false;
}

// Held presses are handed on one level at a time; a press lost on the way
// would leave the count short for good.
void Storm::DrainUntilRenders(std::uint64_t renders, std::uint64_t extraAllowed)
{
    for (int idle = 0; Renders() < renders;) {
        const std::uint64_t before = Renders();
        QCoreApplication::processEvents();
        idle = Renders() == before ? idle + 1 : 0;
        if (idle > 100000)
            Fail(std::to_string(renders - Renders()) + " presses never took effect");
    }
    Drain();
    Expect(Renders() <= renders + extraAllowed,
           "more renders than presses and exposes: " + std::to_string(Renders() - renders) + " extra");
}

void Storm::Watch()
{
    const int depth = m_window.RenderDepth();
    m_deepest = std::max(m_deepest, depth);
    m_burstDeepest = std::max(m_burstDeepest, depth);
    if (depth > MainWindow::MaxRenderNesting)
        Fail("renders nested " + std::to_string(depth) + " deep, beyond the bound");
    if (!m_dialogs.Unexpected().isEmpty())
        Fail("an unexpected modal window opened: " + m_dialogs.Unexpected().toStdString());
}

void Storm::Expect(bool holds, const std::string& what)
{
    if (!holds)
        Fail(what);
}

// Ends at once: unwinding through renders still on the stack would only add noise.
void Storm::Fail(const std::string& what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "zorvix_storm: FAILED with --seed %llu at %s: %s\n",
                 static_cast<unsigned long long>(m_options.seed), m_current.c_str(), what.c_str());
    std::fprintf(stderr, "zorvix_storm: replay with --seed %llu --actions %llu --max-slider %d\n",
                 static_cast<unsigned long long>(m_options.seed), static_cast<unsigned long long>(m_options.actions),
                 m_options.maxSlider);
    std::fflush(stderr);
    std::_Exit(1);
}

std::string Storm::Summary() const
{
    const DialogTally& d = m_dialogs.Tally();
    return "zorvix_storm: seed " + std::to_string(m_options.seed) + ", " + std::to_string(m_executed)
           + " actions run, deepest nesting " + std::to_string(m_deepest) + ", " + std::to_string(Renders())
           + " renders started, " + std::to_string(m_deepMoves) + " moves on deep views, " + std::to_string(m_bursts)
           + " bursts, " + std::to_string(m_viewChecks) + " views checked pixel by pixel, "
           + std::to_string(d.closeQuestions) + " close questions, " + std::to_string(d.fileErrors) + " file errors, "
           + std::to_string(d.aboutBoxes + d.commentBoxes) + " Help dialogs";
}

}  // namespace zorvix::storm
