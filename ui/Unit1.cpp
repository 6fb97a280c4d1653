// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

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
#include "render/gallery_render.h"
#include "render/preview_picture.h"
#include "render/surface.h"
#include "render/window_surface.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/input_hold.h"
#include "ui/menus.h"
#include "ui/picture_file.h"
#include "ui/save_picture_dialog.h"

namespace zorvix {
namespace {

constexpr int ClientWidth = 1024;
constexpr int ClientHeight = 726;
// The view is shown again at most this often while a render runs.
constexpr qint64 ViewRefreshMs = 16;

const QString ScaleText = QStringLiteral(
    "             100                      300                    1000                  3000"
    "                 10000               30000            100000   ");

// The parent owns the button, so the raw pointer stays valid as long as the parent lives. The
// geometry is in the parent's coordinates.
QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(SansFont(24));
    return button;
}

}  // namespace

// The order matters: the surface m_form comes first because the controls are its children, and
// FormCreate comes last because it disables controls and menus that must exist by then. The Create
// methods set the starting values before they connect the change signals, so no handler runs
// during construction.
TForm1::TForm1(std::unique_ptr<RandomSource> random) : m_injectedRandom(std::move(random))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("MANDELBROT  SET  &  ANALOGOUS  SETS"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QPixmap::fromImage(DefaultViewPicture(QSize(64, 64)))));
    setFont(SansFont(11));
    m_separator = QLocale::system().decimalPoint().toStdString();

    m_form = new TPictureWidget(this, QSize(ClientWidth, ClientHeight), palette().color(QPalette::Button));
    m_form->setObjectName(QStringLiteral("FormSurface"));
    m_form->SetMouseDown([this](int x, int y) { FormMouseDown(x, y); });
    setCentralWidget(m_form);
    CreateTitleAndFrames(m_form);
    CreateViewControls(m_form);
    CreateGalleryControls(m_form);
    CreateIterationControls(m_form);
    CreateColouringControls(m_form);
    CreateScalingControls(m_form);
    CreateMenus();
    m_inputHold = new InputHold(this);
    SavePictureDialog1 = new TSavePictureDialog(this);
    SavePictureDialog1->setObjectName(QStringLiteral("SavePictureDialog1"));
    // The window keeps the size of its layout and cannot be resized. The controls and the drawing
    // on the form surface use absolute pixel positions, which nothing would adjust to another
    // size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateTitleAndFrames(QWidget* form)
{
    // Called before the other Create methods, because a child widget created later is stacked
    // above its earlier siblings. The frames must lie beneath the controls they surround.
    Bevel1 = MakeBevel(form, "Bevel1", QRect(280, 0, 473, 73), BevelKind::RaisedFrame);
    Bevel4 = MakeBevel(form, "Bevel4", QRect(50, 515, 100, 25), BevelKind::LoweredFrame);
    Bevel5 = MakeBevel(form, "Bevel5", QRect(46, 448, 107, 47), BevelKind::LoweredFrame);
    Bevel8 = MakeBevel(form, "Bevel8", QRect(448, 466, 73, 49), BevelKind::LoweredFrame);
    Label1 = MakeLabel(form, "Label1", QRect(288, 8, 454, 55), QStringLiteral(" MANDELBROT SET "), SerifFont(48));
    PaintBackground(Label1, Qt::white);
    Label5 = MakeLabel(form, "Label5", QRect(444, 684, 11, 20), QStringLiteral("\u00A9"), SansFont(16));
    Label9 = MakeLabel(form, "Label9", QRect(456, 688, 124, 26), QStringLiteral("2026 The Zorvix developers"),
                       SansFont(12));
    Label9->setWordWrap(true);
}

