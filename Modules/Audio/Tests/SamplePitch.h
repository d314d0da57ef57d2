#pragma once
// The pitch of a tone played by splicing grains: the median time between its upward zero crossings. A
// spectrum's peak is no measure there, since every splice jumps the tone's phase and spreads its line into
// sidebands one block rate apart, while each grain keeps the tone's own period; a splice disturbs only the one
// period it falls in.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace providerpitch
{
// Hz; 0 when fewer than three crossings are found.
inline double MedianPeriodPitch(const std::vector<float>& samples, int rate)
{
    std::vector<double> crossings;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            crossings.push_back(double(i - 1) + double(samples[i - 1]) / double(samples[i - 1] - samples[i]));
    if (crossings.size() < 3)
        return 0.0;
    std::vector<double> periods;
    for (size_t i = 1; i < crossings.size(); ++i)
        periods.push_back(crossings[i] - crossings[i - 1]);
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return double(rate) / periods[periods.size() / 2];
}
} // namespace providerpitch
