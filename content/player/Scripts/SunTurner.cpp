// The real-time GI sample's turner: in the Update of frame 40 (Time.frameCount: the frames "-frames" counts, from
// the first after the splash screen) it turns its light to shine straight up, away from the floor, and says so, so
// that a run of the player shows the floor's real-time lighting follow the light.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace Sample
{
class SunTurner : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SunTurner, ZorvaEngine::MonoBehaviour)

public:
    void Update()
    {
        const int32_t frame = ZorvaEngine::Time::get_frameCount();
        if (frame != kTurnFrame)
            return;
        get_transform()->set_eulerAngles(ZorvaEngine::Vector3{-90.0f, 0.0f, 0.0f});
        ZorvaEngine::Debug::Log(
            Tarvik::String::New(("SunTurner: turned away in frame " + std::to_string(frame)).c_str()), this);
    }

private:
    static constexpr int32_t kTurnFrame = 40;
};
} // namespace Sample

TARVIK_REGISTER(Sample::SunTurner, "SampleScripts.dll", "Sample", "SunTurner")
{
    r.Method("Update", &Sample::SunTurner::Update);
}
