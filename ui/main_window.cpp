// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QExposeEvent>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QWindow>
#include <utility>

#include "colouring/shuffles.h"
#include "engine/formulas.h"
#include "ui/about_box.h"
#include "ui/comments_box.h"
#include "ui/event_pump.h"
#include "ui/input_hold.h"
#include "ui/location_command.h"
#include "ui/menus.h"
#include "ui/picture_file.h"
#include "ui/save_picture_dialog.h"
#include "window_render/gallery_render.h"
#include "window_render/preview_picture.h"
#include "window_render/surface.h"
#include "window_render/window_surface.h"

namespace zorvix {
namespace {

constexpr int ClientWidth = 1024;
constexpr int ClientHeight = 726;
// The view is shown again at most this often while a render runs.
constexpr qint64 ViewRefreshMs = 16;

// What the window's own surface keeps to draw again at another device pixel
// ratio: the latest picker and the latest parameter texts.
enum SurfaceStroke { PickerStroke, ParameterTextsStroke };

}  // namespace

MainWindow::MainWindow(std::unique_ptr<RandomSource> random) : m_injectedRandom(std::move(random))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("MANDELBROT  SET  &  ANALOGOUS  SETS"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QPixmap::fromImage(DefaultViewPicture(QSize(64, 64)))));
    setFont(SansFont(11));
    m_separator = QLocale::system().decimalPoint().toStdString();

    m_surface = new PictureWidget(this, QSize(ClientWidth, ClientHeight), palette().color(QPalette::Button),
                                  OnDenseScreens::SharpStrokes);
    m_surface->setObjectName(QStringLiteral("windowSurface"));
    m_surface->SetMouseDown([this](int x, int y) { PickZ0At(x, y); });
    setCentralWidget(m_surface);
    CreateTitleAndFrames(m_surface);
    CreateViewControls(m_surface);
    CreateGalleryControls(m_surface);
    CreateIterationControls(m_surface);
    CreateColouringControls(m_surface);
    CreateScalingControls(m_surface);
    CreateMenus();
    m_inputHold = new InputHold(this);
    m_pump = new EventPump(this);  // after the input hold: it must see every event first
    saveDialog = new SavePictureDialog(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetInitialState();
}

MainWindow::~MainWindow() = default;

// A disabled menu silences its items' shortcuts too.
void MainWindow::EnableMenus(bool enabled)
{
    for (QMenu* menu : {fileMenu, editMenu, fractalMenu, colourMenu}) {
        menu->menuAction()->setEnabled(enabled);
        for (QAction* action : menu->actions())
            action->setEnabled(enabled);
    }
}

void MainWindow::SetInitialState()
{
    m_random = m_injectedRandom ? std::move(m_injectedRandom) : std::make_unique<EngineRandom>(ClockSeed());
    ResetToDefaults(m_state);
    m_state.Started = 0;
    frameSelector->setEnabled(false);
    m_state.ColorMode = 1;
    m_state.RenderDone = 1;
    EnableMenus(false);
    clearButton->setEnabled(false);
    spreadSlider->setEnabled(false);
    nmaxSlider->setEnabled(false);
    FillColourTables(m_colouring);
    m_state.FirstStartDone = 0;
}

void MainWindow::Start()
{
    m_state.Started = 1;
    if (!m_state.FirstStartDone) {
        EnableMenus(true);
        clearButton->setEnabled(true);
        spreadSlider->setEnabled(true);
        nmaxSlider->setEnabled(true);
        scaleHalf->setChecked(true);  // the set is exclusive: the others clear
        redBox->setChecked(true);
        greenBox->setChecked(true);
        blueBox->setChecked(false);
        m_state.FirstStartDone = 1;
    }
    if (frameSelector->value() == 1)
        frameSelector->setEnabled(true);
    RenderMainView();
}

void MainWindow::RedrawView()
{
    if (m_state.FirstStartDone)
        RenderMainView();
}

Scaling MainWindow::CheckedScaling() const
{
    const int id = m_scaling->checkedId();
    return id < 0 ? Scaling::None : static_cast<Scaling>(id);
}

