// The vehicles sample's probe, on the car's root: every 10 frames it logs the height and the position of the
// car's rigid body, so that a run of the player shows the car landing on its wheels, settling on its suspensions
// above the ground and staying where it came down.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdio>

namespace Sample
{
class VehicleProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(VehicleProbe, ZorvaEngine::MonoBehaviour)

public:
    void Update()
    {
        // Time.frameCount: the frame "-frames" counts, 0 under the splash screen's fade.
        const int32_t frame = ZorvaEngine::Time::get_frameCount();
        if (frame == 0 || frame % 10 != 0)
            return;
        ZorvaEngine::Rigidbody* body = GetComponent<ZorvaEngine::Rigidbody>();
        if (body == nullptr)
            return;
        const ZorvaEngine::Vector3 at = body->get_position();
        char text[160];
        std::snprintf(text, sizeof(text), "VehicleProbe: frame %d height %.4f position %.4f %.4f %.4f", frame,
                      double(at.y), double(at.x), double(at.y), double(at.z));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::VehicleProbe, "SampleScripts.dll", "Sample", "VehicleProbe")
{
    r.Method("Update", &Sample::VehicleProbe::Update);
}
