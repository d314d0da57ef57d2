// The navigation sample's probe, on each agent: in the first frame after the splash screen it sends its agent to
// the game object named after it with "_Target" through the crowd's move request, logs the agent's position every
// 30 frames, and logs once that it arrived when the agent stands within its stopping distance of the target.
//
// The agent component carries no destination and no script call sets one, so the probe reaches the crowd from
// here, beside its native component, as sample code may.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Sample
{
class NavigationProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(NavigationProbe, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kLogEvery = 30;

    void Update()
    {
        // Time.frameCount: the frame "-frames" counts, 0 under the splash screen's fade.
        const int32_t frame = ZorvaEngine::Time::get_frameCount();
        ZorvaEngine::Transform* transform = get_transform();
        NavMeshAgent* agent = NativeAgent();
        if (transform == nullptr || agent == nullptr)
            return;
        // The walk starts when a run's frames do, not under the fade, so that its lines show the same walk however
        // many frames the fade took.
        if (!m_Sent && frame > 0)
            SendToTarget(*agent);
        const ZorvaEngine::Vector3 at = transform->get_position();
        if (frame > 0 && frame % kLogEvery == 0)
        {
            char text[160];
            std::snprintf(text, sizeof(text), "NavigationProbe: %s frame %d position %.4f %.4f %.4f", Name().c_str(),
                          int(frame), double(at.x), double(at.y), double(at.z));
            ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
        }
        const float dx = at.x - m_Target.x, dz = at.z - m_Target.z;
        if (m_Sent && !m_Arrived && std::sqrt(dx * dx + dz * dz) <= agent->GetStoppingDistance())
        {
            m_Arrived = true;
            ZorvaEngine::Debug::Log(Tarvik::String::New(("NavigationProbe: " + Name() + " arrived").c_str()), this);
        }
    }

private:
    std::string Name()
    {
        Tarvik::String* name = get_name();
        return name != nullptr ? name->ToUtf8() : std::string("(none)");
    }
    NavMeshAgent* NativeAgent()
    {
        const ::Component* self = static_cast<const ::Component*>(GetCachedPtr());
        ::GameObject* go = self != nullptr ? self->GetGameObjectPtr() : nullptr;
        return go != nullptr ? go->QueryComponent<NavMeshAgent>() : nullptr;
    }
    // Until the agent has joined the crowd there is nothing to send.
    void SendToTarget(const NavMeshAgent& agent)
    {
        ZorvaEngine::GameObject* target = ZorvaEngine::GameObject::Find(Tarvik::String::New((Name() + "_Target").c_str()));
        NavMeshManager* manager = GetNavMeshManager();
        if (target == nullptr || target->get_transform() == nullptr || manager == nullptr ||
            manager->GetCrowd() == nullptr || !agent.InCrowd())
            return;
        m_Target = target->get_transform()->get_position();
        m_Sent = manager->GetCrowd()->SetAgentTarget(agent.GetCrowdHandle(),
                                                     Vector3f(m_Target.x, m_Target.y, m_Target.z));
    }

    bool m_Sent = false;
    bool m_Arrived = false;
    ZorvaEngine::Vector3 m_Target;
};
} // namespace Sample

TARVIK_REGISTER(Sample::NavigationProbe, "SampleScripts.dll", "Sample", "NavigationProbe")
{
    r.Method("Update", &Sample::NavigationProbe::Update);
}