// Past the point where 80-bit numbers give each pixel its own point the
// view is held exactly and counted in certified arithmetic; until then a
// click is what it always was.
void MainWindow::ZoomAt(int x, int y)
{
    if (!AcceptsZoomClick(m_state, x, y))
        return;
    m_state.RenderDone = 0;
    if (m_deep && m_deep->Shows(m_state)) {
        ZoomDeep(*m_deep, m_state, x, y, CheckedScaling());
    } else {
        RecentreOn(m_state, x, y);
        ApplyScaling(m_state, CheckedScaling());
        m_deep.reset();
        if (PastEightyBits(m_state))
            m_deep = DeepViewOf(m_state);
    }
    if (m_deep && !PastEightyBits(m_state))
        m_deep.reset();
    m_counts.SetDeepView(m_deep);
    RenderMainView();
}

void MainWindow::PickZ0At(int x, int y)
{
    if (!AcceptsPickerClick(m_state, x, y))
        return;
    PickStartValue(m_state, x, y);
    RenderMainView();
}

void MainWindow::SpreadChanged()
{
    m_state.ColorSpread = spreadSlider->value();
}

void MainWindow::NmaxChanged()
{
    m_state.Nmax = NmaxForPosition(nmaxSlider->value());
}

void MainWindow::SelectFractal(std::uint8_t kind)
{
    SelectFractalKind(m_state, kind);
    RenderMainView();
}

void MainWindow::SelectColourMode(std::uint8_t mode)
{
    m_state.ColorMode = mode;
    RenderMainView();
}

void MainWindow::RenderMainView()
{
    if (m_terminating)
        return;  // the window is closing: nothing more is drawn
    m_sinceViewRefresh.start();
    ++m_renderDepth;
    RunMainRender(m_state, m_colouring, *m_random, *this, m_counts);
    --m_renderDepth;
    if (m_renderDepth < MaxRenderNesting) {
        m_inputHold->Release();
        if (std::exchange(m_paintWaits, false))
            QueueViewPaint();
    }
    m_viewChanged.Clear();
    view->update();
}

void MainWindow::DrawPicker(const ExplorationState& s)
{
    m_surface->Draw(PickerStroke, [s, light = palette().color(QPalette::Light)](QImage& surface) {
        zorvix::DrawPicker(surface, s, light);
    });
    m_surface->update(PickerDiscBox(s).adjusted(-3, -3, 3, 3));
}

void MainWindow::DrawParameterTexts(const ExplorationState& s)
{
    m_surface->Draw(ParameterTextsStroke, [s, font = font(), separator = m_separator](QImage& surface) {
        zorvix::DrawParameterTexts(surface, s, font, separator);
    });
    m_surface->update();
}

void MainWindow::SetViewPixel(Coord16 x, Coord16 y, Colour c)
{
    if (SetPixelClipped(view->Surface(), x, y, c))
        m_viewChanged.Add(x, y);
}

PaletteSwitches MainWindow::Palette()
{
    return {redBox->isChecked(), greenBox->isChecked(), blueBox->isChecked()};
}

bool MainWindow::PumpEvents()
{
    if (m_sinceViewRefresh.elapsed() >= ViewRefreshMs) {
        if (!m_viewChanged.IsEmpty())
            view->update(m_viewChanged.Take());
        m_sinceViewRefresh.restart();
    }
    if (m_renderDepth < MaxRenderNesting)
        m_pump->Run(QEventLoop::AllEvents);
    else
        m_inputHold->HoldDuring([this] { m_pump->Run(QEventLoop::ExcludeUserInputEvents); });
    return m_terminating;
}

void MainWindow::SelectFrame()
{
    if (m_state.Started) {
        m_state.FrameIndex = frameSelector->value() - 2;
        QApplication::setOverrideCursor(Qt::WaitCursor);  // the frame lets no events in
        RenderGalleryFrame();
        QApplication::restoreOverrideCursor();
        // Kept under its frame: the frame's next captions wipe these.
        gallery->Draw(m_state.FrameIndex, [s = m_state, separator = m_separator](QImage& picture) {
            DrawFrameCaptions(picture, s, SansFont(11), separator);
        });
        gallery->update();
    }
    if (frameSelector->value() == 7)
        frameSelector->setEnabled(false);
}

