#include "honest.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The view tests need a widget application; headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return hafeztest::runAllTests();
}
