// The Animator sample's script on the following sprite: it logs once, in the first frame in which its position
// constraint has brought it to the end of the slider's track. Constraints run after LateUpdate, so it sees the
// place they gave it in the frame before.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace Sample
{
class Follower : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Follower, ZorvaEngine::MonoBehaviour)

public:
    bool reached = false;

    void LateUpdate()
    {
        const ZorvaEngine::Vector3 at = get_transform()->get_localPosition();
        if (reached || at.x != 2.0f || at.y != 0.0f || at.z != 0.0f)
            return;
        reached = true;
        ZorvaEngine::Debug::Log(Tarvik::String::New("Follower reached (2, 0, 0)"), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Follower, "SampleScripts.dll", "Sample", "Follower")
{
    r.Method("LateUpdate", &Sample::Follower::LateUpdate);
}
