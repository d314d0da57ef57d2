// The terrain sample's probe, on the sphere dropped onto the hill: once the sphere's body has kept its place
// for a second of fixed steps, it logs where it rests, so that a run of the player shows that it stands on the
// terrain's collider at the hill's height.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cmath>
#include <cstdio>

namespace Sample
{
class TerrainProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TerrainProbe, ZorvaEngine::MonoBehaviour)

public:
    void FixedUpdate()
    {
        ZorvaEngine::Rigidbody* body = GetComponent<ZorvaEngine::Rigidbody>();
        if (body == nullptr || m_Logged)
            return;
        const ZorvaEngine::Vector3 at = body->get_position();
        const float moved = std::fabs(at.x - m_Last.x) + std::fabs(at.y - m_Last.y) + std::fabs(at.z - m_Last.z);
        m_Still = moved < 1e-4f ? m_Still + 1 : 0;
        m_Last = at;
        // Fifty fixed steps of 0.02 s.
        if (m_Still < 50)
            return;
        m_Logged = true;
        char text[128];
        std::snprintf(text, sizeof(text), "TerrainProbe: the sphere rests at %.4f %.4f %.4f", double(at.x), double(at.y),
                      double(at.z));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }

private:
    ZorvaEngine::Vector3 m_Last = ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f);
    int m_Still = 0;
    bool m_Logged = false;
};
} // namespace Sample

TARVIK_REGISTER(Sample::TerrainProbe, "SampleScripts.dll", "Sample", "TerrainProbe")
{
    r.Method("FixedUpdate", &Sample::TerrainProbe::FixedUpdate);
}
