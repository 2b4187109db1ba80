// The main of the test programs that need no Qt application.

#include "honest.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return hafeztest::runAllTests();
}