void TForm1::CreateViewControls(QWidget* form)
{
    Bevel7 = MakeBevel(form, "Bevel7", QRect(8, 92, 416, 316), BevelKind::LoweredBox);
    // The surface is 400 by 300, while a main render visits 401 columns and 301 rows. Column 400
    // and row 300 therefore fall outside it and are dropped in SetViewPixel. The bevel leaves a
    // border of 8 pixels on each side.
    PaintBox1 = new TPictureWidget(form, QSize(400, 300), palette().color(QPalette::Button));
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->move(16, 100);
    PaintBox1->SetMouseDown([this](int x, int y) { PaintBox1MouseDown(x, y); });
    Button1 = MakeButton(form, "Button1", QRect(440, 280, 129, 48), QStringLiteral("Start"));
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::CreateGalleryControls(QWidget* form)
{
    Bevel6 = MakeBevel(form, "Bevel6", QRect(592, 100, 422, 572), BevelKind::LoweredBox);
    Image1 = new TPictureWidget(form, QSize(GalleryWidth, GalleryHeight), Qt::white);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(600, 108);
    Label6 = MakeLabel(form, "Label6", QRect(496, 120, 86, 20), QStringLiteral(" Frames --->"), SansFont(16));
    SpinEdit2 = new TSpinEdit(form);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    SpinEdit2->setGeometry(512, 144, 57, 47);
    SpinEdit2->setFont(SansFont(32, true));
    // Value 1 is the resting position; stepping to 2 up to 7 gives the frame indices 0 to 5 in
    // SpinEdit2Change. At 7 the box is disabled until the gallery is cleared.
    SpinEdit2->setRange(1, 7);
    SpinEdit2->setValue(1);
    SpinEdit2->findChild<QLineEdit*>()->setReadOnly(true);  // stepped with the arrows only
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TForm1::SpinEdit2Change);
    Button2 = MakeButton(form, "Button2", QRect(752, 680, 105, 34), QStringLiteral("Clear"));
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
}

void TForm1::CreateIterationControls(QWidget* form)
{
    Bevel2 = MakeBevel(form, "Bevel2", QRect(328, 416, 87, 40), BevelKind::LoweredBox);
    Label2 = MakeLabel(form, "Label2", QRect(336, 424, 70, 23), QStringLiteral("  Nmax   "), SerifFont(21));
    PaintBackground(Label2, Qt::white);
    Label2->setWordWrap(true);
    TrackBar2 = new QSlider(Qt::Vertical, form);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2->setGeometry(328, 457, 45, 224);
    TrackBar2->setRange(16, 40);
    TrackBar2->setPageStep(1);
    TrackBar2->setTickInterval(2);
    TrackBar2->setTickPosition(QSlider::TicksRight);
    TrackBar2->setInvertedAppearance(true);  // the minimum at the top
    TrackBar2->setInvertedControls(true);
    TrackBar2->setValue(16);
    connect(TrackBar2, &QSlider::valueChanged, this, &TForm1::TrackBar2Change);
    Label4 = new TScaleLabel(ScaleText, form, TrackBar2, 16, 40, 4);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(376, 456, 44, 240);
    Label4->setFont(SansFont(13));
    Label4->setWordWrap(true);
}

void TForm1::CreateColouringControls(QWidget* form)
{
    TrackBar1 = new QSlider(Qt::Horizontal, form);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(16, 650, 305, 47);
    TrackBar1->setRange(1, 1000);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickInterval(1);
    TrackBar1->setTickPosition(QSlider::TicksAbove);
    TrackBar1->setValue(335);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);

    CreatePaletteBoxes(form);
    Bevel3 = MakeBevel(form, "Bevel3", QRect(208, 592, 95, 41), BevelKind::LoweredBox);
    Label3 = MakeLabel(form, "Label3", QRect(216, 600, 77, 23), QStringLiteral("  Colors  "), SerifFont(21));
    PaintBackground(Label3, Qt::white);
}

void TForm1::CreatePaletteBoxes(QWidget* form)
{
    GroupBox1 = new QGroupBox(QStringLiteral("Color palette"), form);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(24, 584, 171, 57);
    GroupBox1->setFont(SansFont(13));
    // The geometry is relative to GroupBox1, the boxes' parent. No signal is connected: Palette()
    // reads the ticks when it is called, so a tick alone starts no render.
    const auto box = [this](const char* name, QRect geometry, const char* text, bool checked) {
        auto* check = new QCheckBox(QString::fromLatin1(text), GroupBox1);
        check->setObjectName(QString::fromLatin1(name));
        check->setGeometry(geometry);
        check->setFont(SansFont(11));
        check->setChecked(checked);
        return check;
    };
    CheckBox1 = box("CheckBox1", QRect(8, 24, 41, 17), "RED", true);
    CheckBox2 = box("CheckBox2", QRect(56, 24, 57, 17), "GREEN", true);
    CheckBox3 = box("CheckBox3", QRect(120, 24, 49, 17), "BLUE", false);
    GroupBox1->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
}

