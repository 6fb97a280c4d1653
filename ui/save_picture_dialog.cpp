// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/save_picture_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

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

// A preview never decodes more than this, whatever a file's header claims: a
// few bytes of run-length or GIF data can claim a picture of this size, and
// decoding and scaling it down must still take well under a second.
constexpr int kAllocationLimitMiB = 16;  // 2048 x 2048 at 32 bits a pixel
constexpr qint64 kMaxDecodedBytes = qint64{kAllocationLimitMiB} << 20;
constexpr int kMaxPreviewSide = 8192;
// Nor does it read a larger file; an uncompressed picture of the largest
// decodable size is smaller.
constexpr qint64 kMaxPreviewFileBytes = 2 * kMaxDecodedBytes;

// The formats whose readers have been run over damaged and hostile files.
// Others stay unpreviewed: a small progressive JPEG, for one, can keep its
// decoder busy for minutes.
constexpr const char* kPreviewFormats[] = {"bmp", "png", "gif", "ico"};

[[nodiscard]] bool DecodableSize(QSize size)
{
    return !size.isEmpty() && size.width() <= kMaxPreviewSide && size.height() <= kMaxPreviewSide
           && qint64{size.width()} * size.height() * 4 <= kMaxDecodedBytes;
}

[[nodiscard]] bool PreviewFormat(const QByteArray& format)
{
    return std::any_of(std::begin(kPreviewFormats), std::end(kPreviewFormats),
                       [&](const char* known) { return format == known; });
}

[[nodiscard]] bool PreviewableEntry(const struct stat& entry)
{
    return S_ISREG(entry.st_mode) && entry.st_size > 0 && entry.st_size <= kMaxPreviewFileBytes;
}

// File systems whose files the kernel makes up as they are read: their sizes
// say nothing, and a read may wait for good (/proc/kmsg, trace_pipe).
[[nodiscard]] bool OnKernelFileSystem(const QByteArray& nativePath)
{
#ifdef __linux__
    struct statfs volume {};
    if (::statfs(nativePath.constData(), &volume) != 0)
        return true;
    constexpr decltype(volume.f_type) kKernelVolumes[] = {
        PROC_SUPER_MAGIC,   SYSFS_MAGIC,         DEBUGFS_MAGIC,      TRACEFS_MAGIC,  SECURITYFS_MAGIC, BPF_FS_MAGIC,
        CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEVPTS_SUPER_MAGIC, EFIVARFS_MAGIC, PSTOREFS_MAGIC};
    return std::find(std::begin(kKernelVolumes), std::end(kKernelVolumes), volume.f_type) != std::end(kKernelVolumes);
#else
    Q_UNUSED(nativePath);
    return false;
#endif
}

// Opens path for reading only when it names a regular file on a disk. Opening
// anything else can wait for good (a pipe without a writer) or act on a device.
[[nodiscard]] bool OpenPreviewable(const QString& path, QFile* file)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat named {};
    if (native.isEmpty() || ::stat(native.constData(), &named) != 0 || !PreviewableEntry(named)
        || OnKernelFileSystem(native))
        return false;
    // Should the name have become a pipe since the stat, a non-blocking open still returns at once.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    const bool same = ::fstat(fd, &opened) == 0 && PreviewableEntry(opened) && opened.st_dev == named.st_dev
                      && opened.st_ino == named.st_ino;
    if (same && file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

// Qt decodes a bitmap whose pixel rows are cut off and leaves the missing rows
// undefined, so an uncompressed bitmap must hold every row its header announces.
[[nodiscard]] bool BitmapRowsComplete(const QByteArray& head, qint64 fileSize)
{
    const auto* at = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() >= BmpFileHeaderBytes + 4 && qFromLittleEndian<quint32>(at + 14) < BmpInfoHeaderBytes)
        return true;  // an older, shorter header: the reader judges it
    if (head.size() < BmpHeaderBytes)
        return false;
    const quint32 compression = qFromLittleEndian<quint32>(at + 30);
    if (compression != 0 && compression != 3)
        return true;  // packed rows have no length to check here: the reader judges them
    const qint64 width = qFromLittleEndian<qint32>(at + 18);
    const qint64 height = std::llabs(qFromLittleEndian<qint32>(at + 22));  // negative: rows top-down
    if (width <= 0 || width > kMaxPreviewSide || height > kMaxPreviewSide)
        return false;  // never previewed; checked first so that the products below cannot overflow
    const qint64 rowBytes = (width * qFromLittleEndian<quint16>(at + 28) + 31) / 32 * 4;
    return qFromLittleEndian<quint32>(at + 10) + rowBytes * height <= fileSize;
}

