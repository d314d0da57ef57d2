#include "Runtime/Export/Physics2D/Physics2DBindings.h"

#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

namespace
{
constexpr const char* kPhysics2DImage = "ZorvaEngine.Physics2DModule.dll";

ScriptingArrayPtr ConvertHitsToScriptArray(const dynamic_array<RaycastHit2D>& hits, ScriptingExceptionPtr& exception)
{
    ScriptingClassPtr elementClass = ScriptingClassLookupRequired(kPhysics2DImage, "ZorvaEngine", "RaycastHit2D");
    if (elementClass == nullptr)
    {
        exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
        return nullptr;
    }
    constexpr int kSize = static_cast<int>(sizeof(RaycastHit2D));
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, kSize, static_cast<int64_t>(hits.size()));
    if (array != nullptr && !hits.empty())
        std::memcpy(ScriptingArrayElementPtr(array, kSize, 0), hits.data(), hits.size() * sizeof(RaycastHit2D));
    return array;
}
} // namespace

ScriptingArrayPtr Physics2D_CUSTOM_GetRayIntersectionAll_Internal_Injected(const PhysicsScene2DHandle* scene,
                                                                           const Vector3f* origin,
                                                                           const Vector3f* direction, float distance,
                                                                           int32_t layerMask)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
            // A handle the manager does not hold names no scene and answers no hit.
            if (scene != nullptr && origin != nullptr && direction != nullptr)
                Query2D::GetRayIntersectionAll(scene->handle, *origin, *direction, distance, layerMask, hits);
            return ConvertHitsToScriptArray(hits, exception);
        });
}

void Collider2D_CUSTOM_set_isTrigger(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<Collider2D>(self, [&](Collider2D& collider, ScriptingExceptionPtr&)
                                       { collider.SetIsTrigger(value); });
}

void Collider2D_CUSTOM_set_offset_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    RunCheckedInternalCall<Collider2D>(self, [&](Collider2D& collider, ScriptingExceptionPtr&)
                                       { collider.SetOffset(*value); });
}

void CircleCollider2D_CUSTOM_set_radius(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<CircleCollider2D>(self, [&](CircleCollider2D& collider, ScriptingExceptionPtr&)
                                             { collider.SetRadius(value); });
}

void BoxCollider2D_CUSTOM_set_size_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    RunCheckedInternalCall<BoxCollider2D>(self, [&](BoxCollider2D& collider, ScriptingExceptionPtr&)
                                          { collider.SetSize(*value); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Physics2D, GetRayIntersectionAll_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Collider2D, set_isTrigger)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Collider2D, set_offset_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CircleCollider2D, set_radius)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(BoxCollider2D, set_size_Injected)