void TForm1::CreateScalingControls(QWidget* form)
{
    RadioGroup1 = new QGroupBox(QStringLiteral("Scaling"), form);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(176, 428, 100, 140);
    RadioGroup1->setFont(SansFont(13));
    m_scaling = new QButtonGroup(this);
    m_scaling->setExclusive(true);
    // The buttons are children of the form, not of RadioGroup1, so their geometry is in form
    // coordinates, and m_scaling is what ties them together. The id of each button is its Scaling
    // value, which CheckedScaling casts back. These values must not be negative, since a negative
    // id is read there as "no button checked".
    const auto radio = [this, form](const char* name, QRect geometry, const char* text, Scaling factor) {
        auto* button = new QRadioButton(QString::fromLatin1(text), form);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        m_scaling->addButton(button, static_cast<int>(factor));
        return button;
    };
    RadioButton8 = radio("RadioButton8", QRect(184, 448, 41, 17), "3/4", Scaling::ThreeQuarters);
    RadioButton9 = radio("RadioButton9", QRect(232, 448, 41, 17), "4/3", Scaling::FourThirds);
    RadioButton1 = radio("RadioButton1", QRect(184, 472, 49, 17), "1/2", Scaling::Half);
    RadioButton2 = radio("RadioButton2", QRect(232, 472, 33, 17), "2", Scaling::Two);
    RadioButton3 = radio("RadioButton3", QRect(184, 496, 41, 17), "1/5", Scaling::OneFifth);
    RadioButton4 = radio("RadioButton4", QRect(232, 496, 33, 17), "5", Scaling::Five);
    RadioButton5 = radio("RadioButton5", QRect(184, 520, 41, 17), "1/10", Scaling::OneTenth);
    RadioButton6 = radio("RadioButton6", QRect(232, 520, 33, 17), "10", Scaling::Ten);
    RadioButton7 = radio("RadioButton7", QRect(208, 544, 41, 17), "NO", Scaling::None);
    RadioButton1->setChecked(true);
    for (QAbstractButton* button : m_scaling->buttons())
        button->setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"));
}

QAction* TForm1::AddItem(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // With the form as context the connection ends when the form is destroyed, so a handler that
    // captured `this` cannot run after that.
    connect(action, &QAction::triggered, this, std::move(handler));
    return action;
}

QMenu* TForm1::AddMenu(const char* name, const QString& caption)
{
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

void TForm1::CreateMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    File1 = AddMenu("File1", QStringLiteral("&File"));
    Save1 = AddItem(File1, "Save1", QStringLiteral("Save"), [this] { Save1Click(); });
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAs1 = AddItem(File1, "SaveAs1", QStringLiteral("Save As..."), [this] { SaveAs1Click(); });
    Exit1 = File1->addSeparator();  // bound to Exit1Click, but a separator cannot be chosen
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    Exit2 = AddItem(File1, "Exit2", QStringLiteral("Exit"), [this] { Exit2Click(); });

    Edit1 = AddMenu("Edit1", QStringLiteral("Edit"));
    Cut1 = AddItem(Edit1, "Cut1", QStringLiteral("Cut"), [this] { Cut1Click(); });
    Copy1 = AddItem(Edit1, "Copy1", QStringLiteral("Copy"), [this] { Copy1Click(); });

    CreateFractalAndColorMenus();

    Help1 = AddMenu("Help1", QStringLiteral("Help"));
    About1 = AddItem(Help1, "About1", QStringLiteral("Comments"), [this] { About1Click(); });
    About2 = AddItem(Help1, "About2", QStringLiteral("About..."), [this] { About2Click(); });
}

void TForm1::CreateFractalAndColorMenus()
{
    Analog1 = AddMenu("Analog1", QStringLiteral("Fractal"));
    for (const FractalMenuItem& f : FractalMenuItems) {
        // The kind is copied into the handler, because the loop variable is gone by the time the
        // item is chosen.
        AddItem(Analog1, f.name, QString::fromLatin1(f.caption), [this, kind = f.kind] { FractalMenuClick(kind); });
        if (f.separatorAfter)
            Analog1->addSeparator()->setObjectName(QStringLiteral("N1"));
    }
    Color1 = AddMenu("Color1", QStringLiteral("Color"));
    for (const ColorMenuItem& c : ColorMenuItems)
        AddItem(Color1, c.name, QString::fromLatin1(c.caption), [this, mode = c.mode] { ColorMenuClick(mode); });
}

