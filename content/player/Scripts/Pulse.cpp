// The sample's coroutine: Pulse's Start is a coroutine that logs, waits one frame, logs again, then pulses
// every half second, so that a run of the player shows a coroutine resuming frame by frame and after a wait.
// It counts the frames it has seen end (in LateUpdate) itself: the frame number in its lines.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/Registration.h"

#include <cstdint>
#include <string>

namespace Sample
{
class Pulse : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Pulse, ZorvaEngine::MonoBehaviour)

public:
    Tarvik::Enumerator Start()
    {
        Say("started in frame " + std::to_string(frames));
        co_yield nullptr;
        Say("resumed in frame " + std::to_string(frames));
        for (;;)
        {
            co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(0.5f);
            ++pulses;
            Say("pulse " + std::to_string(pulses) + " in frame " + std::to_string(frames));
        }
    }
    void LateUpdate() { ++frames; }
    void OnDestroy() { Say("OnDestroy after " + std::to_string(pulses) + " pulses"); }

private:
    // Counters of this run only, not script fields: nothing of them is saved with the scene.
    int32_t frames = 0;
    int32_t pulses = 0;

    void Say(const std::string& text)
    {
        ZorvaEngine::Debug::Log(Tarvik::String::New(("Pulse: " + text).c_str()), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Pulse, "SampleScripts.dll", "Sample", "Pulse")
{
    r.Method("Start", &Sample::Pulse::Start);
    r.Method("LateUpdate", &Sample::Pulse::LateUpdate);
    r.Method("OnDestroy", &Sample::Pulse::OnDestroy);
}
