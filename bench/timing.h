#pragma once
// Timing for the benchmarks: every figure is measured in pairs with its floor
// (the work it cannot be faster than, timed right before it in the same
// round), and reported as min/median/max over the rounds, of the time and of
// the ratio to the floor. Pairing makes the ratio hold while the machine's
// speed drifts between rounds; the spread shows how noisy the machine was.

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Milliseconds of one run of `work`.
inline double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

// Several figures measured in the same rounds against one floor.
class Paired {
public:
    explicit Paired(std::vector<std::string> names) : m_names(std::move(names)), m_ms(m_names.size()) { }

    // One round: the floor's time, then each figure's time, in milliseconds.
    void add(double floorMs, const std::vector<double> &figureMs)
    {
        m_floor.push_back(floorMs);
        for (std::size_t i = 0; i < m_ms.size() && i < figureMs.size(); ++i)
            m_ms[i].push_back(figureMs[i]);
    }

    Spread floorMs() const { return spreadOf(m_floor); }
    Spread ms(std::size_t figure) const { return spreadOf(m_ms[figure]); }
    Spread ratio(std::size_t figure) const
    {
        std::vector<double> r;
        for (std::size_t k = 0; k < m_floor.size(); ++k)
            r.push_back(m_ms[figure][k] / m_floor[k]);
        return spreadOf(r);
    }
    int rounds() const { return int(m_floor.size()); }

    // "name   median ms   x floor min / median / max", one line a figure,
    // under a line for the floor itself.
    void print(const char *floorName, const char *indent = "  ") const
    {
        const Spread f = floorMs();
        std::printf("%s%-34s %9.3f ms  (min %.3f, max %.3f; %d paired rounds)\n", indent, floorName, f.median,
                    f.min, f.max, rounds());
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            const Spread t = ms(i), r = ratio(i);
            std::printf("%s  %-32s %9.3f ms  x floor: min %.2f  median %.2f  max %.2f\n", indent,
                        m_names[i].c_str(), t.median, r.min, r.median, r.max);
        }
    }

private:
    std::vector<std::string> m_names;
    std::vector<double> m_floor;
    std::vector<std::vector<double>> m_ms;
};

// One figure against its floor: `rounds` rounds after one unmeasured warm-up
// round of each.
inline Paired pairWith(int rounds, const std::string &name, const std::function<void()> &floor,
                       const std::function<void()> &work)
{
    floor();
    work();
    Paired paired({name});
    for (int k = 0; k < rounds; ++k) {
        const double f = timeMs(floor);
        paired.add(f, {timeMs(work)});
    }
    return paired;
}

} // namespace bench
