/*
 * Names the script classes of the 3D physics module once, in a macro list, and has the shared
 * module base turn that list into a table type.
 */
#pragma once
// The table of the 3D physics module ("ZorvaEngine.PhysicsModule.dll"). Contact reports create `Collision` objects
// and arrays of `ContactPoint`; the character controller creates `ControllerColliderHit` objects.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// Each row hands four arguments to whatever macro is passed as CLASS. METHOD stays a parameter
// although no row uses it, because the input and 2D lists have the same two-parameter shape. A row
// added at the end needs a backslash on the line before it, or the macro stops there.
#define ZORVA_PHYSICS_SCRIPTING_CLASSES(CLASS, METHOD)                                                                 \
    CLASS(boxCollider, true, "ZorvaEngine", "BoxCollider")                                                             \
    CLASS(capsuleCollider, true, "ZorvaEngine", "CapsuleCollider")                                                     \
    CLASS(collider, true, "ZorvaEngine", "Collider")                                                                   \
    CLASS(collision, true, "ZorvaEngine", "Collision")                                                                 \
    CLASS(contactPoint, false, "ZorvaEngine", "ContactPoint")                                                          \
    CLASS(controllerColliderHit, true, "ZorvaEngine", "ControllerColliderHit")                                         \
    CLASS(meshCollider, true, "ZorvaEngine", "MeshCollider")                                                           \
    CLASS(raycastHit, false, "ZorvaEngine", "RaycastHit")                                                              \
    CLASS(sphereCollider, true, "ZorvaEngine", "SphereCollider")

// Naming itself as the template argument gives this module a base type of its own, so static
// members of that base are not shared with the 2D or input tables.
struct PhysicsScriptingClasses : ModuleScriptingClasses<PhysicsScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_PHYSICS_SCRIPTING_CLASSES, "ZorvaEngine.PhysicsModule.dll",
                                 "artifacts/iOS/codegenerator/PhysicsScriptingClasses")
};
