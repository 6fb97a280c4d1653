#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "render/preview_picture.h"
#include "ui/Unit1.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvix"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(zorvix::DefaultViewPicture(QSize(64, 64)))));
    zorvix::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