void MainWindow::RenderGalleryFrame()
{
    RunGalleryRender(m_state, m_colouring, Palette(), gallery->Surface(), m_counts);
    gallery->TakePixels(FrameArea(FrameAt(m_state.FrameIndex)));
}

void MainWindow::WhitenGalleryAndReset()
{
    WhitenGallery(gallery->Surface());
    gallery->TakeWholePicture();
    gallery->update();
    frameSelector->setEnabled(true);
    frameSelector->setValue(1);  // runs SelectFrame when the value changes
}

void MainWindow::ClearGallery()
{
    WhitenGalleryAndReset();
}

void MainWindow::CopyGallery()
{
    QGuiApplication::clipboard()->setImage(gallery->Surface());
}

// The command line of the view as the window holds it, with the last main
// render's colour draws.
void MainWindow::CopyLocation()
{
    const DeepView* deep = m_deep && m_deep->Shows(m_state) ? &*m_deep : nullptr;
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(LocationCommand(m_state, m_colouring, Palette(), deep)));
}

void MainWindow::CutGallery()
{
    CopyGallery();
    WhitenGalleryAndReset();
}

void MainWindow::Save()
{
    if (fileName.isEmpty()) {
        SaveAs();
        return;
    }
    QString error;
    if (!WritePictureFile(fileName, gallery->Surface(), &error))
        ShowFileError(this, error);  // fileName keeps the failing name for the next Save
}

void MainWindow::SaveAs()
{
    QString chosen;
    if (!saveDialog->AskForName(&chosen))
        return;
    fileName = chosen;
    Save();
}

void MainWindow::ShowComments()
{
    ShowFreshDialog<CommentsBox>(this);
}

void MainWindow::ShowAbout()
{
    ShowFreshDialog<AboutBox>(this, DefaultViewPicture(QSize(209, 159)));
}

void MainWindow::Exit()
{
    close();
}

void MainWindow::ConfirmClose(bool& canClose)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Are you sure?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    // A Yes takes effect at once: a repaint of the view run by the box's own
    // loop before it returns must not start a render of a closing window.
    connect(&box, &QMessageBox::buttonClicked, this, [this, &box](QAbstractButton* button) {
        if (box.standardButton(button) == QMessageBox::Yes)
            m_terminating = true;
    });
    canClose = box.exec() == QMessageBox::Yes;
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    bool canClose = false;
    ConfirmClose(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    m_terminating = true;  // a running render stops after the pixel in hand
    m_counts.Stop();       // and no worker outlives the window's decision to go
    e->accept();
}

namespace {

// The region the window system asks to show again. Widgets get it as paint
// events; the view needs the window system's own request, which only the
// expose event carries.
QRegion ExposedRegion(const QExposeEvent* e)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return e->region();
    QT_WARNING_POP
}

}  // namespace

// Expose requests of the top-level window that reach the view are its paint
// requests. They run after the window system's handling of the expose, not
// inside it.
bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() && !m_paintQueued
        && ExposedRegion(static_cast<QExposeEvent*>(e)).intersects(QRect(view->mapTo(this, QPoint()), view->size()))) {
        m_paintQueued = true;
        QueueViewPaint();
    }
    return QMainWindow::eventFilter(watched, e);
}

// A paint of the view starts a render. While renders are nested as deep as
// they may go it waits, like the user's input, until a level has returned:
// the window system may expose the view again and again, and each paint
// would nest one render more.
void MainWindow::QueueViewPaint()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_renderDepth >= MaxRenderNesting) {
                m_paintWaits = true;
                return;
            }
            m_paintQueued = false;
            RedrawView();
        },
        Qt::QueuedConnection);
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_centred && windowHandle()) {
        m_centred = true;
        windowHandle()->installEventFilter(this);
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
}

}  // namespace zorvix
