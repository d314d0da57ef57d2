#include "Modules/Physics2D/Public/PhysicsQuery2D.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Query2D
{
namespace
{
struct Candidate
{
    Collider2D* collider;
    float depth;
};
} // namespace

int32_t GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                           dynamic_array<RaycastHit2D>& hits)
{
    hits.clear();
    const float directionLength = Magnitude(direction);
    if (!(directionLength > 0.0f) || std::isnan(distance))
        return 0;
    const Vector3f unit = direction / directionLength;
    const bool endless = std::isinf(distance) && distance > 0;
    const float length = endless ? kEndlessRayLength : distance;
    const float endZ = origin.z + unit.z * length;
    // A ray that keeps its depth meets no collider standing in a plane.
    if (std::fabs(origin.z - endZ) <= 1e-6f)
        return 0;
    const float minDepth = std::min(origin.z, endZ);
    const float maxDepth = std::max(origin.z, endZ);
    const float inverse = endless ? 1.0f : 1.0f / distance;

    dynamic_array<Candidate> candidates(kMemTempAlloc);
    for (Collider2D* collider : Collider2D::GetActiveColliders())
    {
        GameObject* go = collider->GetGameObjectPtr();
        if (go == nullptr || (layerMask & (1 << (go->GetLayer() & 31))) == 0)
            continue;
        const float depth = collider->GetDepth();
        if (depth < minDepth || depth > maxDepth)
            continue;
        candidates.push_back({collider, depth});
    }
    // The order the ray reaches the depths in; colliders at one depth keep the order they were enabled in.
    const bool deeper = endZ > origin.z;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [deeper](const Candidate& a, const Candidate& b)
                     { return deeper ? a.depth < b.depth : a.depth > b.depth; });
    for (const Candidate& candidate : candidates)
    {
        // Where the ray pierces the collider's plane z = depth.
        if (std::fabs(unit.z) <= 1e-6f)
            continue;
        const float t = (candidate.depth - origin.z) / unit.z;
        if (t <= 0.0f)
            continue;
        const Vector2f pierce(origin.x + unit.x * t, origin.y + unit.y * t);
        if (!candidate.collider->OverlapPoint(pierce))
            continue;
        RaycastHit2D hit{};
        hit.centroid = pierce;
        hit.point = pierce;
        // Against the ray's way across the plane; none for a ray straight into it.
        const float planeLength = std::sqrt(unit.x * unit.x + unit.y * unit.y);
        hit.normal = planeLength > 1e-7f ? Vector2f(-unit.x / planeLength, -unit.y / planeLength) : Vector2f(0, 0);
        hit.distance = t;
        hit.fraction = inverse * t;
        hit.collider = candidate.collider->GetInstanceID();
        hits.push_back(hit);
    }
    return static_cast<int32_t>(hits.size());
}
} // namespace Query2D
