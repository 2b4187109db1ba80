#include "honest.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef PRINT_TEST_NO_DEFAULT_PRINTER
    // Before the first look-up: the CUPS library reads CUPS_SERVER once.
    if (!qEnvironmentVariableIsEmpty("HAFEZ_CUPS_NODEFAULT_SERVER"))
        qputenv("CUPS_SERVER", qgetenv("HAFEZ_CUPS_NODEFAULT_SERVER"));
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return hafeztest::runAllTests();
}
