#include "Runtime/Camera/ProbeSamplingContext.h"

bool FindProbeCoordinates(const ProbeSamplingContext&, const Vector3f&, int32_t, ProbeBlendCoordinates& coordinates)
{
    // No context carries a probe mesh yet, so there is nothing to search.
    coordinates.index = -1;
    return false;
}
