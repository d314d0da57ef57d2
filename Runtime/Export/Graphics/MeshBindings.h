#pragma once
// Native ends of the internal calls of ZorvaEngine.Mesh: creation, whole channels and index lists moved
// between script arrays and the mesh's data, the sub-mesh count, bounds, clearing, normals and the dynamic
// hint. Every call but Internal_Create raises System.NullReferenceException for a script mesh without a
// native one; data errors are engine log entries, never script exceptions.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

struct AABB;
class Mesh;

// The conversions between script arrays and mesh data the calls are made of. Arrays are read in place; a
// count above the array's length is cut to it.
namespace MeshScripting
{
// A new mesh under "BaseObject", reset, bound to the script object and awoken as made by code.
Mesh* CreateMesh(ScriptingObjectPtr self);
// The sub-mesh's indices as a new System.Int32 array; System.ArgumentException into the slot when the
// element class is missing.
ScriptingArrayPtr GetIndices(Mesh& mesh, int32_t subMesh, bool applyBaseVertex, ScriptingExceptionPtr& exception);
void PrintErrorCantAccessChannel(Mesh& mesh, int32_t channel);
bool HasChannel(Mesh& mesh, int32_t channel);
void SetSubMeshCount(Mesh& mesh, int32_t count);
// "vertices" ... "blend indices"; "" outside 0..13.
const char* GetChannelName(int32_t channel);
} // namespace MeshScripting

void SetMeshComponentFromArrayFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension,
                                         ScriptingArrayPtr values, int32_t count);
ScriptingArrayPtr AllocExtractMeshComponentFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension,
                                                      ScriptingExceptionPtr& exception);
// Sub-mesh -1 makes the mesh one sub-mesh first; flag word 4, or 36 (no bounds recalculation).
bool SetMeshIndicesFromScript(Mesh& mesh, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices, int32_t count,
                              bool calculateBounds, int32_t baseVertex);

typedef void Mesh_Internal_Create_Function(ScriptingObjectPtr self);
typedef ScriptingArrayPtr Mesh_GetIndicesImpl_Function(ScriptingObjectPtr self, int32_t subMesh, bool applyBaseVertex);
typedef bool Mesh_SetIndicesImpl_Function(ScriptingObjectPtr self, int32_t subMesh, int32_t topology,
                                          ScriptingArrayPtr indices, int32_t arraySize, bool calculateBounds,
                                          int32_t baseVertex);
typedef void Mesh_PrintErrorCantAccessChannel_Function(ScriptingObjectPtr self, int32_t channel);
typedef bool Mesh_HasChannel_Function(ScriptingObjectPtr self, int32_t channel);
typedef void Mesh_SetArrayForChannelImpl_Function(ScriptingObjectPtr self, int32_t channel, int32_t format,
                                                  int32_t dimension, ScriptingArrayPtr values, int32_t arraySize);
typedef ScriptingArrayPtr Mesh_GetAllocArrayFromChannelImpl_Function(ScriptingObjectPtr self, int32_t channel,
                                                                     int32_t format, int32_t dimension);
typedef bool Mesh_get_canAccess_Function(ScriptingObjectPtr self);
typedef int32_t Mesh_get_subMeshCount_Function(ScriptingObjectPtr self);
typedef void Mesh_set_subMeshCount_Function(ScriptingObjectPtr self, int32_t count);
typedef void Mesh_get_bounds_Injected_Function(ScriptingObjectPtr self, AABB* ret);
typedef void Mesh_set_bounds_Injected_Function(ScriptingObjectPtr self, const AABB* value);
typedef void Mesh_ClearImpl_Function(ScriptingObjectPtr self, bool keepVertexLayout);
typedef void Mesh_RecalculateBoundsImpl_Function(ScriptingObjectPtr self);
typedef void Mesh_RecalculateNormalsImpl_Function(ScriptingObjectPtr self);
typedef void Mesh_MarkDynamicImpl_Function(ScriptingObjectPtr self);

Mesh_Internal_Create_Function Mesh_CUSTOM_Internal_Create;
// The sub-mesh's indices as a new System.Int32 array (empty after an error).
Mesh_GetIndicesImpl_Function Mesh_CUSTOM_GetIndicesImpl;
// Sub-mesh -1 makes the mesh one sub-mesh first.
Mesh_SetIndicesImpl_Function Mesh_CUSTOM_SetIndicesImpl;
Mesh_PrintErrorCantAccessChannel_Function Mesh_CUSTOM_PrintErrorCantAccessChannel;
Mesh_HasChannel_Function Mesh_CUSTOM_HasChannel;
Mesh_SetArrayForChannelImpl_Function Mesh_CUSTOM_SetArrayForChannelImpl;
// One element a vertex: Color32 or Color for the colour channel, else Vector2, 3 or 4 by the dimension
// (null for another dimension).
Mesh_GetAllocArrayFromChannelImpl_Function Mesh_CUSTOM_GetAllocArrayFromChannelImpl;
Mesh_get_canAccess_Function Mesh_CUSTOM_get_canAccess;
Mesh_get_subMeshCount_Function Mesh_CUSTOM_get_subMeshCount;
Mesh_set_subMeshCount_Function Mesh_CUSTOM_set_subMeshCount;
Mesh_get_bounds_Injected_Function Mesh_CUSTOM_get_bounds_Injected;
Mesh_set_bounds_Injected_Function Mesh_CUSTOM_set_bounds_Injected;
Mesh_ClearImpl_Function Mesh_CUSTOM_ClearImpl;
Mesh_RecalculateBoundsImpl_Function Mesh_CUSTOM_RecalculateBoundsImpl;
Mesh_RecalculateNormalsImpl_Function Mesh_CUSTOM_RecalculateNormalsImpl;
Mesh_MarkDynamicImpl_Function Mesh_CUSTOM_MarkDynamicImpl;

void Register_ZorvaEngine_Mesh_Internal_Create();
void Register_ZorvaEngine_Mesh_GetIndicesImpl();
void Register_ZorvaEngine_Mesh_SetIndicesImpl();
void Register_ZorvaEngine_Mesh_PrintErrorCantAccessChannel();
void Register_ZorvaEngine_Mesh_HasChannel();
void Register_ZorvaEngine_Mesh_SetArrayForChannelImpl();
void Register_ZorvaEngine_Mesh_GetAllocArrayFromChannelImpl();
void Register_ZorvaEngine_Mesh_get_canAccess();
void Register_ZorvaEngine_Mesh_get_subMeshCount();
void Register_ZorvaEngine_Mesh_set_subMeshCount();
void Register_ZorvaEngine_Mesh_get_bounds_Injected();
void Register_ZorvaEngine_Mesh_set_bounds_Injected();
void Register_ZorvaEngine_Mesh_ClearImpl();
void Register_ZorvaEngine_Mesh_RecalculateBoundsImpl();
void Register_ZorvaEngine_Mesh_RecalculateNormalsImpl();
void Register_ZorvaEngine_Mesh_MarkDynamicImpl();
