#include "honest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace hafeztest {

bool inCi()
{
    const char *ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

int runAllTests()
{
    const int status = RUN_ALL_TESTS();
    const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
    if (run.skipped_test_count() == 0)
        return status;
    // What ctest's log keeps of the run: tests/skipped.sh reads it back.
    std::set<std::string> reasons;
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *run.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestResult &result = *suite.GetTestInfo(t)->result();
            for (int p = 0; p < result.total_part_count(); ++p)
                if (result.GetTestPartResult(p).skipped())
                    reasons.insert(result.GetTestPartResult(p).message());
        }
    }
    std::printf("hafez-skipped: %d of %d cases:", run.skipped_test_count(), run.test_to_run_count());
    const char *separator = " ";
    for (const std::string &reason : reasons) {
        std::printf("%s%s", separator, reason.c_str());
        separator = "; ";
    }
    std::printf("\n");
    const bool allSkipped = run.skipped_test_count() == run.test_to_run_count();
    return status == 0 && allSkipped ? kSkipped : status;
}

} // namespace hafeztest
