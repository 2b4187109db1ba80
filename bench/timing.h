#pragma once
// Timing for the benchmarks: the best of several rounds, in milliseconds, so a
// round disturbed by the rest of the machine does not count.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

inline double bestOf(int rounds, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}
