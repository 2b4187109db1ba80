// Paints the program's icon into resources/icons: N.png for each size the
// desktop asks for, and emblem.svg. With PNG_DIR, also the Divan's window
// pictures as PNG files to look at (imageN.png, imageN@2x.png); the JPEG
// pictures the book carries come from its manuscript (bookgen).
//
//   skinpaint RESOURCES_DIR [PNG_DIR]

#include "skins.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <stdexcept>

namespace {

void save(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    if (!writer.write(image))
        throw std::runtime_error((path + ": " + writer.errorString()).toStdString());
}

// The sizes of the hicolor icon theme's application folders.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

void saveIcons(const QDir &out)
{
    if (!out.mkpath(QStringLiteral(".")))
        throw std::runtime_error((out.path() + ": cannot make the folder").toStdString());
    for (int size : kIconSizes)
        save(skins::emblem(size), out.filePath(QStringLiteral("%1.png").arg(size)), "png");

    const QString svg = out.filePath(QStringLiteral("emblem.svg"));
    QSvgGenerator generator;
    generator.setFileName(svg);
    generator.setSize(QSize(64, 64));
    generator.setViewBox(QRectF(0, 0, 64, 64));
    generator.setTitle(QStringLiteral("دیوان حافظ"));
    QPainter p;
    if (!p.begin(&generator))
        throw std::runtime_error((svg + ": cannot write").toStdString());
    skins::emblem(p, 64);
    p.end();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: skinpaint RESOURCES_DIR [PNG_DIR]\n");
        return 2;
    }
    try {
        const QDir out(QString::fromLocal8Bit(argv[1]));
        // The same pictures the Divan carries (bookgen writes them as JPEG).
        const skins::Skin skin = skins::divan();
        if (argc == 3) {
            const QDir png(QString::fromLocal8Bit(argv[2]));
            if (!png.mkpath(QStringLiteral(".")))
                throw std::runtime_error((png.path() + ": cannot make the folder").toStdString());
            for (int k : skins::kDivanPictures) {
                for (int scale : {1, 2}) {
                    const QString name = QStringLiteral("image%1%2")
                                             .arg(k)
                                             .arg(scale == 1 ? QString() : QStringLiteral("@2x"));
                    save(skins::kPainters[k - 1](skin, scale), png.filePath(name + ".png"), "png");
                }
            }
        }
        saveIcons(QDir(out.filePath(QStringLiteral("icons"))));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "skinpaint: %s\n", e.what());
        return 1;
    }
    return 0;
}
