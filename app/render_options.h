#pragma once
// The options of `zorvix render`: what to draw, how large, and where to.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "colouring/colouring_state.h"
#include "colouring/pixel_color.h"
#include "engine/escape.h"
#include "render/picture_output.h"

namespace zorvix {

// Unset values are those the window has right after Start.
struct RenderOptions {
    std::uint8_t kind = 2;
    std::optional<PlanePoint> centre;  // the kind's default centre when unset
    Extended halfWidth = 1.5L;
    std::optional<Extended> halfHeight;  // the half-width when unset
    std::int32_t nmax = 100;
    PlanePoint z0{0, 0};
    std::uint8_t mode = 1;
    PaletteSwitches boxes{};
    std::int32_t spread = 340;
    std::optional<std::uint64_t> seed;  // from the clock when unset, as in the window
    int width = 400;
    int height = 300;
    unsigned threads = 0;  // worker threads besides the main one
    QString output;        // "-" is standard output
    PictureType type = PictureType::Png;
    QString counts;  // empty: no counts file
    bool quiet = false;
    bool progress = false;  // reports even when standard error is no terminal
};

struct RenderCommand {
    enum class Action : std::uint8_t { Render, Help, Version, BadInput };
    Action action = Action::BadInput;
    RenderOptions options{};
    QString error{};  // one line naming the option and what it allows
};

// `arguments` as the program got them, the program's name first and the word
// "render" already taken out.
[[nodiscard]] RenderCommand ParseRenderCommand(const QStringList& arguments);

// The exploration state the options describe, with the view rectangle set to
// the picture's size and the window derived from it.
[[nodiscard]] ExplorationState RenderState(const RenderOptions& options) noexcept;

// The colour tables, with the shuffles and factors drawn from `seed` exactly
// as one main render draws them.
[[nodiscard]] ColouringState RenderColouring(const ExplorationState& s, std::uint64_t seed);

[[nodiscard]] QString RenderHelpText();
[[nodiscard]] QString VersionText();

}  // namespace zorvix
