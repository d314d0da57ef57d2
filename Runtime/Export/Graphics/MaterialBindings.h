/*
 * Each call appears three times below: as a function type, as a _CUSTOM_ function declared from
 * that type, and as a Register function. Because the declarations are built from the typedefs, a
 * signature is changed in the typedef and then in the definition; a definition with other
 * parameter types would silently become a separate overload. Instance calls take the script object
 * first, and the _Injected ones pass vectors, colours and matrices by pointer. Property IDs come
 * from Shader_CUSTOM_PropertyToID.
 */
#pragma once
// Native ends of the internal calls of ZorvaEngine.Shader, ZorvaEngine.Material and
// ZorvaEngine.MaterialPropertyBlock: shaders by name, property names to IDs, the three ways to make a
// material, its properties by ID, keywords and copies, and the property sheet a block owns. Calls on a
// material raise System.NullReferenceException for a missing one; a block's calls raise
// System.ArgumentNullException ("_zorva_self") for a null block or sheet. Missing properties are log entries
// with default values, never exceptions.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The signatures use these types only through pointers, so forward declarations are enough here.
// Code that reads or writes the values has to include the full definitions.
class Matrix4x4f;
class ShaderPropertySheet;
class ColorRGBAf;
class Vector2f;
class Vector4f;

// ---- ZorvaEngine.Shader ----
typedef ScriptingObjectPtr Shader_Find_Function(ScriptingStringPtr name);
// The result is what the nameID parameters below expect.
typedef int32_t Shader_PropertyToID_Function(ScriptingStringPtr name);

// Null when the name is null, when there is no script mapper, or when there is no shader to wrap;
// none of these raises an exception here.
Shader_Find_Function Shader_CUSTOM_Find;
// -1 for null; the same ID for the same text for the life of the process.
Shader_PropertyToID_Function Shader_CUSTOM_PropertyToID;

// The Register functions take no arguments and return nothing; there is one for each call, named
// after its class and method.
void Register_ZorvaEngine_Shader_Find();
void Register_ZorvaEngine_Shader_PropertyToID();

// ---- ZorvaEngine.Material ----
typedef void Material_CreateWithShader_Function(ScriptingObjectPtr self, ScriptingObjectPtr shader);
typedef void Material_CreateWithMaterial_Function(ScriptingObjectPtr self, ScriptingObjectPtr source);
// Takes no source text, since the string a script passes is not used.
typedef void Material_CreateWithString_Function(ScriptingObjectPtr self);
typedef ScriptingObjectPtr Material_get_shader_Function(ScriptingObjectPtr self);
// The shader may be null, which is passed on to the material.
typedef void Material_set_shader_Function(ScriptingObjectPtr self, ScriptingObjectPtr shader);
typedef bool Material_HasProperty_Function(ScriptingObjectPtr self, int32_t nameID);
typedef void Material_set_renderQueue_Function(ScriptingObjectPtr self, int32_t value);
typedef void Material_EnableKeyword_Function(ScriptingObjectPtr self, ScriptingStringPtr keyword);
typedef void Material_DisableKeyword_Function(ScriptingObjectPtr self, ScriptingStringPtr keyword);
typedef int32_t Material_get_passCount_Function(ScriptingObjectPtr self);
// Self is the target and material the source; a null source is logged and changes nothing.
typedef void Material_CopyPropertiesFromMaterial_Function(ScriptingObjectPtr self, ScriptingObjectPtr material);
typedef ScriptingArrayPtr Material_GetShaderKeywords_Function(ScriptingObjectPtr self);
// Expects an array of strings, which are converted in order and set in a single call.
typedef void Material_SetShaderKeywords_Function(ScriptingObjectPtr self, ScriptingArrayPtr names);
typedef void Material_SetFloatImpl_Function(ScriptingObjectPtr self, int32_t nameID, float value);
// The value is read during the call, so the pointer need not stay valid afterwards.
typedef void Material_SetColorImpl_Injected_Function(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* value);
typedef void Material_SetMatrixImpl_Injected_Function(ScriptingObjectPtr self, int32_t nameID, const Matrix4x4f* value);
typedef void Material_SetTextureImpl_Function(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture);
typedef float Material_GetFloatImpl_Function(ScriptingObjectPtr self, int32_t nameID);
// Ret is storage supplied by the caller, filled when self resolves to a material.
typedef void Material_GetColorImpl_Injected_Function(ScriptingObjectPtr self, int32_t nameID, ColorRGBAf* ret);
typedef ScriptingObjectPtr Material_GetTextureImpl_Function(ScriptingObjectPtr self, int32_t nameID);
// One vector carries both scale and offset, although they are set through two separate calls.
typedef void Material_GetTextureScaleAndOffsetImpl_Injected_Function(ScriptingObjectPtr self, int32_t nameID,
                                                                     Vector4f* ret);
