// Paints the window pictures into resources/: image1.jpg (splash),
// image2.jpg (main menu), image3.jpg (search), image4.jpg (reader), as
// baseline JPEG, which is what the picture decoder is asked to read.
//
//   skinpaint RESOURCES_DIR [PNG_DIR]

#include "skins.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <stdexcept>

namespace {

void save(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    if (QByteArray(format) == "jpg") {
        writer.setQuality(92);
        writer.setProgressiveScanWrite(false);
        writer.setOptimizedWrite(true);
    }
    if (!writer.write(image))
        throw std::runtime_error((path + ": " + writer.errorString()).toStdString());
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
        const QList<QImage> images{skins::splash(), skins::mainMenu(), skins::search(), skins::reader()};
        for (int i = 0; i < images.size(); ++i) {
            const QString name = QStringLiteral("image%1").arg(i + 1);
            save(images[i], out.filePath(name + ".jpg"), "jpg");
            if (argc == 3)
                save(images[i], QDir(QString::fromLocal8Bit(argv[2])).filePath(name + ".png"), "png");
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "skinpaint: %s\n", e.what());
        return 1;
    }
    return 0;
}