// A disabled menu silences its items' shortcuts too.
void TForm1::EnableMenus(bool enabled)
{
    // Help1 is left out, so its items work before the first Start. The Exit item belongs to File1
    // and is disabled with it until then; the window's own close button does not depend on this.
    for (QMenu* menu : {File1, Edit1, Analog1, Color1}) {
        menu->menuAction()->setEnabled(enabled);
        for (QAction* action : menu->actions())
            action->setEnabled(enabled);
    }
}

void TForm1::FormCreate()
{
    // An injected generator is moved out here, so it serves one call only; a second FormCreate
    // would fall back to a generator seeded from the clock.
    m_random = m_injectedRandom ? std::move(m_injectedRandom) : std::make_unique<EngineRandom>(ClockSeed());
    ResetToDefaults(m_state);
    // These values are set after ResetToDefaults so that it cannot overwrite them. Started at 0
    // keeps SpinEdit2Change from drawing a frame, and FirstStartDone at 0 keeps a paint of the
    // view from starting a render.
    m_state.Started = 0;
    SpinEdit2->setEnabled(false);
    m_state.ColorMode = 1;
    m_state.RenderDone = 1;
    EnableMenus(false);
    Button2->setEnabled(false);
    TrackBar1->setEnabled(false);
    TrackBar2->setEnabled(false);
    FillColorTables(m_colouring);
    m_state.FirstStartDone = 0;
}

void TForm1::Button1Click()
{
    m_state.Started = 1;
    // Runs once, at the first Start; later ones keep the user's scaling and palette. The flag is
    // set before DrawMandel because that render can pump events, and a paint of the view handled
    // there already tests it.
    if (!m_state.FirstStartDone) {
        EnableMenus(true);
        Button2->setEnabled(true);
        TrackBar1->setEnabled(true);
        TrackBar2->setEnabled(true);
        RadioButton1->setChecked(true);  // the set is exclusive: the others clear
        CheckBox1->setChecked(true);
        CheckBox2->setChecked(true);
        CheckBox3->setChecked(false);
        m_state.FirstStartDone = 1;
    }
    // At 7 the box stays disabled, since all its frames are used up, and Start must not bring it
    // back. WhitenGalleryAndReset does that.
    if (SpinEdit2->value() == 1)
        SpinEdit2->setEnabled(true);
    DrawMandel();
}

// A paint request renders the whole picture anew instead of showing the stored pixels. Before the
// first Start there is nothing to render.
void TForm1::PaintBox1Paint()
{
    if (m_state.FirstStartDone)
        DrawMandel();
}

Scaling TForm1::CheckedScaling() const
{
    // checkedId() is -1 when no button is checked, which counts as no scaling.
    const int id = m_scaling->checkedId();
    return id < 0 ? Scaling::None : static_cast<Scaling>(id);
}

void TForm1::PaintBox1MouseDown(int X, int Y)
{
    if (!AcceptsZoomClick(m_state, X, Y))
        return;
    // The flag is cleared before anything changes. The centre is then moved on the state as it
    // stood at the click, and the scaling is applied after that.
    m_state.RenderDone = 0;
    RecentreOn(m_state, X, Y);
    ApplyScaling(m_state, CheckedScaling());
    DrawMandel();
}

// The picker is painted on the form's surface and is no widget of its own, so its clicks arrive
// here in form coordinates. Clicks elsewhere on the bare form come here too and are turned away by
// the test.
void TForm1::FormMouseDown(int X, int Y)
{
    if (!AcceptsPickerClick(m_state, X, Y))
        return;
    PickStartValue(m_state, X, Y);
    DrawMandel();
}

void TForm1::TrackBar1Change()
{
    m_state.ColorSpread = TrackBar1->value();
}

void TForm1::TrackBar2Change()
{
    // No render is started here. If one is under way, it takes the new limit from its next pixel,
    // and at 100 or below it stops pumping events; otherwise the limit waits for the next render.
    m_state.Nmax = NmaxForPosition(TrackBar2->value());
}

void TForm1::FractalMenuClick(std::uint8_t kind)
{
    SelectFractalKind(m_state, kind);
    DrawMandel();
}

