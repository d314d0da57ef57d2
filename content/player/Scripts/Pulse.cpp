// The sample's coroutine: Pulse's Start is a coroutine that logs, waits one frame, logs again, then pulses
// every half second, so that a run of the player shows a coroutine resuming frame by frame and after a wait.
// The frame number in its lines is Time.frameCount, the frame "-frames" counts.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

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
        // A scene opened first starts under the splash screen's fade, whose frames count none: the coroutine
        // begins with the first counted frame, so that its lines show the one frame it waits.
        while (Frame() == 0)
            co_yield nullptr;
        Say("started in frame " + std::to_string(Frame()));
        co_yield nullptr;
        Say("resumed in frame " + std::to_string(Frame()));
        for (;;)
        {
            co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(0.5f);
            ++pulses;
            Say("pulse " + std::to_string(pulses) + " in frame " + std::to_string(Frame()));
        }
    }
    void OnDestroy() { Say("OnDestroy after " + std::to_string(pulses) + " pulses"); }

private:
    // Counted in this run only, not a script field: nothing of it is saved with the scene.
    int32_t pulses = 0;

    static int32_t Frame() { return ZorvaEngine::Time::get_frameCount(); }

    void Say(const std::string& text)
    {
        ZorvaEngine::Debug::Log(Tarvik::String::New(("Pulse: " + text).c_str()), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Pulse, "SampleScripts.dll", "Sample", "Pulse")
{
    r.Method("Start", &Sample::Pulse::Start);
    r.Method("OnDestroy", &Sample::Pulse::OnDestroy);
}
