#include "ui/save_picture_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QtEndian>
#include <cstdlib>
#include <iterator>

#include "ui/picture_file.h"

namespace zorvix {
namespace {

struct PictureType {
    const char* description;
    const char* patterns;  // separated by semicolons
};

constexpr PictureType kTypes[] = {
    {"All (*.bmp;*.ico;*.emf;*.wmf)", "*.bmp;*.ico;*.emf;*.wmf"},
    {"Bitmaps (*.bmp)", "*.bmp"},
    {"Icons (*.ico)", "*.ico"},
    {"Enhanced Metafiles (*.emf)", "*.emf"},
    {"Metafiles (*.wmf)", "*.wmf"},
};

// A preview never decodes more than this, whatever a file's header claims.
constexpr qint64 kMaxPreviewBytes = qint64{64} << 20;
constexpr int kAllocationLimitMiB = 64;
constexpr int kMaxPreviewSide = 8192;

[[nodiscard]] bool DecodableSize(QSize size)
{
    return !size.isEmpty() && size.width() <= kMaxPreviewSide && size.height() <= kMaxPreviewSide
        && qint64{size.width()} * size.height() * 4 <= kMaxPreviewBytes;
}

// Qt decodes a bitmap whose pixel rows are cut off and leaves the missing rows
// undefined, so an uncompressed bitmap must hold every row its header announces.
[[nodiscard]] bool BitmapRowsComplete(const QString& path, qint64 fileSize)
{
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(BmpPixelOffset) : QByteArray();
    const auto* at = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() >= BmpFileHeaderBytes + 4 && qFromLittleEndian<quint32>(at + 14) < BmpInfoHeaderBytes)
        return true;  // an older, shorter header: the reader judges it
    if (head.size() < BmpPixelOffset)
        return false;
    const quint32 compression = qFromLittleEndian<quint32>(at + 30);
    if (compression != 0 && compression != 3)
        return true;  // packed rows have no length to check here: the reader judges them
    const qint64 width = qFromLittleEndian<qint32>(at + 18);
    const qint64 height = std::llabs(qFromLittleEndian<qint32>(at + 22));  // negative: rows top-down
    const qint64 rowBytes = (width * qFromLittleEndian<quint16>(at + 28) + 31) / 32 * 4;
    return qFromLittleEndian<quint32>(at + 10) + rowBytes * height <= fileSize;
}

}  // namespace

QStringList PictureTypeDescriptions()
{
    QStringList descriptions;
    for (const PictureType& type : kTypes)
        descriptions << QString::fromLatin1(type.description);
    return descriptions;
}

QPixmap PreviewOf(const QString& path, QSize box)
{
    const QFileInfo info(path);
    // Regular files only: opening a pipe or a device could block the dialog or never end.
    if (!info.isFile() || info.size() == 0 || info.size() > kMaxPreviewBytes)
        return {};
    QImageReader::setAllocationLimit(kAllocationLimitMiB);  // process-wide; previews are the only reader
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);  // our bitmaps may well be named .emf or .ico
    QImage picture;
    if (!DecodableSize(reader.size()) || (reader.format() == "bmp" && !BitmapRowsComplete(path, info.size()))
        || !reader.read(&picture))
        return {};
    if (picture.width() > box.width() || picture.height() > box.height())
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(picture);
}

TSavePictureDialog::TSavePictureDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("SavePictureDialog1"));
    setOption(QFileDialog::DontUseNativeDialog);  // the preview lives in the dialog's own layout
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QString());  // a name typed without an extension is used as typed
    m_types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    m_name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    m_files = findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    Q_ASSERT(m_types && m_name && m_files);
    SetUpTypes();
    AddPreview();
    connect(this, &QFileDialog::currentChanged, this, &TSavePictureDialog::ShowPreview);
}

void TSavePictureDialog::SetUpTypes()
{
    setNameFilters(PictureTypeDescriptions());
    // Qt takes a type's patterns as separated by blanks and, on a change of
    // type, rewrites the extension of the typed name. Ours are separated by
    // semicolons and the name stays as typed, so the choice of type is ours.
    disconnect(m_types, &QComboBox::activated, this, nullptr);
    connect(m_types, &QComboBox::activated, this, &TSavePictureDialog::UseType);
    UseType(0);
}

void TSavePictureDialog::UseType(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kTypes)))
        return;
    m_files->setNameFilters(QString::fromLatin1(kTypes[index].patterns).split(QLatin1Char(';')));
}

void TSavePictureDialog::AddPreview()
{
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setFixedSize(PreviewBox);
    m_preview->setAlignment(Qt::AlignCenter);
    // Beside the file list, which fills the second row of the dialog's grid.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_preview, 1, grid->columnCount(), Qt::AlignTop);
    else if (layout())
        layout()->addWidget(m_preview);
    ShowPreview(QString());
}

void TSavePictureDialog::ShowPreview(const QString& path)
{
    const QPixmap picture = PreviewOf(path);
    if (picture.isNull())
        m_preview->setText(tr("No preview"));
    else
        m_preview->setPixmap(picture);
}

void TSavePictureDialog::RestoreConfirmed()
{
    m_types->setCurrentIndex(m_confirmedType);
    UseType(m_confirmedType);
    if (m_confirmedName.isEmpty())
        m_name->clear();
    else
        selectFile(m_confirmedName);
    ShowPreview(m_confirmedName);
}

bool TSavePictureDialog::AskForName(QString* fileName)
{
    RestoreConfirmed();
    std::optional<QString> chosen;
    if (m_answerer)
        chosen = m_answerer(*this);
    else if (exec() == QDialog::Accepted)
        chosen = selectedFiles().value(0);
    if (!chosen || chosen->isEmpty())
        return false;
    m_confirmedName = *chosen;
    m_confirmedType = m_types->currentIndex();
    *fileName = *chosen;
    return true;
}

}  // namespace zorvix
