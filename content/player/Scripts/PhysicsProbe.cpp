// The 3D physics sample's probes. On the falling cube, one counts its fixed updates and logs the count with the
// step's length and the height of the cube's rigid body, and logs each collision it enters or stays in with the
// other collider's name and the contact count, so that a run of the player shows how many fixed steps the game
// time held, how long each was, when the cube landed and where it came to rest. On the trigger box the cube
// falls through, the other logs what enters and leaves it. The cube's probe also logs presses on it, and once a
// second casts a ray straight down from a point high above the cube's start and logs what it hits, how far along
// and how high the hit is, so that the run shows the cube's top coming down and then staying. On the hinged door
// the same probe logs the door's hinge angle, from its turn about the vertical hinge, every fixed step.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Collision.h"
#include "ScriptAPI/Physics/Joint.h"
#include "ScriptAPI/Physics/Physics.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Sample
{
inline std::string PhysicsSampleNameOf(ZorvaEngine::Component* component)
{
    Tarvik::String* name = component != nullptr ? component->get_name() : nullptr;
    return name != nullptr ? name->ToUtf8() : std::string("(none)");
}

class PhysicsProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PhysicsProbe, ZorvaEngine::MonoBehaviour)

public:
    int32_t fixedUpdates = 0;
    int32_t lastRaySecond = -1;

    void FixedUpdate()
    {
        ++fixedUpdates;
        char text[112];
        if (GetComponent<ZorvaEngine::HingeJoint>() != nullptr)
        {
            const ZorvaEngine::Quaternion turn = get_transform()->get_rotation();
            const double degrees = 2.0 * std::atan2(double(turn.y), double(turn.w)) * 180.0 / 3.14159265358979;
            std::snprintf(text, sizeof(text), "PhysicsProbe: hinge update %d angle %.2f", int(fixedUpdates), degrees);
            ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
            return;
        }
        ZorvaEngine::Rigidbody* body = GetComponent<ZorvaEngine::Rigidbody>();
        if (body == nullptr)
            return;
        std::snprintf(text, sizeof(text), "PhysicsProbe: fixed update %d step %.6f y %.4f", int(fixedUpdates),
                      double(ZorvaEngine::Time::get_deltaTime()), double(body->get_position().y));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
        const int32_t second = int32_t(std::floor(ZorvaEngine::Time::get_time() + 1e-4f));
        if (second > lastRaySecond)
        {
            lastRaySecond = second;
            CastDown(second);
        }
    }
    void OnCollisionEnter(ZorvaEngine::Collision* collision) { LogCollision("OnCollisionEnter", collision); }
    void OnCollisionStay(ZorvaEngine::Collision* collision) { LogCollision("OnCollisionStay", collision); }
    // The camera picks the cube under the pointer through the 3D ray queries.
    void OnMousePress() { ZorvaEngine::Debug::Log(Tarvik::String::New("PhysicsProbe: OnMousePress"), this); }
    void OnMouseRelease() { ZorvaEngine::Debug::Log(Tarvik::String::New("PhysicsProbe: OnMouseRelease"), this); }

private:
    // The trigger plate over the ground lets the ray through.
    void CastDown(int32_t second)
    {
        const ZorvaEngine::Vector3 above(0.0f, 5.0f, 0.0f);
        ZorvaEngine::RaycastHit hit{};
        char text[160];
        if (ZorvaEngine::Physics::Raycast(above, ZorvaEngine::Vector3(0, -1, 0), hit, ZorvaEngine::Physics::kInfinity,
                                          ZorvaEngine::Physics::DefaultRaycastLayers,
                                          ZorvaEngine::QueryTriggerInteraction::Ignore))
            std::snprintf(text, sizeof(text), "PhysicsProbe: ray down at %d s hits %s at %.4f height %.4f", int(second),
                          PhysicsSampleNameOf(hit.get_collider()).c_str(), double(hit.get_distance()),
                          double(hit.get_point().y));
        else
            std::snprintf(text, sizeof(text), "PhysicsProbe: ray down at %d s hits nothing", int(second));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
    void LogCollision(const char* message, ZorvaEngine::Collision* collision)
    {
        if (collision == nullptr)
            return;
        char text[160];
        std::snprintf(text, sizeof(text), "PhysicsProbe: %s %s contacts %d", message,
                      PhysicsSampleNameOf(collision->get_collider()).c_str(), int(collision->get_contactCount()));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};

class PhysicsTriggerProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PhysicsTriggerProbe, ZorvaEngine::MonoBehaviour)

public:
    void OnTriggerEnter(ZorvaEngine::Collider* other) { Log("OnTriggerEnter", other); }
    void OnTriggerExit(ZorvaEngine::Collider* other) { Log("OnTriggerExit", other); }

private:
    void Log(const char* message, ZorvaEngine::Collider* other)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "PhysicsTriggerProbe: %s %s", message, PhysicsSampleNameOf(other).c_str());
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::PhysicsProbe, "SampleScripts.dll", "Sample", "PhysicsProbe")
{
    r.Method("FixedUpdate", &Sample::PhysicsProbe::FixedUpdate);
    r.Method("OnCollisionEnter", &Sample::PhysicsProbe::OnCollisionEnter);
    r.Method("OnCollisionStay", &Sample::PhysicsProbe::OnCollisionStay);
    r.Method("OnMousePress", &Sample::PhysicsProbe::OnMousePress);
    r.Method("OnMouseRelease", &Sample::PhysicsProbe::OnMouseRelease);
}

TARVIK_REGISTER(Sample::PhysicsTriggerProbe, "SampleScripts.dll", "Sample", "PhysicsTriggerProbe")
{
    r.Method("OnTriggerEnter", &Sample::PhysicsTriggerProbe::OnTriggerEnter);
    r.Method("OnTriggerExit", &Sample::PhysicsTriggerProbe::OnTriggerExit);
}
