/*
 * Runs a cycle of launch, wait and recovery on one character. A press swaps the character's own
 * body and collider for the ragdoll and throws its root; one coroutine watches that root until it
 * rests, then starts a second, which blends the pose back and returns body and collider. The
 * enabled state of `naturalCollider` doubles as the mark of a standing character, so it goes off
 * at launch and comes back on as the very last step.
 */
#include "game/util/samples/RagdollLauncher.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SampleSupport.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

#include "Tarvik/Registration.h"

namespace Game::Samples
{
using Zorva::Kits::Skeletons::SkeletonRagdoll2D;

namespace
{
Tarvik::IEnumerator* AsRoutine(Tarvik::Enumerator routine)
{
    return static_cast<Tarvik::IEnumerator*>(routine);
}
} // namespace

void RagdollLauncher::Start()
{
    ragdoll = GetComponent<SkeletonRagdoll2D>();
    naturalCollider = GetComponent<ZorvaEngine::Collider2D>();
}

void RagdollLauncher::OnMousePress()
{
    if (Need(naturalCollider)->get_enabled())
        Launch();
}

void RagdollLauncher::Launch()
{
    RemoveRigidbody();
    Need(ragdoll)->Apply();
    // With the default (50, 100) the root gets a sideways speed between -50 and 50 and an upward
    // speed of 100.
    Need(ragdoll->get_RootRigidbody())
        ->set_velocity(ZorvaEngine::Vector2(ZorvaEngine::Random::Range(-launchVelocity.x, launchVelocity.x),
                                            launchVelocity.y));
    StartCoroutine(AsRoutine(WaitUntilStopped()));
}

Tarvik::Enumerator RagdollLauncher::WaitUntilStopped()
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kSettleDelay);
    float still = 0;
    while (still < kStillTime)
    {
        ZorvaEngine::Rigidbody2D* root = Need(Need(ragdoll)->get_RootRigidbody());
        // The stillness has to be unbroken, since a root at the top of its flight is slow for a
        // moment too: one faster frame starts the count at 0 again. At 0.02 s a frame, about 25
        // slow frames in a row are needed.
        if (root->get_velocity().get_magnitude() > kRestSpeed)
            still = 0;
        else
            still += ZorvaEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    StartCoroutine(AsRoutine(Restore()));
}

Tarvik::Enumerator RagdollLauncher::Restore()
{
    ZorvaEngine::Rigidbody2D* root = Need(Need(ragdoll)->get_RootRigidbody());
    ZorvaEngine::Vector3 target = ragdoll->get_EstimatedSkeletonPosition();
    const ZorvaEngine::Vector2 from = root->get_position();
    const ZorvaEngine::Vector2 towards = ZorvaEngine::Vector2(target.x - from.x, target.y - from.y);
    // Ground between the root and where the skeleton would stand: it stands on the ground instead.
    const ZorvaEngine::RaycastHit2D hit =
        ZorvaEngine::Physics2D::Raycast(from, towards, towards.get_magnitude(), groundMask.get_value());
    if (hit.get_collider() != nullptr)
        target = ZorvaEngine::Vector3(hit.get_point().x, hit.get_point().y, target.z);
    // Kinematic from here on, so that gravity no longer pulls the root while the pose is blended
    // back.
    root->set_isKinematic(true);
    ragdoll->SetSkeletonPosition(target);
    // Yielding the inner coroutine holds this one until the mix has ended; removing the ragdoll
    // sooner would cut the blend short.
    co_yield StartCoroutine(AsRoutine(ragdoll->SmoothMix(0, restoreDuration)));
    ragdoll->Remove();
    AddRigidbody();
}

void RagdollLauncher::AddRigidbody()
{
    auto* body = get_gameObject()->AddComponent<ZorvaEngine::Rigidbody2D>();
    // Without this the standing character could topple over under physics.
    body->set_freezeRotation(true);
    Need(naturalCollider)->set_enabled(true);
}

void RagdollLauncher::RemoveRigidbody()
{
    // A character without a body of its own is accepted here, whereas a missing collider raises an
    // error.
    if (auto* body = GetComponent<ZorvaEngine::Rigidbody2D>())
        ZorvaEngine::Object::Destroy(body);
    Need(naturalCollider)->set_enabled(false);
}
} // namespace Game::Samples

TARVIK_REGISTER(Game::Samples::RagdollLauncher, Game::kGameImage, "Game.Samples", "RagdollLauncher")
{
    using Game::Samples::RagdollLauncher;
    using ZorvaEngine::SerializeField;
    r.Field("groundMask", &RagdollLauncher::groundMask).Attribute<SerializeField>();
    r.Field("restoreDuration", &RagdollLauncher::restoreDuration).Attribute<SerializeField>();
    r.Field("launchVelocity", &RagdollLauncher::launchVelocity).Attribute<SerializeField>();
    r.Field("ragdoll", &RagdollLauncher::ragdoll);
    r.Field("naturalCollider", &RagdollLauncher::naturalCollider);
    // The coroutines are started from their enumerators, not by name, so they are not registered.
    r.Method("Start", &RagdollLauncher::Start);
    r.Method("OnMousePress", &RagdollLauncher::OnMousePress);
}
