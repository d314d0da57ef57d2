#pragma once
// The module's static records: the kit objects with the three callback objects they were made with, and the
// scene registry with the default handle, the completion task of the step and the collider counts. Both live
// from the runtime start-up callbacks to their clean-up; the kit objects from the kit's first use after the class
// start-up to shutdown.

#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/PhysXGlue.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <utility>

namespace physx
{
class PxPvd;
class PxPvdTransport;
} // namespace physx

struct PhysicsSDK
{
    PhysxJobDispatcher dispatcher;
    ErrorStream errorStream;
    NovodexAllocator allocator;
    physx::PxFoundation* foundation = nullptr;
    // Null while the kit is not loaded: every operation that needs the kit tests it.
    physx::PxPhysics* physics = nullptr;
    physx::PxPvdTransport* transport = nullptr;
    physx::PxPvd* visualDebugger = nullptr;
};

struct PhysicsStatics
{
    explicit PhysicsStatics(MemLabelId label) : registry(label), colliderCounts(label), bodies(label) {}

    CompletionTask completionTask;
    // Sorted by handle.
    dynamic_array<std::pair<PhysicsSceneHandle, PhysicsScene*>> registry;
    PhysicsSceneHandle nextHandle = 0;
    PhysicsSceneHandle defaultHandle = -1;
    // Game object instance ID and the number of its colliders enabled in the physics world.
    dynamic_array<std::pair<int32_t, int32_t>> colliderCounts;
    // The bodies whose transforms report moves, by transform.
    dynamic_array<std::pair<const Transform*, PhysicsBody*>> bodies;
    bool moduleStarted = false;
    // The collision messages' reused script collision and contact array, and the two classes, found once per
    // script domain.
    ScriptingGCHandle reusedCollision;
    ScriptingGCHandle reusedContacts;
    ScriptingClassPtr collisionClass = nullptr;
    ScriptingClassPtr contactPointClass = nullptr;
    // The character controller's hit messages' class, found the same way.
    ScriptingClassPtr controllerColliderHitClass = nullptr;
    core::string visualDebuggerHost = "127.0.0.1";

    TransformChangeSystemHandle colliderChangeS = -1;
    TransformChangeSystemHandle colliderChangeTR = -1;
    TransformChangeSystemHandle bodyChangeT = -1;
    TransformChangeSystemHandle bodyChangeR = -1;
    TransformChangeSystemHandle bodyAnimation = -1;
    TransformHierarchyChangeSystemHandle rigidbodyHierarchy = -1;
    TransformHierarchyChangeSystemHandle colliderHierarchy = -1;
};

PhysicsSDK& GetPhysicsSDK();
PhysicsStatics& GetPhysicsStatics();
// The kit's physics object; null while the kit is not loaded. The first call after the module's start brings
// the kit up (its library, the kit objects, the default scene), on whichever thread makes it; others wait.
physx::PxPhysics* GetPhysicsKit();

// Module start-up and shutdown; the class hooks of the physics manager. The start keeps the default scene's
// handle; the kit comes with the first GetPhysicsKit.
void StartPhysicsModule();
void StopPhysicsModule();
// The registry's scenes: the next handle, a kit scene made at once.
PhysicsSceneHandle CreateRegisteredPhysicsScene();
void DestroyRegisteredPhysicsScene(PhysicsSceneHandle handle);
void ConnectVisualDebugger();
void DisconnectVisualDebugger();

// Called by colliders when one becomes enabled in the physics world and when one is deactivated: the first
// one of a game object makes its transform report moves to the collider systems, the last one stops it.
void SetColliderTransformInterest(Transform& transform, bool enable);
// Rigid bodies: their transform's moves reach the body systems while interested.
void SetBodyTransformInterest(PhysicsBody& body, bool interested);
// "Scene hierarchy path "a/b"" for a game object or component (its game object's path); empty for anything else.
core::string DescribeObject(int32_t instanceID);
PhysicsBody* FindBodyOfTransform(const Transform& transform);
// A body going away whose game object may be gone already: no longer found, its transform untouched.
void ForgetBody(PhysicsBody& body);
// After a scene's objects are unloaded: empty kit scenes are made afresh.
void RecreateEmptyPhysicsScenes();