void TForm1::ColorMenuClick(std::uint8_t mode)
{
    m_state.ColorMode = mode;
    DrawMandel();
}

// Can be entered again from its own render: RunMainRender calls PumpEvents, whose events may run a
// handler that calls DrawMandel. All levels share m_state, so a nested render moves the position
// from which the outer one goes on.
void TForm1::DrawMandel()
{
    if (m_terminating)
        return;  // the window is closing: nothing more is drawn
    m_sinceViewRefresh.start();
    ++m_renderDepth;
    RunMainRender(m_state, m_colouring, *m_random, *this, m_counts);
    --m_renderDepth;
    // A render that ran at depth 200 returns to 199 here, which is the moment when held input is
    // let go and a waiting paint may be posted again. exchange() clears the flag first, so one
    // waiting paint is posted once.
    if (m_renderDepth < MaxRenderNesting) {
        m_inputHold->Release();
        if (std::exchange(m_paintWaits, false))
            QueueViewPaint();
    }
    // The whole view is shown next, so the area collected so far is no longer needed.
    m_viewChanged.Clear();
    PaintBox1->update();
}

void TForm1::DrawPicker(const ExplorationState& s)
{
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    zorvix::DrawPicker(m_form->Surface(), s, palette().color(QPalette::Light));
    // The three extra pixels on each side cover what is drawn over the edge of the disc, such as a
    // dot at its rim. The box (440, 350, 100, 100) becomes (437, 347, 106, 106).
    m_form->update(PickerDiscBox(s).adjusted(-3, -3, 3, 3));
}

void TForm1::DrawParameterTexts(const ExplorationState& s)
{
    zorvix::DrawParameterTexts(m_form->Surface(), s, font(), m_separator);
    m_form->update();
}

void TForm1::SetViewPixel(Coord16 x, Coord16 y, Colour c)
{
    // Coordinates outside the surface are expected, for example column 400 or a row that has
    // wrapped to 65534. They write nothing and must not widen the area to be shown again.
    if (SetPixelClipped(PaintBox1->Surface(), x, y, c))
        m_viewChanged.Add(x, y);
}

PaletteSwitches TForm1::Palette()
{
    return {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()};
}

