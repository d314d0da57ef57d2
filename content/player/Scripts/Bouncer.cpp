// The legacy animation sample's script on the bouncing block: the "Bounce" clip's event calls it at the top of
// each bounce, and its first call is logged with the event's value, the time it stands at in the clip.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdio>

namespace Sample
{
class Bouncer : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Bouncer, ZorvaEngine::MonoBehaviour)

public:
    int32_t bounces = 0;

    void OnBounce(float at)
    {
        if (bounces++ != 0)
            return;
        char text[48];
        std::snprintf(text, sizeof(text), "Bouncer event at %g", double(at));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Bouncer, "SampleScripts.dll", "Sample", "Bouncer")
{
    r.Method("OnBounce", &Sample::Bouncer::OnBounce);
}
