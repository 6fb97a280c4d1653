// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The save-picture dialog: one object for the life of the main window, so it
// reopens with the name and the file type last confirmed in it.

#include <QFileDialog>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;

namespace zorvix {

inline constexpr QSize PreviewBox{160, 120};

// The file types offered, their patterns separated by semicolons; every type
// is written as a bitmap all the same.
[[nodiscard]] QStringList PictureTypeDescriptions();

// A picture of the file scaled down to fit the box, or a null pixmap when the
// file is no readable picture: missing, not a regular file on a disk, empty,
// damaged, in a format the preview does not decode, or larger than a preview
// should ever decode. Never opens anything but a regular file and never waits
// on one.
[[nodiscard]] QPixmap PreviewOf(const QString& path, QSize box = PreviewBox);

class SavePictureDialog : public QFileDialog {
    Q_OBJECT
public:
    // Stands in for the user in tests: the name to confirm, or nothing to cancel.
    using Answerer = std::function<std::optional<QString>(SavePictureDialog& dialog)>;

    explicit SavePictureDialog(QWidget* parent = nullptr);

    // Opens the dialog with the last confirmed name and type. True, with the
    // chosen full path in *fileName, when the user confirms a name. Use this
    // rather than exec(), which alone would keep a cancelled change.
    [[nodiscard]] bool AskForName(QString* fileName);
    void SetAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }

    [[nodiscard]] QString ConfirmedName() const { return m_confirmedName; }
    [[nodiscard]] int ConfirmedType() const noexcept { return m_confirmedType; }
    [[nodiscard]] QLabel* Preview() const noexcept { return m_preview; }

private:
    void SetUpTypes();
    void AddPreview();
    void UseType(int index);
    void UseEntryOnlyIcons();
    void RestoreConfirmed();
    void ShowPreview(const QString& path);

    QComboBox* m_types = nullptr;
    QLineEdit* m_name = nullptr;
    QFileSystemModel* m_files = nullptr;
    QLabel* m_preview = nullptr;
    QString m_confirmedName;  // full path; empty until a name is confirmed
    int m_confirmedType = 0;
    Answerer m_answerer;
};

}  // namespace zorvix
