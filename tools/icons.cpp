// Renders the program icon from its SVG into the PNG sizes the windows use:
//   cmake --build build --target icons
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.svg OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    QSvgRenderer svg{QString::fromLocal8Bit(argv[1])};
    if (!svg.isValid())
        return 1;
    for (int groesse : {16, 32, 48, 64, 128, 256}) {
        QImage bild(groesse, groesse, QImage::Format_ARGB32_Premultiplied);
        bild.fill(Qt::transparent);
        QPainter p(&bild);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        p.end();
        const QString datei = QStringLiteral("%1/warmex-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(groesse);
        if (!bild.save(datei))
            return 1;
    }
    return 0;
}
