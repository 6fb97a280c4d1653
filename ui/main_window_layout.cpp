// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls and menus: where each stands, its caption, font
// and range, and which handler it runs.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <utility>

#include "ui/main_window.h"
#include "ui/menus.h"
#include "window_render/gallery_render.h"

namespace zorvix {
namespace {

// The runs of blanks space the seven numbers out down the narrow, word-wrapped nmaxScale label, so
// they are part of the layout.
const QString ScaleText =
    QStringLiteral("             100                      300                    1000                  3000"
                   "                 10000               30000            100000   ");

// The parent owns the button and deletes it, as Qt does for child widgets, so callers keep the
// plain pointer and never delete it.
QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(SansFont(24));
    return button;
}

}  // namespace

// The constructor calls this before the other Create methods. Qt stacks later siblings above
// earlier ones, so within this method, too, each bevel is made before the label that stands on it:
// titleBevel at (280, 0), then titleLabel 8 pixels in at (288, 8).
void MainWindow::CreateTitleAndFrames(QWidget* surface)
{
    titleBevel = MakeBevel(surface, "titleBevel", QRect(280, 0, 473, 73), BevelKind::RaisedFrame);
    dPBevel = MakeBevel(surface, "dPBevel", QRect(50, 515, 100, 25), BevelKind::LoweredFrame);
    centreBevel = MakeBevel(surface, "centreBevel", QRect(46, 448, 107, 47), BevelKind::LoweredFrame);
    z0Bevel = MakeBevel(surface, "z0Bevel", QRect(448, 466, 73, 49), BevelKind::LoweredFrame);
    titleLabel =
        MakeLabel(surface, "titleLabel", QRect(288, 8, 454, 55), QStringLiteral(" MANDELBROT SET "), SerifFont(48));
    PaintBackground(titleLabel, Qt::white);
    copyrightSign =
        MakeLabel(surface, "copyrightSign", QRect(444, 684, 11, 20), QStringLiteral("\u00A9"), SansFont(16));
    copyrightText = MakeLabel(surface, "copyrightText", QRect(456, 688, 124, 26),
                              QStringLiteral("2026 The Zorvix developers"), SansFont(12));
    copyrightText->setWordWrap(true);
}

// The bevel leaves 8 pixels on each side of the view: 400 + 2 * 8 = 416 wide and 300 + 2 * 8 = 316
// high, with the view at (8 + 8, 92 + 8). LocationCommand tests its arithmetic for the same 400 x
// 300, so a new view size has to be changed there as well.
void MainWindow::CreateViewControls(QWidget* surface)
{
    viewBevel = MakeBevel(surface, "viewBevel", QRect(8, 92, 416, 316), BevelKind::LoweredBox);
    view = new PictureWidget(surface, QSize(400, 300), palette().color(QPalette::Button));
    view->setObjectName(QStringLiteral("view"));
    view->move(16, 100);
    view->SetMouseDown([this](int x, int y) { ZoomAt(x, y); });
    startButton = MakeButton(surface, "startButton", QRect(440, 280, 129, 48), QStringLiteral("Start"));
    connect(startButton, &QPushButton::clicked, this, &MainWindow::Start);
}

