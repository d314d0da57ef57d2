#include "ScriptAPI/Physics/RaycastHit.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
Component* RaycastHit::get_collider() const
{
    return Tarvik::As<Component>(Object::FindObjectFromInstanceID(m_Collider));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::RaycastHit, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "RaycastHit")
{
    using ZorvaEngine::RaycastHit;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_Point", &RaycastHit::m_Point).Flags(kPrivate);
    r.Field("m_Normal", &RaycastHit::m_Normal).Flags(kPrivate);
    r.Field("m_FaceID", &RaycastHit::m_FaceID).Flags(kPrivate);
    r.Field("m_Distance", &RaycastHit::m_Distance).Flags(kPrivate);
    r.Field("m_UV", &RaycastHit::m_UV).Flags(kPrivate);
    r.Field("m_Collider", &RaycastHit::m_Collider).Flags(kPrivate);
    r.Method("get_point", &RaycastHit::get_point);
    r.Method("get_normal", &RaycastHit::get_normal);
    r.Method("get_distance", &RaycastHit::get_distance);
    r.Method("get_collider", &RaycastHit::get_collider);
}
