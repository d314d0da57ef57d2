// The sample's listener of a one-shot particle system: its system's stop action sends the game object the
// "OnParticleSystemStopped" message once the last particle is gone, and it logs one line for it, with the
// frame in which the message came (Time.frameCount: the frame "-frames" counts).
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Sample
{
class ParticleStopNotice : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ParticleStopNotice, ZorvaEngine::MonoBehaviour)

public:
    void OnParticleSystemStopped()
    {
        const std::string text = "ParticleStopNotice: the one-shot particles are gone, stopped in frame " +
                                 std::to_string(ZorvaEngine::Time::get_frameCount());
        ZorvaEngine::Debug::Log(Tarvik::String::New(text.c_str()), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::ParticleStopNotice, "SampleScripts.dll", "Sample", "ParticleStopNotice")
{
    r.Method("OnParticleSystemStopped", &Sample::ParticleStopNotice::OnParticleSystemStopped);
}
