// bookpack make paints the book's pictures, which needs a GUI application
// (off screen).
#include "honest.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return hafeztest::runAllTests();
}
