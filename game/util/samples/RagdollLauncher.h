#pragma once
// A character thrown as a 2D ragdoll by a tap on it, stood up again once its root body has come to rest: the
// ragdoll is blended back into the animation where the root came down, and the character's own body and
// collider take over again.

#include "Platform/Kits/Skeleton/SkeletonRagdoll2D.h"

#include "ScriptAPI/Core/LayerMask.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Enumerator.h"

namespace ZorvaEngine
{
class Collider2D;
}

namespace Game::Samples
{
class RagdollLauncher : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RagdollLauncher, ZorvaEngine::MonoBehaviour)

public:
    // Faster than this (units a second) the root body still moves.
    static constexpr float kRestSpeed = 0.09f;
    // Seconds before stillness is looked for, and of stillness before standing up.
    static constexpr float kSettleDelay = 0.5f;
    static constexpr float kStillTime = 0.5f;

    RagdollLauncher() = default;

    void Start();
    // The engine's mouse message on the character's collider: only a standing character is launched.
    void OnMousePress();
    void Launch();
    void AddRigidbody();
    void RemoveRigidbody();
    Tarvik::Enumerator WaitUntilStopped();
    Tarvik::Enumerator Restore();

    ZorvaEngine::LayerMask groundMask = ZorvaEngine::LayerMask{0};
    float restoreDuration = 0.5f;
    // The random horizontal spread (either way) and the upward speed of a launch.
    ZorvaEngine::Vector2 launchVelocity = ZorvaEngine::Vector2(50, 100);
    Zorva::Kits::Skeletons::SkeletonRagdoll2D* ragdoll = nullptr;
    ZorvaEngine::Collider2D* naturalCollider = nullptr;
};
} // namespace Game::Samples
