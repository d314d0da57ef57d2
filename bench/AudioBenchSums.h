#pragma once
// Shared by the audio benchmarks whose sides print a sum of what they made. The sum of a side's last block (or
// frame) depends on how many it made, which differs between sides in a full run; the sum of its first does not,
// so each side keeps it from its first iteration and the pair compares it in every run: a silent side fails
// whatever its run length.

#include "FMOD/FMODHost.h"

#include <cstddef>
#include <vector>

// The sum of a side's first block: the first call computes and keeps it, later calls do nothing.
class FirstBlockSum
{
public:
    template <class Sum> void Keep(Sum&& sum)
    {
        if (m_Kept)
            return;
        m_Value = sum();
        m_Kept = true;
    }
    double Value() const { return m_Value; }

private:
    double m_Value = 0.0;
    bool m_Kept = false;
};

// The sum of the one block the kit's capture holds, of the given number of samples; 0 when it holds another.
template <class Sum> double CapturedBlockSum(FMOD::System* system, size_t samples, Sum&& sum)
{
    const std::vector<float>& made = FMOD::Host::CapturedSamples(system);
    return made.size() == samples ? sum(made.data()) : 0.0;
}
