#pragma once
// Native ends of the internal calls of the 2D physics script classes: the ray intersection of a camera ray
// with the 2D colliders of a scene, and the collider setters. A query on a scene handle the manager does not
// hold finds no scene and answers no hit. A missing or destroyed collider raises
// System.NullReferenceException.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The script side's PhysicsScene2D: a handle.
struct PhysicsScene2DHandle
{
    int32_t handle;
};

typedef ScriptingArrayPtr Physics2D_GetRayIntersectionAll_Internal_Injected_Function(const PhysicsScene2DHandle* scene,
                                                                                     const Vector3f* origin,
                                                                                     const Vector3f* direction,
                                                                                     float distance, int32_t layerMask);
typedef void Collider2D_set_isTrigger_Function(ScriptingObjectPtr self, bool value);
typedef void Collider2D_set_offset_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);
typedef void CircleCollider2D_set_radius_Function(ScriptingObjectPtr self, float value);
typedef void BoxCollider2D_set_size_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);

void Register_ZorvaEngine_Physics2D_GetRayIntersectionAll_Internal_Injected();
void Register_ZorvaEngine_Collider2D_set_isTrigger();
void Register_ZorvaEngine_Collider2D_set_offset_Injected();
void Register_ZorvaEngine_CircleCollider2D_set_radius();
void Register_ZorvaEngine_BoxCollider2D_set_size_Injected();
