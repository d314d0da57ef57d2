// The navigation sample's probe, on each agent: logs the height of the agent's transform when the scene
// awakes and in its first frames, so that a run of the player shows the navigation update moving the agents
// from where the scene put them onto the floor.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdio>
#include <string>

namespace Sample
{
class NavAgentProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(NavAgentProbe, ZorvaEngine::MonoBehaviour)

public:
    // Frames logged after the awake line.
    static constexpr int32_t kLoggedFrames = 3;
    int32_t frames = 0;

    void Awake() { LogHeight("awake"); }
    void Update()
    {
        if (frames >= kLoggedFrames)
            return;
        ++frames;
        char what[32];
        std::snprintf(what, sizeof(what), "frame %d", int(frames));
        LogHeight(what);
    }

private:
    void LogHeight(const char* when)
    {
        ZorvaEngine::Transform* transform = get_transform();
        if (transform == nullptr)
            return;
        Tarvik::String* name = get_name();
        char text[160];
        std::snprintf(text, sizeof(text), "NavAgentProbe: %s %s y %.4f",
                      name != nullptr ? name->ToUtf8().c_str() : "(none)", when, double(transform->get_position().y));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::NavAgentProbe, "SampleScripts.dll", "Sample", "NavAgentProbe")
{
    r.Method("Awake", &Sample::NavAgentProbe::Awake);
    r.Method("Update", &Sample::NavAgentProbe::Update);
}
