/*
 * Sets the contract between the script side and the native GameObject functions. The function
 * types fix each signature, the native ends are declared through them, and the registration
 * functions bind them to script names. Two helpers work on a native game object directly, without
 * the self check; the fast-path writer is also used by the Component bindings. A changed signature
 * has to be changed in the type and in the definition together.
 */
#pragma once
// Native ends of the internal calls of ZorvaEngine.GameObject: creation and finding, component search and
// addition, transform, layer, activity, messages and scene. Each call's function type is declared once here.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The forward declaration is enough because the helpers take the object by reference only.
class GameObject;

// Returns the wrapper of a single match; a missing self raises instead of returning.
typedef ScriptingObjectPtr GameObject_GetComponent_Function(ScriptingObjectPtr self, ScriptingObjectPtr type);
// `resultEnd` is the address just past the caller's result cell.
typedef void GameObject_GetComponentFastPath_Function(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                      void* resultEnd);
// `includeInactive` is a byte flag: zero leaves inactive objects out, anything else lets them in.
typedef ScriptingObjectPtr GameObject_GetComponentInChildren_Function(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                                      uint8_t includeInactive);
// Takes no inactive flag, because the native end always searches with inactive objects excluded.
typedef ScriptingObjectPtr GameObject_GetComponentInParent_Function(ScriptingObjectPtr self, ScriptingObjectPtr type);
// The four flags are neighbouring bytes of the same type, so the compiler cannot catch swapped
// arguments. Their order is array typing, recursion, inactive objects, then direction, where
// nonzero `upward` means towards the parents.
typedef ScriptingArrayPtr GameObject_GetComponentsInternal_Function(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                                    uint8_t typedArray, uint8_t recursive,
                                                                    uint8_t includeInactive, uint8_t upward,
                                                                    ScriptingObjectPtr resultList);
// A null result means the add was refused; the reason, where there is one, is in the log.
typedef ScriptingObjectPtr GameObject_Internal_AddComponentWithType_Function(ScriptingObjectPtr self,
                                                                             ScriptingObjectPtr type);
typedef ScriptingObjectPtr GameObject_get_transform_Function(ScriptingObjectPtr self);
typedef int32_t GameObject_get_layer_Function(ScriptingObjectPtr self);
// The layer is signed here but handed to the engine as unsigned, so -1 arrives there as
// 4294967295.
typedef void GameObject_set_layer_Function(ScriptingObjectPtr self, int32_t value);
typedef void GameObject_SetActive_Function(ScriptingObjectPtr self, uint8_t value);
typedef uint8_t GameObject_get_activeSelf_Function(ScriptingObjectPtr self);
typedef uint8_t GameObject_get_activeInHierarchy_Function(ScriptingObjectPtr self);
typedef void GameObject_set_isStatic_Function(ScriptingObjectPtr self, uint8_t value);
// `value` is the single argument passed along with the message and may be any script object.
typedef void GameObject_SendMessage_Function(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                             ScriptingObjectPtr value, int32_t options);
// `self` is the script object under construction, and the call gives it its native peer.
typedef void GameObject_Internal_CreateGameObject_Function(ScriptingObjectPtr self, ScriptingStringPtr name);
// The only call here without a self, as it looks an object up by name or path.
typedef ScriptingObjectPtr GameObject_Find_Function(ScriptingStringPtr name);
// `sceneHandle` must point to writable memory, since the native end stores through it without a
// null check; 0 stands for no scene.
typedef void GameObject_get_scene_Injected_Function(ScriptingObjectPtr self, int32_t* sceneHandle);

// These declarations use the function types above, so the definitions must repeat the same
// parameters or the registered functions stay undefined at link time.
GameObject_GetComponent_Function GameObject_CUSTOM_GetComponent;
GameObject_GetComponentFastPath_Function GameObject_CUSTOM_GetComponentFastPath;
GameObject_GetComponentInChildren_Function GameObject_CUSTOM_GetComponentInChildren;
GameObject_GetComponentInParent_Function GameObject_CUSTOM_GetComponentInParent;
GameObject_GetComponentsInternal_Function GameObject_CUSTOM_GetComponentsInternal;
GameObject_Internal_AddComponentWithType_Function GameObject_CUSTOM_Internal_AddComponentWithType;
GameObject_get_transform_Function GameObject_CUSTOM_get_transform;
GameObject_get_layer_Function GameObject_CUSTOM_get_layer;
GameObject_set_layer_Function GameObject_CUSTOM_set_layer;
GameObject_SetActive_Function GameObject_CUSTOM_SetActive;
GameObject_get_activeSelf_Function GameObject_CUSTOM_get_activeSelf;
GameObject_get_activeInHierarchy_Function GameObject_CUSTOM_get_activeInHierarchy;
GameObject_set_isStatic_Function GameObject_CUSTOM_set_isStatic;
GameObject_SendMessage_Function GameObject_CUSTOM_SendMessage;
GameObject_Internal_CreateGameObject_Function GameObject_CUSTOM_Internal_CreateGameObject;
GameObject_Find_Function GameObject_CUSTOM_Find;
GameObject_get_scene_Injected_Function GameObject_CUSTOM_get_scene_Injected;

// AddComponent by System.Type with its refusals logged against the game object: null for no class, for
// ZorvaEngine.MonoBehaviour itself, for a class that is no engine type and for a refused add.
ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingObjectPtr systemType);
// The wrapper of the component the fast path finds, written into the cell before `resultEnd` (null when none).
void WriteComponentFastPathResult(GameObject& gameObject, ScriptingObjectPtr systemType, void* resultEnd);

// Each function enters one call and does nothing else, so a new call also needs its own
// registration function to be run before scripts can use it.
void Register_ZorvaEngine_GameObject_GetComponent();
void Register_ZorvaEngine_GameObject_GetComponentFastPath();
void Register_ZorvaEngine_GameObject_GetComponentInChildren();
void Register_ZorvaEngine_GameObject_GetComponentInParent();
void Register_ZorvaEngine_GameObject_GetComponentsInternal();
void Register_ZorvaEngine_GameObject_Internal_AddComponentWithType();
void Register_ZorvaEngine_GameObject_get_transform();
void Register_ZorvaEngine_GameObject_get_layer();
void Register_ZorvaEngine_GameObject_set_layer();
void Register_ZorvaEngine_GameObject_SetActive();
void Register_ZorvaEngine_GameObject_get_activeSelf();
void Register_ZorvaEngine_GameObject_get_activeInHierarchy();
void Register_ZorvaEngine_GameObject_set_isStatic();
void Register_ZorvaEngine_GameObject_SendMessage();
void Register_ZorvaEngine_GameObject_Internal_CreateGameObject();
void Register_ZorvaEngine_GameObject_Find();
void Register_ZorvaEngine_GameObject_get_scene_Injected();
