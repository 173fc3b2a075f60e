#include "bench/paired_timer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

namespace {

double Seconds(const std::function<void()>& candidate, const std::function<void()>& prepare) {
    if (prepare) prepare();
    const auto start = std::chrono::steady_clock::now();
    candidate();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool Verbose() { return std::getenv("BRINDLECAST_BENCH_VERBOSE") != nullptr; }

}  // namespace

PairedTiming TimePaired(int repeats, const std::function<void()>& first,
                        const std::function<void()>& second, const std::function<void()>& prepare) {
    Seconds(first, prepare);
    Seconds(second, prepare);
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    std::vector<double> ratios;
    for (int pair = 0; pair < std::max(repeats, 1); ++pair) {
        double firstTime = 0;
        double secondTime = 0;
        if (pair % 2 == 0) {
            firstTime = Seconds(first, prepare);
            secondTime = Seconds(second, prepare);
        } else {
            secondTime = Seconds(second, prepare);
            firstTime = Seconds(first, prepare);
        }
        if (Verbose())
            std::fprintf(stderr, "  pair %d: %.4f s, %.4f s\n", pair, firstTime, secondTime);
        firstTimes.push_back(firstTime);
        secondTimes.push_back(secondTime);
        ratios.push_back(secondTime / firstTime);
    }
    return {Median(firstTimes), Median(secondTimes), Median(ratios)};
}

double TimeMedian(int repeats, const std::function<void()>& candidate,
                  const std::function<void()>& prepare) {
    Seconds(candidate, prepare);
    std::vector<double> times;
    for (int run = 0; run < std::max(repeats, 1); ++run)
        times.push_back(Seconds(candidate, prepare));
    return Median(times);
}

}  // namespace bench
