#pragma once
// Honest test reports. A test binary whose every case skipped says so to
// ctest (exit code kSkipped, its SKIP_RETURN_CODE) instead of passing; and
// under CI=true a test that must run there fails where it would skip.

#include <gtest/gtest.h>

#include <string>

namespace hafeztest {

inline constexpr int kSkipped = 77;

// CI=true in the environment.
bool inCi();

// RUN_ALL_TESTS(), and a line with the reasons of the cases that skipped; a
// run in which cases ran and every one of them skipped returns kSkipped.
int runAllTests();

} // namespace hafeztest

// Skips the test with `reason`; under CI=true fails it instead, for a test
// that CI must run (the print spooler, mount namespaces, LibreOffice).
#define HAFEZ_SKIP_OR_FAIL_IN_CI(reason)                                                                     \
    do {                                                                                                     \
        const std::string hafezSkipReason_ = (reason);                                                       \
        if (::hafeztest::inCi())                                                                             \
            GTEST_FAIL() << hafezSkipReason_ << " (CI=true: this test must run)";                            \
        GTEST_SKIP() << hafezSkipReason_;                                                                    \
    } while (0)
