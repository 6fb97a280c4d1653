// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A seeded storm of what a user can do to one real main window. Moves are
// posted to run from the window's event pumping, in bursts and chains, so
// that most of them land inside renders and start renders nested in those;
// after every move the window's invariants are checked, and the first fault
// ends the program with the seed and the move's number.

#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/storm/storm_actions.h"
#include "tests/storm/storm_checks.h"
#include "tests/storm/storm_dialogs.h"
#include "tests/support/counting_random.h"
#include "ui/main_window.h"

namespace zorvix::storm {

struct StormOptions {
    std::uint64_t seed = 1;
    std::uint64_t actions = 1000;
    int maxSlider = 40;  // the highest Nmax slider position used, 16...40
    bool trace = false;  // prints every move as it starts
};

class Storm {
public:
    // folder: where Save As puts its pictures.
    Storm(MainWindow& form, CountingRandom& draws, const StormOptions& options, const QString& folder);

    // Returns once the window has been closed during a render; a fault ends the program.
    void Run();
    [[nodiscard]] std::string Summary() const;

private:
    // What the window was like before a move, for the move's own effect.
    struct Before {
        ExplorationState state;
        std::uint64_t renders = 0;
        QString fileName;
        int frame = 0;
        bool frameEnabled = false;
        bool checked = false;  // the button or box the move goes to
        int slider = 0;        // the value of the slider the move goes to
        int sliderAfterKey = 0;
        QImage gallery;
        DialogTally dialogs;
        int answers = 0;
        std::uint64_t executed = 0;
        int depth = 0;
        int closing = 0;  // close moves under way further down the stack
        std::optional<DeepView> deep;
    };

    // The run's plan.
    void BeforeStart();
    void RandomRounds(std::uint64_t until);
    void SingleRound();
    void NestedRound(std::uint64_t budget);
    void Burst(int presses);
    void FinalClose(int presses);

    // Running moves.
    void PerformNow(const Action& action);
    void Post(const Action& action);
    void Repost(const Action& action);
    void PostChain(std::shared_ptr<const std::vector<Action>> chain, std::size_t at);
    void Perform(const Action& action);
    void PerformWithFollowUp(const Action& action);
    void Do(const Action& action);
    void DoMenuMove(const Action& action);
    void Dive(int presses);
    void DoControlMove(const Action& action);
    void DoFileMove(const Action& action);
    void DoWindowMove(const Action& action);
    void MoveSlider(QSlider& slider, const Action& action);
    void ClickFrameArrow(bool up);
    [[nodiscard]] int SliderKey(const Action& action) const;
    void Drain();
    void DrainUntilRenders(std::uint64_t renders, std::uint64_t extraAllowed);
    [[nodiscard]] std::optional<QString> AnswerSaveDialog();

    // Drawing moves.
    [[nodiscard]] int Uniform(int low, int high);
    [[nodiscard]] bool Chance(int in, int of);
    [[nodiscard]] Action RandomAction();
    [[nodiscard]] Action RandomRenderStarter();
    [[nodiscard]] Action RandomPickerPress(bool inside);
    [[nodiscard]] Action RandomZoomPress();
    [[nodiscard]] Action RandomSliderMove(Act act);
    [[nodiscard]] Action SliderTo(int position) const;
    [[nodiscard]] int SliderPosition(int lowest);
    [[nodiscard]] int PumpingPosition();
    [[nodiscard]] std::array<QAbstractButton*, 9> ScalingButtons() const;
    [[nodiscard]] std::array<QAbstractButton*, 3> ColourBoxes() const;

    // Checking.
    [[nodiscard]] Before Snapshot(const Action& action) const;
    void CheckEffects(const Action& action, const Before& before);
    void CheckPressEffects(const Action& action, const Before& before);
    void CheckDiveEffects(const Action& action, const Before& before);
    void CheckMenuEffects(const Action& action, const Before& before);
    void CheckControlEffects(const Action& action, const Before& before);
    void CheckGalleryEffects(const Action& action, const Before& before);
    void CheckFileEffects(const Action& action, const Before& before);
    void CheckDialogEffects(const Action& action, const Before& before);
    void CheckSavedFile(const QString& name);
    void CheckViewMatchesEngine();
    void ExpectRendersStarted(const Before& before, std::uint64_t want);
    void CheckAfter();
    void Expect(bool holds, const std::string& what);
    [[noreturn]] void Fail(const std::string& what);
    void Watch();
    [[nodiscard]] std::uint64_t Renders() const { return m_draws.RendersStarted(); }
    [[nodiscard]] QString SaveName(int which) const;

    MainWindow& m_window;
    CountingRandom& m_draws;
    StormOptions m_options;
    QString m_folder;
    std::mt19937_64 m_rng;
    std::mt19937_64 m_sampling;  // for costly checks only, so checking never shifts the moves
    DialogAnswerer m_dialogs;
    Expectations m_expect;

    std::uint64_t m_planned = 0;            // moves drawn so far
    std::uint64_t m_executed = 0;           // moves carried out so far
    std::uint64_t m_pending = 0;            // moves posted and not yet run
    std::uint64_t m_followUps = 0;          // moves the running round may still add from inside its renders
    std::string m_current = "nothing yet";  // the move under way, for fault messages
    int m_deepest = 0;
    int m_burstDeepest = 0;
    int m_bursts = 0;
    int m_viewChecks = 0;
    int m_deepMoves = 0;               // moves after which the window held a view past 80 bits
    bool m_inRound = false;            // drawing the moves of a nested round
    bool m_paintMayBePending = false;  // an expose of the view has queued a render not yet run

    // What the next save dialog is to answer, set by the move that may open it.
    enum class Answer { Unexpected, Name, Cancel, Unwritable };
    Answer m_answer = Answer::Unexpected;
    int m_answerName = 0;
    int m_answers = 0;
    int m_closing = 0;
};

}  // namespace zorvix::storm
