#pragma once
// Order statistics of timing samples.

#include <algorithm>
#include <vector>

namespace benchstats {

// The value below which the fraction q of the samples lie (nearest rank); 0 for no samples.
inline double quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t rank = std::min(samples.size() - 1, size_t(q * double(samples.size())));
    return samples[rank];
}

inline double median(const std::vector<double>& samples)
{
    return quantile(samples, 0.5);
}

inline double p99(const std::vector<double>& samples)
{
    return quantile(samples, 0.99);
}

} // namespace benchstats
