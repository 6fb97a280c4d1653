#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("MANDELBROT  SET  &  ANALOGOUS  SETS"));
    label.show();
    return QApplication::exec();
}
