// The Animator sample's script on the sliding sprite: it logs once, in the first frame in which the sprite's
// Animator has brought it to the end of the "Slide" clip. The clip also drives its speed field.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace Sample
{
class Slider : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Slider, ZorvaEngine::MonoBehaviour)

public:
    float speed = 0;
    bool reached = false;

    // After the animation update of the frame.
    void LateUpdate()
    {
        const ZorvaEngine::Vector3 at = get_transform()->get_localPosition();
        if (reached || at.x != 2.0f || at.y != 0.0f || at.z != 0.0f)
            return;
        reached = true;
        ZorvaEngine::Debug::Log(Tarvik::String::New("Slider reached (2, 0, 0)"), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Slider, "SampleScripts.dll", "Sample", "Slider")
{
    r.Field("speed", &Sample::Slider::speed);
    r.Method("LateUpdate", &Sample::Slider::LateUpdate);
}