void MainWindow::CreateGalleryControls(QWidget* surface)
{
    // With the gallery placed 8 pixels inside, at (600, 108), this bevel leaves an equal border
    // around a picture of 406 x 556. It does not follow GalleryWidth and GalleryHeight by itself.
    galleryBevel = MakeBevel(surface, "galleryBevel", QRect(592, 100, 422, 572), BevelKind::LoweredBox);
    gallery = new PictureWidget(surface, QSize(GalleryWidth, GalleryHeight), Qt::white, OnDenseScreens::SharpStrokes);
    gallery->setObjectName(QStringLiteral("gallery"));
    gallery->move(600, 108);
    framesCaption =
        MakeLabel(surface, "framesCaption", QRect(496, 120, 86, 20), QStringLiteral(" Frames --->"), SansFont(16));
    frameSelector = new SingleStepSpinBox(surface);
    frameSelector->setObjectName(QStringLiteral("frameSelector"));
    frameSelector->setGeometry(512, 144, 57, 47);
    frameSelector->setFont(SansFont(32, true));
    // A new spin box holds 0, so setting the range already moves it to 1 and emits valueChanged.
    // The connection is made further down to keep SelectFrame from running during construction.
    frameSelector->setRange(1, 7);
    frameSelector->setValue(1);
    // The line edit is the spin box's own child, reached through findChild because QSpinBox gives
    // no public access to it.
    frameSelector->findChild<QLineEdit*>()->setReadOnly(true);  // stepped with the arrows only
    // SelectFrame takes the value minus 2 as the frame index, so 2 gives frame 0 and 7 gives frame
    // 5. At 7 it disables the selector, which WhitenGalleryAndReset enables again and puts back to
    // 1.
    connect(frameSelector, &QSpinBox::valueChanged, this, &MainWindow::SelectFrame);
    clearButton = MakeButton(surface, "clearButton", QRect(752, 680, 105, 34), QStringLiteral("Clear"));
    connect(clearButton, &QPushButton::clicked, this, &MainWindow::ClearGallery);
}

// Moving this slider only stores a new Nmax through NmaxChanged; the view keeps its picture until
// something else starts a render.
void MainWindow::CreateIterationControls(QWidget* surface)
{
    nmaxCaptionBevel = MakeBevel(surface, "nmaxCaptionBevel", QRect(328, 416, 87, 40), BevelKind::LoweredBox);
    nmaxCaption =
        MakeLabel(surface, "nmaxCaption", QRect(336, 424, 70, 23), QStringLiteral("  Nmax   "), SerifFont(21));
    PaintBackground(nmaxCaption, Qt::white);
    nmaxCaption->setWordWrap(true);
    nmaxSlider = new QSlider(Qt::Vertical, surface);
    nmaxSlider->setObjectName(QStringLiteral("nmaxSlider"));
    nmaxSlider->setGeometry(328, 457, 45, 224);
    // Range and value are set before the connection, so the starting position does not pass
    // through NmaxChanged. The same limits, 16 and 40, are given to the scale label below and must
    // change with these.
    nmaxSlider->setRange(16, 40);
    nmaxSlider->setPageStep(1);
    nmaxSlider->setTickInterval(2);
    nmaxSlider->setTickPosition(QSlider::TicksRight);
    nmaxSlider->setInvertedAppearance(true);  // the minimum at the top
    // Turns the keys round along with the appearance: Up lowers the value and so still moves the
    // handle up. With only the appearance inverted, the handle would move against the key.
    nmaxSlider->setInvertedControls(true);
    nmaxSlider->setValue(16);
    connect(nmaxSlider, &QSlider::valueChanged, this, &MainWindow::NmaxChanged);
    // From 16 to 40 in steps of 4 there are seven positions, 16, 20, 24, 28, 32, 36 and 40, as
    // many as there are numbers in ScaleText.
    nmaxScale = new ScaleLabel(ScaleText, surface, nmaxSlider, 16, 40, 4);
    nmaxScale->setObjectName(QStringLiteral("nmaxScale"));
    nmaxScale->setGeometry(376, 456, 44, 240);
    nmaxScale->setFont(SansFont(13));
    nmaxScale->setWordWrap(true);
}

