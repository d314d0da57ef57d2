#pragma once
// A skeleton thrown about by 2D physics: applied, every bone gets a 2D rigid body with a box along its length,
// each tied to its parent's body by a hinge at the bone's origin, and after every animation update the bones'
// local values are mixed from the animated ones towards the bodies' pose by `mix`. The bodies live under an
// object of their own beside the skeleton, so that moving the skeleton does not drag them. Removed, the bodies
// go and the animation poses the skeleton alone again.

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Enumerator.h"

namespace ZorvaEngine
{
class GameObject;
class Rigidbody2D;
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class SkeletonRagdoll2D : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkeletonRagdoll2D, ZorvaEngine::MonoBehaviour)

public:
    SkeletonRagdoll2D() = default;

    void Start();
    void OnDestroy();
    // Bodies and hinges from the skeleton's current pose; nothing when applied already. Raises a missing
    // reference error without a skeleton component on the object.
    void Apply();
    // The bodies go (at the end of the frame) and `mix` is back at 1.
    void Remove();
    bool get_IsActive() { return m_Container != nullptr; }
    // The root bone's body; null when not applied.
    ZorvaEngine::Rigidbody2D* get_RootRigidbody() { return m_RootBody; }
    // Where the skeleton's origin stands under the root body: the body's position less the root bone's offset
    // from the origin. The object's own position when not applied.
    ZorvaEngine::Vector3 get_EstimatedSkeletonPosition();
    // Moves the skeleton's object; the bodies stay where they are, so the bones keep their place on screen.
    void SetSkeletonPosition(ZorvaEngine::Vector3 worldPosition);
    // Blends `mix` from its value to the target over the seconds, a step each frame, ending at the target.
    Tarvik::Enumerator SmoothMix(float target, float duration);
    // Mixes the bodies' pose into the bones' local values.
    void UpdateLocal(SkeletonAnimation* animated);

    // How far the bodies' pose replaces the animated one (0 animation only, 1 physics only).
    float mix = 1;
    // The boxes' width, and their length for bones without one.
    float thickness = 0.125f;
    float gravityScale = 1;
    float massPerBone = 1;
    // The layer of the bodies' objects.
    int32_t colliderLayer = 0;

private:
    SkeletonAnimation* Animated();

    ZorvaEngine::GameObject* m_Container = nullptr;
    ZorvaEngine::Rigidbody2D* m_RootBody = nullptr;
    // One per bone, in the skeleton's bone order.
    GcVector<ZorvaEngine::Rigidbody2D*> m_Bodies;
    // Per bone, the local values (x, y, rotation) the animation left and those written over them: a value
    // still as written was not keyed since, and gets the animation's back before the next mix.
    struct Local
    {
        float x, y, rotation;
    };
    GcVector<Local> m_Animated, m_Written;
    void RestoreUnkeyed(Skeleton& skeleton);
    SkeletonAnimation::SkeletonHandler* m_Handler = nullptr;
};
} // namespace Zorva::Kits::Skeletons
