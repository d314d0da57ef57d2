#pragma once
// Reads and writes the enabled flag, weight and time of every state of a legacy Animation as 12-byte
// records (enabled byte, three reserved bytes, weight, time), in the order of its state list.

#include <cstdint>

class Animation;

class IAnimationStateNetworkProvider
{
public:
    static constexpr int32_t kStateRecordSize = 12;

    virtual int32_t GetStateCount(Animation& animation) = 0;
    // Counts above GetStateCount handle GetStateCount records.
    virtual void GetStates(Animation& animation, uint8_t* buffer, int32_t count) = 0;
    virtual void SetStates(Animation& animation, const uint8_t* buffer, int32_t count) = 0;

protected:
    ~IAnimationStateNetworkProvider() = default;
};
