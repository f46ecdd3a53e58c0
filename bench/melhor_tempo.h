#pragma once
// The benchmarks' measure: the best of five runs of a piece of work, in milliseconds.
#include <algorithm>
#include <chrono>
#include <functional>

namespace arbenta::bench {

inline double melhor_ms(const std::function<void()>& f) {
    double melhor = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - inicio;
        melhor = std::min(melhor, d.count());
    }
    return melhor;
}

}  // namespace arbenta::bench