typedef void Material_SetTextureOffsetImpl_Injected_Function(ScriptingObjectPtr self, int32_t nameID,
                                                             const Vector2f* offset);
typedef void Material_SetTextureScaleImpl_Injected_Function(ScriptingObjectPtr self, int32_t nameID,
                                                            const Vector2f* scale);

// The create calls bind the script object being constructed (it has no native object yet).
Material_CreateWithShader_Function Material_CUSTOM_CreateWithShader;
// A null, destroyed or wrongly typed source raises System.ArgumentNullException naming "source";
// CreateWithShader does the same with "shader".
Material_CreateWithMaterial_Function Material_CUSTOM_CreateWithMaterial;
// Logs an error and binds a material that uses the error shader, so construction still completes.
Material_CreateWithString_Function Material_CUSTOM_CreateWithString;
Material_get_shader_Function Material_CUSTOM_get_shader;
Material_set_shader_Function Material_CUSTOM_set_shader;
Material_HasProperty_Function Material_CUSTOM_HasProperty;
// Does nothing when the material already has this custom queue value.
Material_set_renderQueue_Function Material_CUSTOM_set_renderQueue;
Material_EnableKeyword_Function Material_CUSTOM_EnableKeyword;
Material_DisableKeyword_Function Material_CUSTOM_DisableKeyword;
Material_get_passCount_Function Material_CUSTOM_get_passCount;
Material_CopyPropertiesFromMaterial_Function Material_CUSTOM_CopyPropertiesFromMaterial;
// Raises System.ArgumentException when no scripting string class can be found for the result
// array.
Material_GetShaderKeywords_Function Material_CUSTOM_GetShaderKeywords;
Material_SetShaderKeywords_Function Material_CUSTOM_SetShaderKeywords;
Material_SetFloatImpl_Function Material_CUSTOM_SetFloatImpl;
Material_SetColorImpl_Injected_Function Material_CUSTOM_SetColorImpl_Injected;
Material_SetMatrixImpl_Injected_Function Material_CUSTOM_SetMatrixImpl_Injected;
// Anything that is not a live texture is set as null.
Material_SetTextureImpl_Function Material_CUSTOM_SetTextureImpl;
Material_GetFloatImpl_Function Material_CUSTOM_GetFloatImpl;
Material_GetColorImpl_Injected_Function Material_CUSTOM_GetColorImpl_Injected;
// Returns the script object for the texture, not the native pointer.
Material_GetTextureImpl_Function Material_CUSTOM_GetTextureImpl;
Material_GetTextureScaleAndOffsetImpl_Injected_Function Material_CUSTOM_GetTextureScaleAndOffsetImpl_Injected;
Material_SetTextureOffsetImpl_Injected_Function Material_CUSTOM_SetTextureOffsetImpl_Injected;
Material_SetTextureScaleImpl_Injected_Function Material_CUSTOM_SetTextureScaleImpl_Injected;

