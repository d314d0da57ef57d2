#pragma once
// The rules by which components and game objects are added and destroyed at run time: refusals with
// their messages, required components added first, a new transform replacing the old one, the checks
// before an immediate destruction, the ordered tear-down of a game object tree, and the game-object
// queries that live beside them. Add refusals come back as text; destroy refusals are error log entries.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Component;
class GameObject;
class Transform;
class MessageIdentifier;
struct MessageData;
struct RuntimeType;
struct ScriptingClass;

// Component addition -------------------------------------------------------------------------------------

// Adds a component of `type` after every component it requires; the new component of `type`, or null
// with the refusal in `error` (when given). Script components need the script bridge: until it exists a
// script class is refused as "not derived from Component".
Component* AddComponent(GameObject& gameObject, const RuntimeType* type, ScriptingClass* scriptClass,
                        core::string* error);
// By class name; a leading "ZorvaEngine." is ignored.
Component* AddComponent(GameObject& gameObject, const char* className, core::string* error);
// Adds the components of a null-terminated name list in order; each failure is logged and skipped.
void AddComponents(GameObject& gameObject, const char* name, ...) __attribute__((sentinel));
// A new game object: reset, named, awoken, activated, then given the listed components.
GameObject& CreateGameObject(const char* name, const char* componentName, ...) __attribute__((sentinel));
// With activate false the game object is reset, named and awoken but not activated.
GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                          const char* componentName, ...) __attribute__((sentinel));
// One component, without the requirement expansion.
Component* AddComponentUnchecked(GameObject& gameObject, const RuntimeType* type, ScriptingClass* scriptClass,
                                 core::string* error);
// Creates, appends, resets and awakes one component without messages or checks (object model use).
Component* AddComponentNoChecks(GameObject& gameObject, const RuntimeType* type);
int CountComponentsDerivedFrom(const GameObject& gameObject, const RuntimeType* type);

// Destruction ----------------------------------------------------------------------------------------------

// True when the object may be destroyed now; otherwise logs why.
bool CheckDestroyAllowed(Object* object, bool ignoreDependencies);
// True when no other component of the game object depends on this one; `ignoreType` is a class whose
// requirements do not count (the transform when a transform is replaced).
bool CanRemoveComponent(Component& component, const RuntimeType* ignoreType, core::string* error);
void DestroyObjectHighLevel(Object* object);
// The checks, then the destruction; whether the object was destroyed.
bool DestroyObjectWithChecks(Object* object, bool ignoreDependencies);
// Destroys every scene game object that is neither persistent nor marked to survive a scene load.
void UnloadGameScene();

// Queries --------------------------------------------------------------------------------------------------

Transform* GetTransformOf(Object* object);
Component* GetComponentInParents(GameObject& gameObject, const RuntimeType* type);
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const RuntimeType* type,
                             dynamic_array<Component*>& out);
void GetComponentsInHierarchy(GameObject& gameObject, const RuntimeType* type, dynamic_array<Component*>& out);
// Names from the root down to the object, joined with '/'; empty for other objects or null.
core::string GetHierarchyPath(Object* object);
core::string GetSceneHierarchyPathMessage(Object* object);
// "null", or "name (ZorvaEngine.Class)".
core::string ObjectToString(Object* object);
// Every game object active in the hierarchy, in registry order.
void SendMessageToEveryGameObject(const MessageIdentifier& message, MessageData& data);
void ResetAndAwake(Object* object);

// The active game object named by a name or a hierarchy path ("Parent/Child"); after a leading '/' the first
// name must be a root object. Null when none.
GameObject* FindGameObjectByPath(const char* path);
