// The 3D physics sample's probe on the falling cube: it counts its fixed updates and logs the count with the
// step's length and the height of the cube's rigid body, so that a run of the player shows how many fixed steps
// the game time held, how long each was and where the cube came to rest.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdio>

namespace Sample
{
class PhysicsProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PhysicsProbe, ZorvaEngine::MonoBehaviour)

public:
    int32_t fixedUpdates = 0;

    void FixedUpdate()
    {
        ++fixedUpdates;
        ZorvaEngine::Rigidbody* body = GetComponent<ZorvaEngine::Rigidbody>();
        if (body == nullptr)
            return;
        char text[112];
        std::snprintf(text, sizeof(text), "PhysicsProbe: fixed update %d step %.6f y %.4f", int(fixedUpdates),
                      double(ZorvaEngine::Time::get_deltaTime()), double(body->get_position().y));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::PhysicsProbe, "SampleScripts.dll", "Sample", "PhysicsProbe")
{
    r.Method("FixedUpdate", &Sample::PhysicsProbe::FixedUpdate);
}
