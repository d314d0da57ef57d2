#pragma once
// Native ends of the internal calls of ZorvaEngine.Object: destruction, cloning, names, hide flags, finds and
// the instance-ID offset. Each call's function type is declared once here; the script side calls through it.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class Vector3f;
class Quaternionf;

typedef void Object_Destroy_Function(ScriptingObjectPtr target, float delay);
typedef void Object_DestroyImmediate_Function(ScriptingObjectPtr target, uint8_t allowAssets);
typedef ScriptingArrayPtr Object_FindObjectsOfType_Function(ScriptingObjectPtr type);
typedef void Object_DontDestroyOnLoad_Function(ScriptingObjectPtr target);
typedef int32_t Object_get_hideFlags_Function(ScriptingObjectPtr self);
typedef void Object_set_hideFlags_Function(ScriptingObjectPtr self, int32_t value);
typedef int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject_Function();
typedef ScriptingObjectPtr Object_Internal_CloneSingle_Function(ScriptingObjectPtr source);
typedef ScriptingObjectPtr Object_Internal_CloneSingleWithParent_Function(ScriptingObjectPtr source,
                                                                          ScriptingObjectPtr parent,
                                                                          uint8_t worldPositionStays);
typedef ScriptingObjectPtr Object_Internal_InstantiateSingle_Injected_Function(ScriptingObjectPtr source,
                                                                               const Vector3f* position,
                                                                               const Quaternionf* rotation);
typedef ScriptingObjectPtr Object_Internal_InstantiateSingleWithParent_Injected_Function(ScriptingObjectPtr source,
                                                                                         ScriptingObjectPtr parent,
                                                                                         const Vector3f* position,
                                                                                         const Quaternionf* rotation);
typedef ScriptingStringPtr Object_ToString_Function(ScriptingObjectPtr target);
typedef ScriptingStringPtr Object_GetName_Function(ScriptingObjectPtr target);
typedef void Object_SetName_Function(ScriptingObjectPtr target, ScriptingStringPtr name);
typedef ScriptingObjectPtr Object_FindObjectFromInstanceID_Function(int32_t instanceID);

Object_Destroy_Function Object_CUSTOM_Destroy;
Object_DestroyImmediate_Function Object_CUSTOM_DestroyImmediate;
Object_FindObjectsOfType_Function Object_CUSTOM_FindObjectsOfType;
Object_DontDestroyOnLoad_Function Object_CUSTOM_DontDestroyOnLoad;
Object_get_hideFlags_Function Object_CUSTOM_get_hideFlags;
Object_set_hideFlags_Function Object_CUSTOM_set_hideFlags;
Object_GetOffsetOfInstanceIDInCPlusPlusObject_Function Object_CUSTOM_GetOffsetOfInstanceIDInCPlusPlusObject;
Object_Internal_CloneSingle_Function Object_CUSTOM_Internal_CloneSingle;
Object_Internal_CloneSingleWithParent_Function Object_CUSTOM_Internal_CloneSingleWithParent;
Object_Internal_InstantiateSingle_Injected_Function Object_CUSTOM_Internal_InstantiateSingle_Injected;
Object_Internal_InstantiateSingleWithParent_Injected_Function
    Object_CUSTOM_Internal_InstantiateSingleWithParent_Injected;
Object_ToString_Function Object_CUSTOM_ToString;
Object_GetName_Function Object_CUSTOM_GetName;
Object_SetName_Function Object_CUSTOM_SetName;
Object_FindObjectFromInstanceID_Function Object_CUSTOM_FindObjectFromInstanceID;

// Registration functions, one per call.
void Register_ZorvaEngine_Object_Destroy();
void Register_ZorvaEngine_Object_DestroyImmediate();
void Register_ZorvaEngine_Object_FindObjectsOfType();
void Register_ZorvaEngine_Object_DontDestroyOnLoad();
void Register_ZorvaEngine_Object_get_hideFlags();
void Register_ZorvaEngine_Object_set_hideFlags();
void Register_ZorvaEngine_Object_GetOffsetOfInstanceIDInCPlusPlusObject();
void Register_ZorvaEngine_Object_Internal_CloneSingle();
void Register_ZorvaEngine_Object_Internal_CloneSingleWithParent();
void Register_ZorvaEngine_Object_Internal_InstantiateSingle_Injected();
void Register_ZorvaEngine_Object_Internal_InstantiateSingleWithParent_Injected();
void Register_ZorvaEngine_Object_ToString();
void Register_ZorvaEngine_Object_GetName();
void Register_ZorvaEngine_Object_SetName();
void Register_ZorvaEngine_Object_FindObjectFromInstanceID();
