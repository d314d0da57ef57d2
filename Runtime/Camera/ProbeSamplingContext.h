#pragma once
// The light-probe lighting of one frame as render-node preparation and the render loops read it, and the
// result of a light-probe search for one renderer. The scene's light probes are not part of the engine yet:
// a context holds no probe data, so every search reports none (index -1).

#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct ProbeBlendCoordinates
{
    float weights[4];
    // A tetrahedron index when tetrahedral is set, else a probe index; -1 for none.
    int32_t index;
    uint8_t tetrahedral;
};

enum ProbeSamplingContextFlags : uint8_t
{
    kProbeSamplingHasProbes = 1u << 0,
    kProbeSamplingHasTetrahedra = 1u << 1,
};

struct ProbeSamplingContext
{
    uint8_t flags = 0;
};

// Searches the probe mesh from the tetrahedron named by hint. Without probe data the coordinates' index
// becomes -1 and the answer is false, the weights and the flag left as they were.
bool FindProbeCoordinates(const ProbeSamplingContext& context, const Vector3f& position, int32_t hint,
                          ProbeBlendCoordinates& coordinates);
