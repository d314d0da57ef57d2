/*
 * Declares the native functions behind renderer and mesh filter properties, together with the
 * functions that register them. Renderer calls of the same shape share one function type, so a
 * single typedef fixes the signature of a whole group of getters or setters. Script objects,
 * strings and arrays cross as scripting pointers, while modes, IDs and orders cross as plain
 * 32-bit integers. The property block functions in the namespace work on native objects instead,
 * for callers that have already turned their script objects into native ones.
 */
#pragma once
// Native ends of the internal calls of ZorvaEngine.Renderer and ZorvaEngine.MeshFilter. Each call raises
// System.NullReferenceException for a missing or destroyed self before it does anything else.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// ---- ZorvaEngine.Renderer ----
typedef bool Renderer_GetBool_Function(ScriptingObjectPtr self);
// Setters return nothing, so a script learns of a failure only through a raised exception.
typedef void Renderer_SetBool_Function(ScriptingObjectPtr self, bool value);
// Shared by the mode and usage getters as well as the sorting ID and order, so the type says
// nothing about which values are valid.
typedef int32_t Renderer_GetInt_Function(ScriptingObjectPtr self);
typedef void Renderer_SetInt_Function(ScriptingObjectPtr self, int32_t value);
typedef ScriptingStringPtr Renderer_GetString_Function(ScriptingObjectPtr self);
typedef void Renderer_SetString_Function(ScriptingObjectPtr self, ScriptingStringPtr value);
// Serves the probe anchor and both material getters; the compiler therefore cannot notice if one
// of these functions is used in place of another.
typedef ScriptingObjectPtr Renderer_GetObject_Function(ScriptingObjectPtr self);
typedef void Renderer_SetObject_Function(ScriptingObjectPtr self, ScriptingObjectPtr value);
typedef void Renderer_SetMaterialArray_Function(ScriptingObjectPtr self, ScriptingArrayPtr materials);
typedef ScriptingArrayPtr Renderer_GetSharedMaterialArray_Function(ScriptingObjectPtr self);

// These lines declare functions, not variables: a typedef of a function type may declare a
// function but cannot define one. Each definition has to spell out its parameters again, and a
// different parameter list would create a separate overload and leave the one declared here
// undefined.
Renderer_GetBool_Function Renderer_CUSTOM_get_enabled;
Renderer_SetBool_Function Renderer_CUSTOM_set_enabled;
Renderer_GetInt_Function Renderer_CUSTOM_get_shadowCastingMode;
Renderer_SetInt_Function Renderer_CUSTOM_set_shadowCastingMode;
Renderer_GetBool_Function Renderer_CUSTOM_get_receiveShadows;
Renderer_SetBool_Function Renderer_CUSTOM_set_receiveShadows;
Renderer_GetInt_Function Renderer_CUSTOM_get_motionVectorGenerationMode;
Renderer_SetInt_Function Renderer_CUSTOM_set_motionVectorGenerationMode;
Renderer_GetInt_Function Renderer_CUSTOM_get_lightProbeUsage;
Renderer_SetInt_Function Renderer_CUSTOM_set_lightProbeUsage;
Renderer_GetInt_Function Renderer_CUSTOM_get_reflectionProbeUsage;
Renderer_SetInt_Function Renderer_CUSTOM_set_reflectionProbeUsage;
// The sorting layer can be reached by name or by ID, through separate pairs of calls with
// different value types.
Renderer_GetString_Function Renderer_CUSTOM_get_sortingLayerName;
Renderer_SetString_Function Renderer_CUSTOM_set_sortingLayerName;
Renderer_GetInt_Function Renderer_CUSTOM_get_sortingLayerID;
Renderer_SetInt_Function Renderer_CUSTOM_set_sortingLayerID;
Renderer_GetInt_Function Renderer_CUSTOM_get_sortingOrder;
Renderer_SetInt_Function Renderer_CUSTOM_set_sortingOrder;
Renderer_GetObject_Function Renderer_CUSTOM_get_probeAnchor;
Renderer_SetObject_Function Renderer_CUSTOM_set_probeAnchor;
// The renderer's own copy of its first material.
Renderer_GetObject_Function Renderer_CUSTOM_GetMaterial;
// Has the same signature as GetMaterial but is a call of its own, because that one answers with a
// copy belonging to the renderer.
Renderer_GetObject_Function Renderer_CUSTOM_GetSharedMaterial;
// Raises the count to at least 1 and stores the material (null stores 0) in slot 0.
Renderer_SetObject_Function Renderer_CUSTOM_SetMaterial;
// The count becomes the array's length; null entries store 0. System.ArgumentNullException ("m") for no array.
Renderer_SetMaterialArray_Function Renderer_CUSTOM_SetMaterialArray;
Renderer_GetSharedMaterialArray_Function Renderer_CUSTOM_GetSharedMaterialArray;
// Setting and getting a block have identical signatures, and both parameters have the same type.
// Swapped arguments or swapped functions would still compile, so the order matters: renderer
// first, block second.
typedef void Renderer_Internal_SetPropertyBlock_Function(ScriptingObjectPtr self, ScriptingObjectPtr block);
typedef void Renderer_Internal_GetPropertyBlock_Function(ScriptingObjectPtr self, ScriptingObjectPtr dest);

