/*
 * Compares four boxes at once with a list, taking one list box per pass and one SSE lane per box
 * of the four, and stops at the first overlap.
 */
#include "Runtime/Interfaces/IRaycast.h"

#include <smmintrin.h>

bool AnyBoxOverlapsBoxList(const Vector4f centres[3], const Vector4f extents[3], const BoxCentreExtent* boxes,
                           int count)
{
    // Only the sign bit is set in -0.0f, so the andnot below yields the absolute value.
    const __m128 signMask = _mm_set1_ps(-0.0f);
    __m128 centre[3];
    __m128 extent[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        centre[axis] = _mm_loadu_ps(&centres[axis].x);
        extent[axis] = _mm_loadu_ps(&extents[axis].x);
    }
    for (int i = 0; i < count; ++i)
    {
        const float boxCentre[3] = {boxes[i].centre.x, boxes[i].centre.y, boxes[i].centre.z};
        const float boxExtent[3] = {boxes[i].extent.x, boxes[i].extent.y, boxes[i].extent.z};
        // Lanes start set and an axis can only clear them.
        __m128 overlap = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (int axis = 0; axis < 3; ++axis)
        {
            // Centres 5 and 2 with extents 1 and 2 give distance 3 and reach 3, which counts as
            // overlap.
            const __m128 distance = _mm_andnot_ps(signMask, _mm_sub_ps(centre[axis], _mm_set1_ps(boxCentre[axis])));
            const __m128 reach = _mm_add_ps(extent[axis], _mm_set1_ps(boxExtent[axis]));
            overlap = _mm_and_ps(overlap, _mm_cmple_ps(distance, reach));
        }
        if (_mm_movemask_ps(overlap) != 0)
            return true;
    }
    return false;
}