[[nodiscard]] QImage DecodePreview(QFile& file)
{
    const QByteArray head = file.peek(BmpHeaderBytes);
    if (head.startsWith("BM") && !BitmapRowsComplete(head, file.size()))
        return {};
    QImageReader::setAllocationLimit(kAllocationLimitMiB);  // process-wide; previews are the only reader
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);  // our bitmaps may well be named .emf or .ico
    QImage picture;
    if (!PreviewFormat(reader.format()) || !DecodableSize(reader.size()) || !reader.read(&picture))
        return {};
    return picture;
}

// Icons and type names from a directory entry alone. Qt's own provider guesses
// a file's type from its first bytes, on the user-interface thread, and for
// /proc/kmsg or a device that read may never return.
class EntryOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    [[nodiscard]] QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    [[nodiscard]] QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return SavePictureDialog::tr("Drive");
        if (info.isDir())
            return SavePictureDialog::tr("Folder");
        if (!info.isFile())
            return SavePictureDialog::tr("Special file");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? SavePictureDialog::tr("File")
                                : SavePictureDialog::tr("%1 File").arg(suffix.toUpper());
    }
};

// A child of the dialog made after the dialog's file model, so it is destroyed
// after the model that calls the provider (children go in the order they came).
struct IconProviderOwner final : QObject {
    using QObject::QObject;
    EntryOnlyIconProvider provider;
};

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
    QFile file;
    if (!OpenPreviewable(path, &file))
        return {};
    QImage picture = DecodePreview(file);
    if (picture.isNull())
        return {};
    if (picture.width() > box.width() || picture.height() > box.height())
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(picture);
}

SavePictureDialog::SavePictureDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("saveDialog"));
    setOption(QFileDialog::DontUseNativeDialog);  // the preview lives in the dialog's own layout
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QString());  // a name typed without an extension is used as typed
    m_types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    m_name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    m_files = findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    Q_ASSERT(m_types && m_name && m_files);
    UseEntryOnlyIcons();
    SetUpTypes();
    AddPreview();
    connect(this, &QFileDialog::currentChanged, this, &SavePictureDialog::ShowPreview);
}

void SavePictureDialog::UseEntryOnlyIcons()
{
    // Before the event loop runs: until then the model has asked for the icons
    // of the folders on its path only, never of a file.
    setIconProvider(&(new IconProviderOwner(this))->provider);
}

void SavePictureDialog::SetUpTypes()
{
    setNameFilters(PictureTypeDescriptions());
    // Qt takes a type's patterns as separated by blanks and, on a change of
    // type, rewrites the extension of the typed name. Ours are separated by
    // semicolons and the name stays as typed, so the choice of type is ours.
    disconnect(m_types, &QComboBox::activated, this, nullptr);
    connect(m_types, &QComboBox::activated, this, &SavePictureDialog::UseType);
    UseType(0);
}

void SavePictureDialog::UseType(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kTypes)))
        return;
    m_files->setNameFilters(QString::fromLatin1(kTypes[index].patterns).split(QLatin1Char(';')));
}

void SavePictureDialog::AddPreview()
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

void SavePictureDialog::ShowPreview(const QString& path)
{
    const QPixmap picture = PreviewOf(path);
    if (picture.isNull())
        m_preview->setText(tr("No preview"));
    else
        m_preview->setPixmap(picture);
}

void SavePictureDialog::RestoreConfirmed()
{
    m_types->setCurrentIndex(m_confirmedType);
    UseType(m_confirmedType);
    if (m_confirmedName.isEmpty())
        m_name->clear();
    else
        selectFile(m_confirmedName);
    ShowPreview(m_confirmedName);
}

bool SavePictureDialog::AskForName(QString* fileName)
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
