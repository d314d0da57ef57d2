// The ragdoll sample's probe, on each limb: every 30 frames it logs the limb's twist and its two swings against
// the body it hangs from, in degrees, read from the two bodies' rotations as the limb's character joint reads
// them. The joint's frame is the limb's up (its axis) and right (its swing axis), and it was made where the limb
// started, so the angles are those of the turn since then, as a swing after a twist.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Joint.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Sample
{
struct RagdollTurn
{
    double x, y, z, w;
    static RagdollTurn Of(const ZorvaEngine::Quaternion& q) { return RagdollTurn{q.x, q.y, q.z, q.w}; }
    RagdollTurn Inverse() const { return RagdollTurn{-x, -y, -z, w}; }
    RagdollTurn operator*(const RagdollTurn& q) const
    {
        return RagdollTurn{w * q.x + q.w * x + y * q.z - q.y * z, w * q.y + q.w * y + z * q.x - q.z * x,
                           w * q.z + q.w * z + x * q.y - q.x * y, w * q.w - x * q.x - y * q.y - z * q.z};
    }
};

class RagdollProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RagdollProbe, ZorvaEngine::MonoBehaviour)

public:
    void Start()
    {
        ZorvaEngine::Transform* parent = Parent();
        if (parent == nullptr)
            return;
        m_Start = RagdollTurn::Of(get_transform()->get_rotation());
        m_ParentStart = RagdollTurn::Of(parent->get_rotation());
        m_Started = true;
    }

    void Update()
    {
        // Time.frameCount: the frame "-frames" counts, 0 under the splash screen's fade.
        const int32_t counted = ZorvaEngine::Time::get_frameCount();
        ZorvaEngine::Transform* parent = Parent();
        if (!m_Started || parent == nullptr || counted == 0 || counted % 30 != 0)
            return;
        // The joint frame on the limb: x along the limb's up, y along its right, z = x cross y.
        const double h = std::sqrt(0.5);
        const RagdollTurn frame{h, h, 0.0, 0.0};
        const RagdollTurn limb = RagdollTurn::Of(get_transform()->get_rotation());
        const RagdollTurn held = RagdollTurn::Of(parent->get_rotation());
        // The parent's joint frame in the limb's joint frame.
        RagdollTurn q = frame.Inverse() * limb.Inverse() * held * m_ParentStart.Inverse() * m_Start * frame;
        if (q.w < 0)
            q = RagdollTurn{-q.x, -q.y, -q.z, -q.w};
        const double n = std::sqrt(q.x * q.x + q.w * q.w);
        const double toDegrees = 180.0 / 3.14159265358979;
        double twist = 0.0, swingY = 0.0, swingZ = 0.0;
        if (n > 1e-9)
        {
            twist = 2.0 * std::atan2(q.x, q.w) * toDegrees;
            const double sy = (q.w * q.y - q.x * q.z) / n, sz = (q.w * q.z + q.x * q.y) / n;
            const double sine = std::sqrt(sy * sy + sz * sz);
            if (sine > 1e-9)
            {
                const double angle = 2.0 * std::atan2(sine, n) * toDegrees;
                swingY = sy / sine * angle;
                swingZ = sz / sine * angle;
            }
        }
        Tarvik::String* name = get_name();
        char text[160];
        std::snprintf(text, sizeof(text), "RagdollProbe: %s frame %d twist %.2f swing1 %.2f swing2 %.2f",
                      name != nullptr ? name->ToUtf8().c_str() : "(none)", int(counted), twist, swingY, swingZ);
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }

private:
    ZorvaEngine::Transform* Parent()
    {
        ZorvaEngine::CharacterJoint* joint = GetComponent<ZorvaEngine::CharacterJoint>();
        ZorvaEngine::Rigidbody* body = joint != nullptr ? joint->get_connectedBody() : nullptr;
        return body != nullptr ? body->get_transform() : nullptr;
    }

    RagdollTurn m_Start{0, 0, 0, 1}, m_ParentStart{0, 0, 0, 1};
    bool m_Started = false;
};
} // namespace Sample

TARVIK_REGISTER(Sample::RagdollProbe, "SampleScripts.dll", "Sample", "RagdollProbe")
{
    r.Method("Start", &Sample::RagdollProbe::Start);
    r.Method("Update", &Sample::RagdollProbe::Update);
}
