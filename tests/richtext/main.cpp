#include <QGuiApplication>

#include <gtest/gtest.h>

// The document builder needs fonts, so the tests run inside a
// QGuiApplication (offscreen).
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