// Like the Nmax slider, this one is connected after its value is set, and its handler stores
// ColorSpread without rendering.
void MainWindow::CreateColouringControls(QWidget* surface)
{
    spreadSlider = new QSlider(Qt::Horizontal, surface);
    spreadSlider->setObjectName(QStringLiteral("spreadSlider"));
    spreadSlider->setGeometry(16, 650, 305, 47);
    spreadSlider->setRange(1, 1000);
    spreadSlider->setPageStep(2);
    spreadSlider->setTickInterval(1);
    spreadSlider->setTickPosition(QSlider::TicksAbove);
    spreadSlider->setValue(335);
    connect(spreadSlider, &QSlider::valueChanged, this, &MainWindow::SpreadChanged);

    CreatePaletteBoxes(surface);
    coloursCaptionBevel = MakeBevel(surface, "coloursCaptionBevel", QRect(208, 592, 95, 41), BevelKind::LoweredBox);
    coloursCaption =
        MakeLabel(surface, "coloursCaption", QRect(216, 600, 77, 23), QStringLiteral("  Colors  "), SerifFont(21));
    PaintBackground(coloursCaption, Qt::white);
}

// The boxes have no handler of their own. Palette() reads them when a render or Copy location asks
// for the switches, so ticking one does not redraw the view.
void MainWindow::CreatePaletteBoxes(QWidget* surface)
{
    paletteGroup = new QGroupBox(QStringLiteral("Color palette"), surface);
    paletteGroup->setObjectName(QStringLiteral("paletteGroup"));
    paletteGroup->setGeometry(24, 584, 171, 57);
    paletteGroup->setFont(SansFont(13));
    // The boxes are children of paletteGroup, so it must exist before this runs, and their
    // geometry counts from its corner: redBox at (8, 24) in a group at (24, 584) stands at (32,
    // 608) on the surface.
    const auto box = [this](const char* name, QRect geometry, const char* text, bool checked) {
        auto* check = new QCheckBox(QString::fromLatin1(text), paletteGroup);
        check->setObjectName(QString::fromLatin1(name));
        check->setGeometry(geometry);
        check->setFont(SansFont(11));
        check->setChecked(checked);
        return check;
    };
    // The first Start sets the same three states again, so a change of these defaults has to be
    // made there too.
    redBox = box("redBox", QRect(8, 24, 41, 17), "RED", true);
    greenBox = box("greenBox", QRect(56, 24, 57, 17), "GREEN", true);
    blueBox = box("blueBox", QRect(120, 24, 49, 17), "BLUE", false);
    paletteGroup->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
}

// Unlike the palette boxes, the radio buttons are children of the surface, and scalingGroup is
// only the frame behind them. Their geometry is therefore in surface coordinates, and the frame is
// made first so that it lies underneath.
void MainWindow::CreateScalingControls(QWidget* surface)
{
    scalingGroup = new QGroupBox(QStringLiteral("Scaling"), surface);
    scalingGroup->setObjectName(QStringLiteral("scalingGroup"));
    scalingGroup->setGeometry(176, 428, 100, 140);
    scalingGroup->setFont(SansFont(13));
    m_scaling = new QButtonGroup(this);
    // The button group alone makes the choice exclusive: checking one button clears the others.
    m_scaling->setExclusive(true);
    const auto radio = [this, surface](const char* name, QRect geometry, const char* text, Scaling factor) {
        auto* button = new QRadioButton(QString::fromLatin1(text), surface);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        // The id is the Scaling value itself, which CheckedScaling casts back. It reads a negative
        // id as nothing checked and returns Scaling::None, so no other factor may have a negative
        // value.
        m_scaling->addButton(button, static_cast<int>(factor));
        return button;
    };
    scaleThreeQuarters = radio("scaleThreeQuarters", QRect(184, 448, 41, 17), "3/4", Scaling::ThreeQuarters);
    scaleFourThirds = radio("scaleFourThirds", QRect(232, 448, 41, 17), "4/3", Scaling::FourThirds);
    scaleHalf = radio("scaleHalf", QRect(184, 472, 49, 17), "1/2", Scaling::Half);
    scaleTwo = radio("scaleTwo", QRect(232, 472, 33, 17), "2", Scaling::Two);
    scaleOneFifth = radio("scaleOneFifth", QRect(184, 496, 41, 17), "1/5", Scaling::OneFifth);
    scaleFive = radio("scaleFive", QRect(232, 496, 33, 17), "5", Scaling::Five);
    scaleOneTenth = radio("scaleOneTenth", QRect(184, 520, 41, 17), "1/10", Scaling::OneTenth);
    scaleTen = radio("scaleTen", QRect(232, 520, 33, 17), "10", Scaling::Ten);
    scaleNone = radio("scaleNone", QRect(208, 544, 41, 17), "NO", Scaling::None);
    scaleHalf->setChecked(true);
    for (QAbstractButton* button : m_scaling->buttons())
        button->setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"));
}

