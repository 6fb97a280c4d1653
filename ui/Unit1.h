// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the view, the gallery, every control and the menus. After
// start-up its handlers are the only places where the program does anything.

#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "colouring/colouring_state.h"
#include "colouring/random_source.h"
#include "engine/exploration_state.h"
#include "engine/navigation.h"
#include "render/count_source.h"
#include "render/main_render.h"
#include "render/surface.h"
#include "ui/form_widgets.h"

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

class InputHold;
class TSavePictureDialog;

class TForm1 : public QMainWindow, private MainRenderHost {
    Q_OBJECT
public:
    // A test may pass its own generator; otherwise one is seeded from the clock.
    explicit TForm1(std::unique_ptr<RandomSource> random = nullptr);
    ~TForm1() override;

    [[nodiscard]] ExplorationState& State() noexcept { return m_state; }
    [[nodiscard]] ColouringState& Colouring() noexcept { return m_colouring; }
    [[nodiscard]] bool Terminating() const noexcept { return m_terminating; }
    [[nodiscard]] PaletteSwitches Palette() override;
    [[nodiscard]] const QImage& WindowSurface() const noexcept { return m_form->Surface(); }
    // The renders' counts; a test can force the plain reference kernel here.
    [[nodiscard]] CountSource& Counts() noexcept { return m_counts; }

    // Main renders nest inside each other's event pumping up to this depth;
    // a render this deep holds the user's input back until it returns.
    static constexpr int MaxRenderNesting = 200;
    [[nodiscard]] int RenderDepth() const noexcept { return m_renderDepth; }

    // Controls, by their names in the layout.
    TPictureWidget* PaintBox1 = nullptr;
    TPictureWidget* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QRadioButton* RadioButton8 = nullptr;
    QRadioButton* RadioButton9 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label9 = nullptr;
    QFrame *Bevel1 = nullptr, *Bevel2 = nullptr, *Bevel3 = nullptr, *Bevel4 = nullptr, *Bevel5 = nullptr,
           *Bevel6 = nullptr, *Bevel7 = nullptr, *Bevel8 = nullptr;
    QMenu *File1 = nullptr, *Edit1 = nullptr, *Analog1 = nullptr, *Color1 = nullptr, *Help1 = nullptr;
    QAction *Save1 = nullptr, *SaveAs1 = nullptr, *Exit1 = nullptr, *Exit2 = nullptr;
    QAction *Cut1 = nullptr, *Copy1 = nullptr, *About1 = nullptr, *About2 = nullptr;
    TSavePictureDialog* SavePictureDialog1 = nullptr;

    QString FileName;  // of the gallery picture; set by a confirmed Save As

    // Handlers.
    void FormCreate();
    void Button1Click();
    void PaintBox1Paint();
    void PaintBox1MouseDown(int X, int Y);
    void FormMouseDown(int X, int Y);
    void FormCloseQuery(bool& CanClose);
    void TrackBar1Change();
    void TrackBar2Change();
    void SpinEdit2Change();
    void Button2Click();
    void Save1Click();
    void SaveAs1Click();
    void Copy1Click();
    void Cut1Click();
    void About1Click();
    void About2Click();
    void Exit1Click();
    void Exit2Click();
    void FractalMenuClick(std::uint8_t kind);
    void ColorMenuClick(std::uint8_t mode);

    void DrawMandel();
    void DrawMandel2();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void CreateViewControls(QWidget* form);
    void CreateGalleryControls(QWidget* form);
    void CreateIterationControls(QWidget* form);
    void CreateColouringControls(QWidget* form);
    void CreateScalingControls(QWidget* form);
    void CreateTitleAndFrames(QWidget* form);
    void CreatePaletteBoxes(QWidget* form);
    void CreateMenus();
    void CreateFractalAndColorMenus();
    QMenu* AddMenu(const char* name, const QString& caption);
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler);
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
    CountSource m_counts;  // owns the worker threads; joined on a confirmed close
    std::string m_separator;  // the locale's decimal separator
    TPictureWidget* m_form = nullptr;  // the window's own surface, beneath the controls
    QButtonGroup* m_scaling = nullptr;
    QElapsedTimer m_sinceViewRefresh;
    ChangedArea m_viewChanged;  // the view's pixels set since it was last shown
    InputHold* m_inputHold = nullptr;
    int m_renderDepth = 0;  // main renders under way, nested ones included
    bool m_terminating = false;  // a close has been confirmed
    bool m_paintQueued = false;  // a paint of the view is posted, or waits for a level to return
    bool m_paintWaits = false;   // it came while renders were nested as deep as they may go
    bool m_centred = false;
};

}  // namespace zorvix