// These mirror the material declarations above; a call added there needs its own entry here and a
// registration line in the source file.
void Register_ZorvaEngine_Material_CreateWithShader();
void Register_ZorvaEngine_Material_CreateWithMaterial();
void Register_ZorvaEngine_Material_CreateWithString();
void Register_ZorvaEngine_Material_get_shader();
void Register_ZorvaEngine_Material_set_shader();
void Register_ZorvaEngine_Material_HasProperty();
void Register_ZorvaEngine_Material_set_renderQueue();
void Register_ZorvaEngine_Material_EnableKeyword();
void Register_ZorvaEngine_Material_DisableKeyword();
void Register_ZorvaEngine_Material_get_passCount();
void Register_ZorvaEngine_Material_CopyPropertiesFromMaterial();
void Register_ZorvaEngine_Material_GetShaderKeywords();
void Register_ZorvaEngine_Material_SetShaderKeywords();
void Register_ZorvaEngine_Material_SetFloatImpl();
void Register_ZorvaEngine_Material_SetColorImpl_Injected();
void Register_ZorvaEngine_Material_SetMatrixImpl_Injected();
void Register_ZorvaEngine_Material_SetTextureImpl();
void Register_ZorvaEngine_Material_GetFloatImpl();
void Register_ZorvaEngine_Material_GetColorImpl_Injected();
void Register_ZorvaEngine_Material_GetTextureImpl();
void Register_ZorvaEngine_Material_GetTextureScaleAndOffsetImpl_Injected();
void Register_ZorvaEngine_Material_SetTextureOffsetImpl_Injected();
void Register_ZorvaEngine_Material_SetTextureScaleImpl_Injected();

// ---- ZorvaEngine.MaterialPropertyBlock ----
typedef ShaderPropertySheet* MaterialPropertyBlock_CreateImpl_Function();
// Takes the sheet pointer returned by CreateImpl, while the remaining block calls take the script
// object and find the sheet through it.
typedef void MaterialPropertyBlock_DestroyImpl_Function(ShaderPropertySheet* sheet);
typedef void MaterialPropertyBlock_SetFloatImpl_Function(ScriptingObjectPtr self, int32_t nameID, float value);
typedef void MaterialPropertyBlock_SetColorImpl_Injected_Function(ScriptingObjectPtr self, int32_t nameID,
                                                                  const ColorRGBAf* value);
// The flag is handed to the sheet's own Clear unchanged.
typedef void MaterialPropertyBlock_Clear_Function(ScriptingObjectPtr self, bool keepMemory);

// A new empty sheet under "Renderer" holding one reference.
MaterialPropertyBlock_CreateImpl_Function MaterialPropertyBlock_CUSTOM_CreateImpl;
// Drops that reference; the last one frees the sheet. Null does nothing.
MaterialPropertyBlock_DestroyImpl_Function MaterialPropertyBlock_CUSTOM_DestroyImpl;
// Stored without property flags, so no colour conversion is requested for it.
MaterialPropertyBlock_SetFloatImpl_Function MaterialPropertyBlock_CUSTOM_SetFloatImpl;
// Stored as a colour: r, g and b converted to linear in linear colour space.
MaterialPropertyBlock_SetColorImpl_Injected_Function MaterialPropertyBlock_CUSTOM_SetColorImpl_Injected;
// Empties the sheet but keeps the block's reference to it, so the block can be filled again;
// DestroyImpl is what gives the reference up.
MaterialPropertyBlock_Clear_Function MaterialPropertyBlock_CUSTOM_Clear;

// Creation and destruction are registered like the other block calls, even though they work on a
// sheet pointer and not on a script object.
void Register_ZorvaEngine_MaterialPropertyBlock_CreateImpl();
void Register_ZorvaEngine_MaterialPropertyBlock_DestroyImpl();
void Register_ZorvaEngine_MaterialPropertyBlock_SetFloatImpl();
void Register_ZorvaEngine_MaterialPropertyBlock_SetColorImpl_Injected();
void Register_ZorvaEngine_MaterialPropertyBlock_Clear();
