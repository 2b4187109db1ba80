// The shell's and the windows' tests run under the program's own application
// object, so the error boundary and the key preview are the real ones.

#include "app/application.h"
#include "honest.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app::Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return hafeztest::runAllTests();
}
