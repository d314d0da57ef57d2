// The sample's script component: it logs each step of its life and counts the Updates it receives, so that
// a run of the player shows the order in which the engine calls a script component.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/DebugLogHandler.h"

#include "Tarvik/Registration.h"

#include <cstdint>
#include <string>

namespace Sample
{
class Spinner : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Spinner, ZorvaEngine::MonoBehaviour)

public:
    void Awake() { Say("Awake"); }
    void OnEnable() { Say("OnEnable"); }
    void Start() { Say("Start"); }
    void Update() { ++updates; }
    void OnDisable() { Say("OnDisable after " + std::to_string(updates) + " updates"); }
    void OnDestroy() { Say("OnDestroy after " + std::to_string(updates) + " updates"); }

    int32_t updates = 0;

private:
    void Say(const std::string& text)
    {
        ZorvaEngine::DebugLogHandler::Internal_Log(ZorvaEngine::LogType::Log, ZorvaEngine::LogOption::None,
                                                   Tarvik::String::New(("Spinner: " + text).c_str()), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Spinner, "SampleScripts.dll", "Sample", "Spinner")
{
    r.Field("updates", &Sample::Spinner::updates);
    r.Method("Awake", &Sample::Spinner::Awake);
    r.Method("OnEnable", &Sample::Spinner::OnEnable);
    r.Method("Start", &Sample::Spinner::Start);
    r.Method("Update", &Sample::Spinner::Update);
    r.Method("OnDisable", &Sample::Spinner::OnDisable);
    r.Method("OnDestroy", &Sample::Spinner::OnDestroy);
}
