// The sample's probe of the script API: at Start it runs one step per area of the API and logs one line per
// step, so that a run of the player shows script code reaching the engine through its internal calls. Each
// area adds its own step to Start.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Array.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace Sample
{
// What the probe adds to the object it clones.
class ProbeMark : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ProbeMark, ZorvaEngine::MonoBehaviour)
};

class Probe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Probe, ZorvaEngine::MonoBehaviour)

public:
    void Start()
    {
        ProbeObjects();
        ProbeMath();
    }

private:
    static std::string Name(ZorvaEngine::Object* object)
    {
        return ZorvaEngine::Object::op_Implicit(object) ? object->get_name()->ToUtf8() : "nothing";
    }

    // Game objects: find one by name, clone it, add a component to the clone, count the game objects.
    void ProbeObjects()
    {
        using ZorvaEngine::GameObject;
        GameObject* found = GameObject::Find(Tarvik::String::New("Row1"));
        GameObject* clone = ZorvaEngine::Object::op_Implicit(found) ? ZorvaEngine::Object::Instantiate(found) : nullptr;
        ProbeMark* mark = clone != nullptr ? clone->AddComponent<ProbeMark>() : nullptr;
        const int32_t count = ZorvaEngine::Object::FindObjectsOfType(Tarvik::TypeOf<GameObject>())->Length();
        Say("found " + Name(found) + ", cloned " + Name(clone) + (mark != nullptr ? " with a ProbeMark" : "") + ", " +
            std::to_string(count) + " game objects");
    }

    // Math: forward turned a quarter about up, and the first draws of a fixed seed.
    void ProbeMath()
    {
        using namespace ZorvaEngine;
        const Vector3 turned = Quaternion::AngleAxis(90, Vector3::get_up()) * Vector3::get_forward();
        const Random::State saved = Random::get_state();
        Random::InitState(42);
        std::string draws;
        for (int i = 0; i < 8; ++i)
            draws += (i > 0 ? " " : "") + std::to_string(Random::Range(0, 10));
        Random::set_state(saved);
        Say("forward turned a quarter about up is " + turned.ToString()->ToUtf8() + ", seed 42 draws " + draws);
    }

    void Say(const std::string& text)
    {
        ZorvaEngine::DebugLogHandler::Internal_Log(ZorvaEngine::LogType::Log, ZorvaEngine::LogOption::None,
                                                   Tarvik::String::New(("Probe: " + text).c_str()), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::ProbeMark, "SampleScripts.dll", "Sample", "ProbeMark") {}
TARVIK_REGISTER(Sample::Probe, "SampleScripts.dll", "Sample", "Probe")
{
    r.Method("Start", &Sample::Probe::Start);
}
