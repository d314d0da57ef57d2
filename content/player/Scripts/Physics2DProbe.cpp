// The 2D physics sample's probe: in each fixed step it logs the y of its game object, which its rigid body
// moves, so that a run of the player shows the body falling step by step.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdio>

namespace Sample
{
class Physics2DProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Physics2DProbe, ZorvaEngine::MonoBehaviour)

public:
    void FixedUpdate()
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Physics2DProbe: y %.6f", double(get_transform()->get_position().y));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Physics2DProbe, "SampleScripts.dll", "Sample", "Physics2DProbe")
{
    r.Method("FixedUpdate", &Sample::Physics2DProbe::FixedUpdate);
}
