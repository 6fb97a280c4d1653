// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the view, the gallery, every control and the menus. After
// start-up its handlers are the only places where the program does anything.

#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "colouring/colouring_state.h"
#include "colouring/random_source.h"
#include "engine/exploration_state.h"
#include "engine/navigation.h"
#include "ui/window_widgets.h"
#include "window_render/count_source.h"
#include "window_render/main_render.h"
#include "window_render/surface.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace zorvix {

class EventPump;
class InputHold;
class SavePictureDialog;

class MainWindow : public QMainWindow, private MainRenderHost {
    Q_OBJECT
public:
    // A test may pass its own generator; otherwise one is seeded from the clock.
    explicit MainWindow(std::unique_ptr<RandomSource> random = nullptr);
    ~MainWindow() override;

    [[nodiscard]] ExplorationState& State() noexcept { return m_state; }
    [[nodiscard]] ColouringState& Colouring() noexcept { return m_colouring; }
    [[nodiscard]] bool Terminating() const noexcept { return m_terminating; }
    [[nodiscard]] PaletteSwitches Palette() override;
    // The window's own surface as shown: at the device's resolution on a
    // screen whose device pixel ratio is not 1.
    [[nodiscard]] const QImage& WindowSurface() const noexcept { return m_surface->Shown(); }
    // The same surface at its logical size, pixel for pixel as a screen of ratio 1 shows it.
    [[nodiscard]] const QImage& LogicalWindowSurface() const noexcept { return m_surface->Surface(); }
    // The renders' counts; a test can force the plain reference kernel here.
    [[nodiscard]] CountSource& Counts() noexcept { return m_counts; }
    // The view past 80 bits the window holds; deep while it Shows() the state.
    [[nodiscard]] const std::optional<DeepView>& Deep() const noexcept { return m_deep; }

    // Main renders nest inside each other's event pumping up to this depth;
    // a render this deep holds the user's input back until it returns.
    static constexpr int MaxRenderNesting = 200;
    [[nodiscard]] int RenderDepth() const noexcept { return m_renderDepth; }
    [[nodiscard]] const EventPump& Pump() const noexcept { return *m_pump; }

    // The controls.
    PictureWidget* view = nullptr;     // the 400 x 300 main view
    PictureWidget* gallery = nullptr;  // the six-frame gallery
    QPushButton* startButton = nullptr;
    QPushButton* clearButton = nullptr;  // whitens the gallery
    QSlider* spreadSlider = nullptr;     // ColorSpread
    QSlider* nmaxSlider = nullptr;       // Nmax, by position
    QSpinBox* frameSelector = nullptr;   // 1 ... 7: the gallery frame to render next
    QCheckBox* redBox = nullptr;
    QCheckBox* greenBox = nullptr;
    QCheckBox* blueBox = nullptr;
    QGroupBox* paletteGroup = nullptr;
    QGroupBox* scalingGroup = nullptr;
    // The zoom factor applied by a click on the view.
    QRadioButton* scaleHalf = nullptr;
    QRadioButton* scaleTwo = nullptr;
    QRadioButton* scaleOneFifth = nullptr;
    QRadioButton* scaleFive = nullptr;
    QRadioButton* scaleOneTenth = nullptr;
    QRadioButton* scaleTen = nullptr;
    QRadioButton* scaleNone = nullptr;
    QRadioButton* scaleThreeQuarters = nullptr;
    QRadioButton* scaleFourThirds = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* nmaxCaption = nullptr;
    QLabel* coloursCaption = nullptr;
    QLabel* nmaxScale = nullptr;
    QLabel* framesCaption = nullptr;
    QLabel* copyrightSign = nullptr;
    QLabel* copyrightText = nullptr;
    // Bevels; the last three frame the parameter texts drawn on the window.
    QFrame* titleBevel = nullptr;
    QFrame* viewBevel = nullptr;
    QFrame* galleryBevel = nullptr;
    QFrame* nmaxCaptionBevel = nullptr;
    QFrame* coloursCaptionBevel = nullptr;
    QFrame* centreBevel = nullptr;  // Pxc, Pyc
    QFrame* dPBevel = nullptr;      // dP
    QFrame* z0Bevel = nullptr;      // Xo, Yo
    QMenu* fileMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* fractalMenu = nullptr;
    QMenu* colourMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* exitSeparator = nullptr;  // bound to Exit, but a separator cannot be chosen
    QAction* exitAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* copyLocationAction = nullptr;
    QAction* commentsAction = nullptr;
    QAction* aboutAction = nullptr;
    SavePictureDialog* saveDialog = nullptr;

    QString fileName;  // of the gallery picture; set by a confirmed Save As

    // What the user's actions run.
    void SetInitialState();
    void Start();
    void RedrawView();            // the window system asks to show the view again
    void ZoomAt(int x, int y);    // a press on the view, in view pixels
    void PickZ0At(int x, int y);  // a press on the window, in window pixels
    void ConfirmClose(bool& canClose);
    void SpreadChanged();
    void NmaxChanged();
    void SelectFrame();
    void ClearGallery();
    void Save();
    void SaveAs();
    void CopyGallery();
    void CopyLocation();
    void CutGallery();
    void ShowComments();
    void ShowAbout();
    void Exit();
    void SelectFractal(std::uint8_t kind);
    void SelectColourMode(std::uint8_t mode);

    void RenderMainView();
    void RenderGalleryFrame();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void CreateViewControls(QWidget* surface);
    void CreateGalleryControls(QWidget* surface);
    void CreateIterationControls(QWidget* surface);
    void CreateColouringControls(QWidget* surface);
    void CreateScalingControls(QWidget* surface);
    void CreateTitleAndFrames(QWidget* surface);
    void CreatePaletteBoxes(QWidget* surface);
    void CreateMenus();
    void CreateFractalAndColourMenus();
    QMenu* AddMenu(const char* name, const QString& caption);
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, std::function<void()> handler);
    void EnableMenus(bool enabled);
    [[nodiscard]] Scaling CheckedScaling() const;
    void WhitenGalleryAndReset();
    void QueueViewPaint();

    // The render's view of the window.
    void DrawPicker(const ExplorationState& s) override;
    void DrawParameterTexts(const ExplorationState& s) override;
    void SetViewPixel(Coord16 x, Coord16 y, Colour c) override;
    [[nodiscard]] bool PumpEvents() override;

    ExplorationState m_state;
    ColouringState m_colouring;
    std::unique_ptr<RandomSource> m_random;
    std::unique_ptr<RandomSource> m_injectedRandom;
    CountSource m_counts;                // owns the worker threads; joined on a confirmed close
    std::optional<DeepView> m_deep;      // the view past 80 bits, while the state shows it
    std::string m_separator;             // the locale's decimal separator
    PictureWidget* m_surface = nullptr;  // the window's own surface, beneath the controls
    QButtonGroup* m_scaling = nullptr;
    QElapsedTimer m_sinceViewRefresh;
    ChangedArea m_viewChanged;  // the view's pixels set since it was last shown
    InputHold* m_inputHold = nullptr;
    EventPump* m_pump = nullptr;  // what the renders call between pixels
    int m_renderDepth = 0;        // main renders under way, nested ones included
    bool m_terminating = false;   // a close has been confirmed
    bool m_paintQueued = false;   // a paint of the view is posted, or waits for a level to return
    bool m_paintWaits = false;    // it came while renders were nested as deep as they may go
    bool m_centred = false;
};

}  // namespace zorvix
