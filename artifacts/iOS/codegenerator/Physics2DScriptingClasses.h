#pragma once
// The table of the 2D physics module ("ZorvaEngine.Physics2DModule.dll"). Contact reports create `Collision2D`
// objects and arrays of `ContactPoint2D`; queries that fill a script list of hits make a new `RaycastHit2D` array
// when the list's is too short.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

#define ZORVA_PHYSICS2D_SCRIPTING_CLASSES(CLASS, METHOD)                                                               \
    CLASS(collider2D, false, "ZorvaEngine", "Collider2D")                                                              \
    CLASS(collision2D, true, "ZorvaEngine", "Collision2D")                                                             \
    CLASS(contactFilter2D, false, "ZorvaEngine", "ContactFilter2D")                                                    \
    CLASS(contactPoint2D, true, "ZorvaEngine", "ContactPoint2D")                                                       \
    CLASS(physicsJobOptions2D, false, "ZorvaEngine", "PhysicsJobOptions2D")                                            \
    CLASS(raycastHit2D, false, "ZorvaEngine", "RaycastHit2D")

struct Physics2DScriptingClasses : ModuleScriptingClasses<Physics2DScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_PHYSICS2D_SCRIPTING_CLASSES, "ZorvaEngine.Physics2DModule.dll",
                                 "artifacts/iOS/codegenerator/Physics2DScriptingClasses")
};
