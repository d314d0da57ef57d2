// The 2D physics sample's probe. On the falling body it logs, in each fixed step, the y of its game object,
// which its rigid body moves, so that a run of the player shows the body falling step by step. On the box that
// lands on the ground it logs each 2D collision message with the other collider's name and the contact count.
// At its start the falling body casts a 2D ray straight down and logs what it meets and how far away.
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Collision2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstdio>
#include <string>

namespace Sample
{
class Physics2DProbe : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Physics2DProbe, ZorvaEngine::MonoBehaviour)

public:
    void Start()
    {
        if (get_name()->ToUtf8() != "Falling")
            return;
        const ZorvaEngine::Vector3 position = get_transform()->get_position();
        const ZorvaEngine::RaycastHit2D hit =
            ZorvaEngine::Physics2D::Raycast(ZorvaEngine::Vector2(position.x, position.y), ZorvaEngine::Vector2(0, -1));
        ZorvaEngine::Component* collider = hit.get_collider();
        const std::string name = collider != nullptr ? collider->get_name()->ToUtf8() : std::string("nothing");
        char text[160];
        std::snprintf(text, sizeof(text), "Physics2DProbe: ray down hits %s at %.6f", name.c_str(),
                      double(hit.get_distance()));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
    void FixedUpdate()
    {
        // Only the falling body's height is followed; the box's probe listens for its collisions.
        if (get_name()->ToUtf8() != "Falling")
            return;
        char text[64];
        std::snprintf(text, sizeof(text), "Physics2DProbe: y %.6f", double(get_transform()->get_position().y));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
    void OnCollisionEnter2D(ZorvaEngine::Collision2D* collision) { LogCollision("OnCollisionEnter2D", collision); }
    void OnCollisionStay2D(ZorvaEngine::Collision2D* collision) { LogCollision("OnCollisionStay2D", collision); }
    void OnCollisionExit2D(ZorvaEngine::Collision2D* collision) { LogCollision("OnCollisionExit2D", collision); }

private:
    void LogCollision(const char* message, ZorvaEngine::Collision2D* collision)
    {
        if (collision == nullptr)
            return;
        ZorvaEngine::Collider2D* other = collision->get_collider();
        const std::string name = other != nullptr ? other->get_name()->ToUtf8() : std::string("(none)");
        char text[160];
        std::snprintf(text, sizeof(text), "Physics2DProbe: %s %s, %d contacts", message, name.c_str(),
                      int(collision->get_contactCount()));
        ZorvaEngine::Debug::Log(Tarvik::String::New(text), this);
    }
};
} // namespace Sample

TARVIK_REGISTER(Sample::Physics2DProbe, "SampleScripts.dll", "Sample", "Physics2DProbe")
{
    r.Method("Start", &Sample::Physics2DProbe::Start);
    r.Method("FixedUpdate", &Sample::Physics2DProbe::FixedUpdate);
    r.Method("OnCollisionEnter2D", &Sample::Physics2DProbe::OnCollisionEnter2D);
    r.Method("OnCollisionStay2D", &Sample::Physics2DProbe::OnCollisionStay2D);
    r.Method("OnCollisionExit2D", &Sample::Physics2DProbe::OnCollisionExit2D);
}
