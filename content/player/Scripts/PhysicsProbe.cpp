// The 3D physics sample's probe: it counts its fixed updates and logs the count with the step's length, so that
// a run of the player shows how many fixed steps the game time held and how long each was.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"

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
        char text[80];
        std::snprintf(text, sizeof(text), "PhysicsProbe: fixed update %d step %.6f", int(fixedUpdates),
                      double(ZorvaEngine::Time::get_deltaTime()));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::PhysicsProbe, "SampleScripts.dll", "Sample", "PhysicsProbe")
{
    r.Method("FixedUpdate", &Sample::PhysicsProbe::FixedUpdate);
}
