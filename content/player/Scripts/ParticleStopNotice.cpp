// The sample's listener of a one-shot particle system: its system's stop action sends the game object the
// "OnParticleSystemStopped" message once the last particle is gone, and it logs one line for it, with the
// frame (counted in LateUpdate) in which the message came.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace Sample
{
class ParticleStopNotice : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ParticleStopNotice, ZorvaEngine::MonoBehaviour)

public:
    void LateUpdate() { ++frames; }
    void OnParticleSystemStopped()
    {
        const std::string text =
            "ParticleStopNotice: the one-shot particles are gone, stopped in frame " + std::to_string(frames);
        ZorvaEngine::Debug::Log(Tarvik::String::New(text.c_str()), this);
    }

private:
    // Counted in this run only, not a script field.
    int32_t frames = 0;
};
} // namespace Sample

TARVIK_REGISTER(Sample::ParticleStopNotice, "SampleScripts.dll", "Sample", "ParticleStopNotice")
{
    r.Method("LateUpdate", &Sample::ParticleStopNotice::LateUpdate);
    r.Method("OnParticleSystemStopped", &Sample::ParticleStopNotice::OnParticleSystemStopped);
}