// The render calls this between pixels while Nmax is above 100. The repaint is requested before
// the events are processed, so the same call can show it, and Take() hands over the collected area
// so that the next one starts empty.
bool TForm1::PumpEvents()
{
    if (m_sinceViewRefresh.elapsed() >= ViewRefreshMs) {
        if (!m_viewChanged.IsEmpty())
            PaintBox1->update(m_viewChanged.Take());
        m_sinceViewRefresh.restart();
    }
    // The outermost render has depth 1. At depth 199 a click can still start render 200; that one
    // processes events without user input, so no click or key can nest a render deeper.
    if (m_renderDepth < MaxRenderNesting)
        QCoreApplication::processEvents();
    else
        m_inputHold->HoldDuring([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    // Read after the events have run, because closeEvent may have set it in this very call. Each
    // nested level sees it in turn, so all of them unwind.
    return m_terminating;
}

void TForm1::SpinEdit2Change()
{
    if (m_state.Started) {
        // Value 2 gives frame 0 and value 7 gives frame 5. The captions are drawn after the frame
        // so that they lie on top of it.
        m_state.FrameIndex = SpinEdit2->value() - 2;
        QApplication::setOverrideCursor(Qt::WaitCursor);  // the frame lets no events in
        DrawMandel2();
        QApplication::restoreOverrideCursor();
        DrawFrameCaptions(Image1->Surface(), m_state, SansFont(11), m_separator);
        Image1->update();
    }
    if (SpinEdit2->value() == 7)
        SpinEdit2->setEnabled(false);
}

void TForm1::DrawMandel2()
{
    // The frame uses the same m_state as the main render. If it is chosen from a main render's
    // event pumping, it moves the current position, and that render continues from where the frame
    // left it.
    RunGalleryRender(m_state, m_colouring, Palette(), Image1->Surface(), m_counts);
}

void TForm1::WhitenGalleryAndReset()
{
    WhitenGallery(Image1->Surface());
    Image1->update();
    // Enabled first, since the box is disabled after frame 7. The white picture must be in place
    // by then as well, because setValue runs the handler at once, with a frame index of 1 - 2 =
    // -1. If the value is already 1, no signal is sent.
    SpinEdit2->setEnabled(true);
    SpinEdit2->setValue(1);  // runs SpinEdit2Change when the value changes
}

void TForm1::Button2Click()
{
    WhitenGalleryAndReset();
}

void TForm1::Copy1Click()
{
    QGuiApplication::clipboard()->setImage(Image1->Surface());
}

void TForm1::Cut1Click()
{
    // The copy must come first, as the next call wipes the picture.
    Copy1Click();
    WhitenGalleryAndReset();
}

void TForm1::Save1Click()
{
    // Save1Click and SaveAs1Click call each other. This ends because SaveAs1Click stores the
    // chosen name before it returns here; an empty name would bring up the dialog again.
    // Cancelling the dialog leaves FileName as it was and saves nothing.
    if (FileName.isEmpty()) {
        SaveAs1Click();
        return;
    }
    QString error;
    if (!WritePictureFile(FileName, Image1->Surface(), &error))
        ShowFileError(this, error);  // FileName keeps the failing name for the next Save
}

void TForm1::SaveAs1Click()
{
    QString chosen;
    if (!SavePictureDialog1->AskForName(&chosen))
        return;
    FileName = chosen;
    Save1Click();
}

void TForm1::About1Click()
{
    ShowFreshDialog<TAboutBox1>(this);
}

void TForm1::About2Click()
{
    ShowFreshDialog<TAboutBox>(this, DefaultViewPicture(QSize(209, 159)));
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::Exit2Click()
{
    close();
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Are you sure?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    // A Yes takes effect at once: a repaint of the view run by the box's own
    // loop before it returns must not start a render of a closing window.
    connect(&box, &QMessageBox::buttonClicked, this, [this, &box](QAbstractButton* button) {
        if (box.standardButton(button) == QMessageBox::Yes)
            m_terminating = true;
    });
    // exec() runs its own event loop, and `box` outlives it, so the handler's reference to it
    // stays valid. An answer other than Yes, closing the box included, keeps the window open and
    // m_terminating false.
    CanClose = box.exec() == QMessageBox::Yes;
}

void TForm1::closeEvent(QCloseEvent* e)
{
    bool CanClose = false;
    FormCloseQuery(CanClose);
    if (!CanClose) {
        e->ignore();
        return;
    }
    // Set before the workers are stopped. DrawMandel returns at once from now on, and a render
    // whose event pumping led here gets true from PumpEvents when this handler returns.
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
    // region() is marked deprecated in Qt 6; the macros silence the warning for this one call.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return e->region();
    QT_WARNING_POP
}

}  // namespace

// Expose requests of the top-level window that reach the view are its paint
// requests. They run after the window system's handling of the expose, not
// inside it.
bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    // m_paintQueued lets only one paint be pending, so a burst of exposes leads to one render.
    // mapTo turns the view's corner into window coordinates, in which the exposed region is given;
    // the view lies below the menu bar. The event is passed on in either case.
    if (e->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() && !m_paintQueued
        && ExposedRegion(static_cast<QExposeEvent*>(e)).intersects(QRect(PaintBox1->mapTo(this, QPoint()), PaintBox1->size()))) {
        m_paintQueued = true;
        QueueViewPaint();
    }
    return QMainWindow::eventFilter(watched, e);
}

// A paint of the view starts a render. While renders are nested as deep as
// they may go it waits, like the user's input, until a level has returned:
// the window system may expose the view again and again, and each paint
// would nest one render more.
void TForm1::QueueViewPaint()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // m_paintQueued stays true while the paint waits, so further exposes add nothing.
            // DrawMandel posts it again when a level returns.
            if (m_renderDepth >= MaxRenderNesting) {
                m_paintWaits = true;
                return;
            }
            // Cleared before the render starts, because that render pumps events, and an expose
            // arriving meanwhile must be able to queue the next paint.
            m_paintQueued = false;
            PaintBox1Paint();
        },
        Qt::QueuedConnection);
}

void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The native window exists only once the widget is being shown, so the filter cannot be
    // installed in the constructor. The flag limits this to the first show: a window shown again
    // stays where the user moved it, and the filter is not installed twice.
    if (!m_centred && windowHandle()) {
        m_centred = true;
        windowHandle()->installEventFilter(this);
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
}

}  // namespace zorvix
