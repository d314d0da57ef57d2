#pragma once
// A crowd agent's slot: its corridor first, then what the crowd's steps read and write of it.

#include "Modules/AI/Crowd/AgentCorridor.h"

enum : uint8_t
{
    kCrowdAgentIdle = 0,
    kCrowdAgentWalking = 1,
};

// Bits of CrowdAgentSlot::flags.
enum : uint8_t
{
    kCrowdAgentInPathQueue = 1 << 2,
    kCrowdAgentHasDestination = 1 << 4,
    kCrowdAgentReplan = 1 << 5,
};

struct CrowdAgentSlot
{
    AgentCorridor corridor;
    Vector3f position = Vector3f(0, 0, 0);
    float radius = 0.5f;
    bool autoRepath = true;
    uint8_t state = kCrowdAgentIdle;
    uint8_t flags = 0;
};