// Forward declarations are enough here because the functions below take only references and
// pointers. Code that uses members of these classes has to include their full definitions.
class Renderer;
class ShaderPropertySheet;
namespace RendererScripting
{
// A copy of the block's sheet becomes the renderer's own (unless its hash is the held one's); null removes it.
void SetPropertyBlock(Renderer& renderer, ShaderPropertySheet* block);
// The renderer's sheet copied into the destination, or the destination cleared keeping its memory.
void GetPropertyBlock(const Renderer& renderer, ShaderPropertySheet& dest);
} // namespace RendererScripting

// Each registration function takes no arguments and covers one call, with the namespace, class and
// managed member spelled out in its name. A new call needs its own.
void Register_ZorvaEngine_Renderer_get_enabled();
void Register_ZorvaEngine_Renderer_set_enabled();
void Register_ZorvaEngine_Renderer_get_shadowCastingMode();
void Register_ZorvaEngine_Renderer_set_shadowCastingMode();
void Register_ZorvaEngine_Renderer_get_receiveShadows();
void Register_ZorvaEngine_Renderer_set_receiveShadows();
void Register_ZorvaEngine_Renderer_get_motionVectorGenerationMode();
void Register_ZorvaEngine_Renderer_set_motionVectorGenerationMode();
void Register_ZorvaEngine_Renderer_get_lightProbeUsage();
void Register_ZorvaEngine_Renderer_set_lightProbeUsage();
void Register_ZorvaEngine_Renderer_get_reflectionProbeUsage();
void Register_ZorvaEngine_Renderer_set_reflectionProbeUsage();
void Register_ZorvaEngine_Renderer_get_sortingLayerName();
void Register_ZorvaEngine_Renderer_set_sortingLayerName();
void Register_ZorvaEngine_Renderer_get_sortingLayerID();
void Register_ZorvaEngine_Renderer_set_sortingLayerID();
void Register_ZorvaEngine_Renderer_get_sortingOrder();
void Register_ZorvaEngine_Renderer_set_sortingOrder();
void Register_ZorvaEngine_Renderer_get_probeAnchor();
void Register_ZorvaEngine_Renderer_set_probeAnchor();
void Register_ZorvaEngine_Renderer_GetMaterial();
void Register_ZorvaEngine_Renderer_GetSharedMaterial();
void Register_ZorvaEngine_Renderer_SetMaterial();
void Register_ZorvaEngine_Renderer_SetMaterialArray();
void Register_ZorvaEngine_Renderer_GetSharedMaterialArray();
void Register_ZorvaEngine_Renderer_Internal_SetPropertyBlock();
void Register_ZorvaEngine_Renderer_Internal_GetPropertyBlock();

// ---- ZorvaEngine.MeshFilter ----
typedef ScriptingObjectPtr MeshFilter_get_sharedMesh_Function(ScriptingObjectPtr self);
// One signature for both mesh setters; the two aliases below name this same type under each call's
// own name.
typedef void MeshFilter_SetMesh_Function(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
typedef MeshFilter_SetMesh_Function MeshFilter_set_sharedMesh_Function;
typedef MeshFilter_SetMesh_Function MeshFilter_set_mesh_Function;

MeshFilter_get_sharedMesh_Function MeshFilter_CUSTOM_get_sharedMesh;
// Both setters accept the same arguments, so only the name keeps them apart when they are
// registered.
MeshFilter_set_sharedMesh_Function MeshFilter_CUSTOM_set_sharedMesh;
MeshFilter_set_mesh_Function MeshFilter_CUSTOM_set_mesh;

void Register_ZorvaEngine_MeshFilter_get_sharedMesh();
void Register_ZorvaEngine_MeshFilter_set_sharedMesh();
void Register_ZorvaEngine_MeshFilter_set_mesh();