// The menu owns the action. With the window as context object, the connection ends when the window
// is destroyed, so a handler that captured this is not called after that.
QAction* MainWindow::AddItem(QMenu* menu, const QString& name, const QString& caption, std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, std::move(handler));
    return action;
}

QMenu* MainWindow::AddMenu(const char* name, const QString& caption)
{
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Menus stand in the bar in the order they are added, so the call for Fractal and Color has to
// stay between Edit and Help. The constructor runs this before SetInitialState, whose EnableMenus
// call goes through the first four menu pointers. Help is not among them and stays usable before
// the first Start.
void MainWindow::CreateMenus()
{
    menuBar()->setObjectName(QStringLiteral("mainMenu"));
    fileMenu = AddMenu("fileMenu", QStringLiteral("&File"));
    saveAction = AddItem(fileMenu, QStringLiteral("saveAction"), QStringLiteral("Save"), [this] { Save(); });
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsAction =
        AddItem(fileMenu, QStringLiteral("saveAsAction"), QStringLiteral("Save As..."), [this] { SaveAs(); });
    exitSeparator = fileMenu->addSeparator();  // bound to Exit, but a separator cannot be chosen
    exitSeparator->setObjectName(QStringLiteral("exitSeparator"));
    connect(exitSeparator, &QAction::triggered, this, [this] { Exit(); });
    exitAction = AddItem(fileMenu, QStringLiteral("exitAction"), QStringLiteral("Exit"), [this] { Exit(); });

    editMenu = AddMenu("editMenu", QStringLiteral("Edit"));
    cutAction = AddItem(editMenu, QStringLiteral("cutAction"), QStringLiteral("Cut"), [this] { CutGallery(); });
    copyAction = AddItem(editMenu, QStringLiteral("copyAction"), QStringLiteral("Copy"), [this] { CopyGallery(); });
    copyLocationAction = AddItem(editMenu, QStringLiteral("copyLocationAction"), QStringLiteral("Copy location"),
                                 [this] { CopyLocation(); });
    copyLocationAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));

    CreateFractalAndColourMenus();

    helpMenu = AddMenu("helpMenu", QStringLiteral("Help"));
    commentsAction =
        AddItem(helpMenu, QStringLiteral("commentsAction"), QStringLiteral("Comments"), [this] { ShowComments(); });
    aboutAction = AddItem(helpMenu, QStringLiteral("aboutAction"), QStringLiteral("About..."), [this] { ShowAbout(); });
}

// Items follow the order of the Formulas and ColourModes tables, so a new row there gets its menu
// item without a change here.
void MainWindow::CreateFractalAndColourMenus()
{
    fractalMenu = AddMenu("fractalMenu", QStringLiteral("Fractal"));
    for (const FormulaRow& f : Formulas) {
        // The handler keeps its own copy of the kind, since it runs long after the loop variable
        // is gone.
        AddItem(fractalMenu, FractalActionName(f.kind), QString::fromLatin1(f.menuCaption),
                [this, kind = f.kind] { SelectFractal(kind); });
        // The separators all share one object name, so a search by that name has to expect
        // several.
        if (SeparatorAfter(f))
            fractalMenu->addSeparator()->setObjectName(QStringLiteral("fractalSeparator"));
    }
    colourMenu = AddMenu("colourMenu", QStringLiteral("Color"));
    for (const ColourModeRow& c : ColourModes)
        AddItem(colourMenu, ColourActionName(c.mode), QString::fromLatin1(c.name),
                [this, mode = c.mode] { SelectColourMode(mode); });
}

}  // namespace zorvix
