#include "honest.h"

#include <QGuiApplication>

// The document builder needs fonts, so the tests run inside a
// QGuiApplication (offscreen).
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return hafeztest::runAllTests();
}
