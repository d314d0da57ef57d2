// The character controller sample's walker, on the capsule character: each frame after the splash screen it moves
// the character a fixed distance along +x with CharacterController.Move, with a vertical speed that gravity builds
// up over nominal frames of 1/50 s and landing clears, so that a run of the player walks the same path at any frame
// rate. Every 20 frames it logs the character's position and the move's collision flags, and it logs the first
// touch of each collider, so that a run shows the character climbing the step and stopping at the steep ramp.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/CharacterController.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdio>
#include <string>

namespace Sample
{
class CharacterWalker : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CharacterWalker, ZorvaEngine::MonoBehaviour)

public:
    void Update()
    {
        // Time.frameCount: the frame "-frames" counts. The walk starts with a run's frames, not under the splash
        // screen's fade, so that its lines show the same walk however many frames the fade took.
        const int32_t frame = ZorvaEngine::Time::get_frameCount();
        ZorvaEngine::CharacterController* controller = GetComponent<ZorvaEngine::CharacterController>();
        if (controller == nullptr || frame == 0)
            return;
        constexpr float kFrame = 1.0f / 50.0f;
        m_VerticalSpeed -= 9.81f * kFrame;
        const int32_t flags =
            int32_t(controller->Move(ZorvaEngine::Vector3(0.025f, m_VerticalSpeed * kFrame, 0.0f)));
        if (controller->get_isGrounded())
            m_VerticalSpeed = 0.0f;
        if (frame % 20 != 0)
            return;
        const ZorvaEngine::Vector3 at = get_transform()->get_position();
        char text[160];
        std::snprintf(text, sizeof(text), "CharacterWalker: frame %d x %.4f y %.4f flags %d grounded %d", frame,
                      double(at.x), double(at.y), flags, controller->get_isGrounded() ? 1 : 0);
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }

    void OnControllerColliderHit(ZorvaEngine::ControllerColliderHit* hit)
    {
        ZorvaEngine::GameObject* touched = hit != nullptr ? hit->get_gameObject() : nullptr;
        Tarvik::String* name = touched != nullptr ? touched->get_name() : nullptr;
        const std::string text = name != nullptr ? name->ToUtf8() : std::string("(none)");
        for (int i = 0; i < m_TouchedCount; ++i)
            if (text == m_Touched[i])
                return;
        // The object lives in collected memory, so the names it keeps are inline.
        if (m_TouchedCount < kMaxTouched)
            std::snprintf(m_Touched[m_TouchedCount++], sizeof(m_Touched[0]), "%s", text.c_str());
        ZorvaEngine::Debug::Log(Tarvik::String::New(("CharacterWalker: touched " + text).c_str()), this);
    }

private:
    float m_VerticalSpeed = 0.0f;
    static constexpr int kMaxTouched = 8;
    char m_Touched[kMaxTouched][64] = {};
    int m_TouchedCount = 0;
};
} // namespace Sample

TARVIK_REGISTER(Sample::CharacterWalker, "SampleScripts.dll", "Sample", "CharacterWalker")
{
    r.Method("Update", &Sample::CharacterWalker::Update);
    r.Method("OnControllerColliderHit", &Sample::CharacterWalker::OnControllerColliderHit);
}
