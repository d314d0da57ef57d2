/*
 * Forwards material operations to the engine through a table of internal calls, each bound to a
 * script signature. The class declares no fields for shader, properties or keywords, so every
 * getter asks the engine again. Calls by name resolve the name with ID() and continue in the
 * overload that takes an ID; the main colour and texture members do the same with fixed names.
 * Structs cross the border by address, and objects through ToScriptingObject and
 * FromScriptingObject.
 */
#include "ScriptAPI/Core/Material.h"

#include "Runtime/Export/Graphics/MaterialBindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

// The reinterpret_casts below hand script structs to the engine as its own types, which works only
// while both have the same layout. Only sizes are compared here, so the order and types of the
// fields must be kept equal by hand.
static_assert(sizeof(ZorvaEngine::Color) == sizeof(ColorRGBAf) && sizeof(ZorvaEngine::Vector2) == sizeof(Vector2f) &&
                  sizeof(ZorvaEngine::Vector4) == sizeof(Vector4f) &&
                  sizeof(ZorvaEngine::Matrix4x4) == sizeof(Matrix4x4f),
              "the script values are the engine's in place");

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// Each handle ties a native function type to the script signature that names the call. The two
// must be changed together, because the compiler cannot compare the text with the type.
InternalCall<Material_CreateWithShader_Function>
    s_CreateWithShader("ZorvaEngine.Material::CreateWithShader(ZorvaEngine.Material,ZorvaEngine.Shader)");
InternalCall<Material_CreateWithMaterial_Function>
    s_CreateWithMaterial("ZorvaEngine.Material::CreateWithMaterial(ZorvaEngine.Material,ZorvaEngine.Material)");
// The signature takes the material alone, so the source text has no way to the engine.
InternalCall<Material_CreateWithString_Function>
    s_CreateWithString("ZorvaEngine.Material::CreateWithString(ZorvaEngine.Material)");
InternalCall<Material_get_shader_Function> s_GetShader("ZorvaEngine.Material::get_shader()");
InternalCall<Material_set_shader_Function> s_SetShader("ZorvaEngine.Material::set_shader(ZorvaEngine.Shader)");
InternalCall<Material_HasProperty_Function> s_HasProperty("ZorvaEngine.Material::HasProperty(System.Int32)");
InternalCall<Material_set_renderQueue_Function> s_SetRenderQueue("ZorvaEngine.Material::set_renderQueue(System.Int32)");
InternalCall<Material_EnableKeyword_Function> s_EnableKeyword("ZorvaEngine.Material::EnableKeyword(System.String)");
InternalCall<Material_DisableKeyword_Function> s_DisableKeyword("ZorvaEngine.Material::DisableKeyword(System.String)");
InternalCall<Material_get_passCount_Function> s_GetPassCount("ZorvaEngine.Material::get_passCount()");
InternalCall<Material_CopyPropertiesFromMaterial_Function>
    s_CopyPropertiesFromMaterial("ZorvaEngine.Material::CopyPropertiesFromMaterial(ZorvaEngine.Material)");
InternalCall<Material_GetShaderKeywords_Function> s_GetShaderKeywords("ZorvaEngine.Material::GetShaderKeywords()");
InternalCall<Material_SetShaderKeywords_Function>
    s_SetShaderKeywords("ZorvaEngine.Material::SetShaderKeywords(System.String[])");
InternalCall<Material_SetFloatImpl_Function>
    s_SetFloatImpl("ZorvaEngine.Material::SetFloatImpl(System.Int32,System.Single)");
// An ampersand in a signature marks a struct passed by address, matching the pointer parameter on
// the native side. The getters use the same form for a result that the engine writes into the
// caller's struct.
InternalCall<Material_SetColorImpl_Injected_Function>
    s_SetColorImpl("ZorvaEngine.Material::SetColorImpl_Injected(System.Int32,ZorvaEngine.Color&)");
InternalCall<Material_SetMatrixImpl_Injected_Function>
    s_SetMatrixImpl("ZorvaEngine.Material::SetMatrixImpl_Injected(System.Int32,ZorvaEngine.Matrix4x4&)");
InternalCall<Material_SetTextureImpl_Function>
    s_SetTextureImpl("ZorvaEngine.Material::SetTextureImpl(System.Int32,ZorvaEngine.Texture)");
InternalCall<Material_GetFloatImpl_Function> s_GetFloatImpl("ZorvaEngine.Material::GetFloatImpl(System.Int32)");
InternalCall<Material_GetColorImpl_Injected_Function>
    s_GetColorImpl("ZorvaEngine.Material::GetColorImpl_Injected(System.Int32,ZorvaEngine.Color&)");
InternalCall<Material_GetTextureImpl_Function> s_GetTextureImpl("ZorvaEngine.Material::GetTextureImpl(System.Int32)");
InternalCall<Material_GetTextureScaleAndOffsetImpl_Injected_Function> s_GetTextureScaleAndOffsetImpl(
    "ZorvaEngine.Material::GetTextureScaleAndOffsetImpl_Injected(System.Int32,ZorvaEngine.Vector4&)");
InternalCall<Material_SetTextureOffsetImpl_Injected_Function>
    s_SetTextureOffsetImpl("ZorvaEngine.Material::SetTextureOffsetImpl_Injected(System.Int32,ZorvaEngine.Vector2&)");
InternalCall<Material_SetTextureScaleImpl_Injected_Function>
    s_SetTextureScaleImpl("ZorvaEngine.Material::SetTextureScaleImpl_Injected(System.Int32,ZorvaEngine.Vector2&)");

// Every name form comes through here on each call, so code that sets a property often does better
// to keep the ID and use that form.
int32_t ID(Tarvik::String* name)
{
    return Shader::PropertyToID(name);
}

// Makes a new script string on each call before the lookup, so the main colour and texture members
// pay for both every time.
int32_t ID(const char* name)
{
    return Shader::PropertyToID(Tarvik::String::New(name));
}
} // namespace

// Passes the object under construction to the engine, which attaches the native material to it.
// The shader is not checked on this side.
Material::Material(Shader* shader)
{
    s_CreateWithShader(ToScriptingObject(this), ToScriptingObject(shader));
}

Material::Material(Material* source)
{
    s_CreateWithMaterial(ToScriptingObject(this), ToScriptingObject(source));
}

// The parameter is unnamed because its text is dropped.
Material::Material(Tarvik::String*)
{
    s_CreateWithString(ToScriptingObject(this));
}

Shader* Material::get_shader()
{
    return FromScriptingObject<Shader>(s_GetShader(ToScriptingObject(this)));
}
void Material::set_shader(Shader* value)
{
    s_SetShader(ToScriptingObject(this), ToScriptingObject(value));
}
// Works on the property named by kMainColorProperty, whatever the shader; a shader without that
// property is treated like any other missing one in GetColor.
Color Material::get_color()
{
    return GetColor(ID(kMainColorProperty));
}
void Material::set_color(Color value)
{
    SetColor(ID(kMainColorProperty), value);
}
Texture* Material::get_mainTexture()
{
    return GetTexture(ID(kMainTextureProperty));
}
void Material::set_mainTexture(Texture* value)
{
    SetTexture(ID(kMainTextureProperty), value);
}
// Reads scale and offset together and keeps the offset half, as GetTextureOffset does for any
// texture.
Vector2 Material::get_mainTextureOffset()
{
    return GetTextureOffset(ID(kMainTextureProperty));
}
void Material::set_mainTextureOffset(Vector2 value)
{
    SetTextureOffset(ID(kMainTextureProperty), value);
}
Vector2 Material::get_mainTextureScale()
{
    return GetTextureScale(ID(kMainTextureProperty));
}
void Material::set_mainTextureScale(Vector2 value)
{
    SetTextureScale(ID(kMainTextureProperty), value);
}
void Material::set_renderQueue(int32_t value)
{
    s_SetRenderQueue(ToScriptingObject(this), value);
}
int32_t Material::get_passCount()
{
    return s_GetPassCount(ToScriptingObject(this));
}
Tarvik::Array<Tarvik::String*>* Material::get_shaderKeywords()
{
    return FromScriptingObject<Tarvik::Array<Tarvik::String*>>(s_GetShaderKeywords(ToScriptingObject(this)));
}
void Material::set_shaderKeywords(Tarvik::Array<Tarvik::String*>* value)
{
    // The array pointer is reinterpreted in place, with no copy or conversion of the strings, so
    // both pointer types must refer to the same object layout.
    s_SetShaderKeywords(ToScriptingObject(this), reinterpret_cast<ScriptingArrayPtr>(value));
}

bool Material::HasProperty(int32_t nameID)
{
    return s_HasProperty(ToScriptingObject(this), nameID);
}
// The name forms differ from the ID forms only in this lookup, so a change of behaviour belongs in
// the ID form, where both pick it up.
bool Material::HasProperty(Tarvik::String* name)
{
    return HasProperty(ID(name));
}
void Material::EnableKeyword(Tarvik::String* keyword)
{
    s_EnableKeyword(ToScriptingObject(this), ToScriptingObject(keyword));
}
void Material::DisableKeyword(Tarvik::String* keyword)
{
    s_DisableKeyword(ToScriptingObject(this), ToScriptingObject(keyword));
}
void Material::CopyPropertiesFromMaterial(Material* material)
{
    s_CopyPropertiesFromMaterial(ToScriptingObject(this), ToScriptingObject(material));
}

void Material::SetFloat(int32_t nameID, float value)
{
    s_SetFloatImpl(ToScriptingObject(this), nameID, value);
}
void Material::SetFloat(Tarvik::String* name, float value)
{
    SetFloat(ID(name), value);
}
// The value is stored as a float, which holds whole numbers exactly up to 16777216; 16777217 would
// be stored as 16777216. There is no form taking an ID, so a caller with an ID uses SetFloat with
// its own cast.
void Material::SetInt(Tarvik::String* name, int32_t value)
{
    SetFloat(ID(name), static_cast<float>(value));
}
void Material::SetColor(int32_t nameID, Color value)
{
    // The engine gets the address of a stack copy, which is valid only during the call.
    Color local = value;
    s_SetColorImpl(ToScriptingObject(this), nameID, reinterpret_cast<const ColorRGBAf*>(&local));
}
void Material::SetColor(Tarvik::String* name, Color value)
{
    SetColor(ID(name), value);
}
// Components map by position, x to r, y to g, z to b and w to a: (1, 2, 3, 4) is handed over as
// r=1, g=2, b=3, a=4. GetVector must undo exactly this mapping.
void Material::SetVector(int32_t nameID, Vector4 value)
{
    SetColor(nameID, Color(value.x, value.y, value.z, value.w));
}
void Material::SetVector(Tarvik::String* name, Vector4 value)
{
    SetVector(ID(name), value);
}
// Takes an ID only; a caller with a name resolves it through Shader::PropertyToID first.
void Material::SetMatrix(int32_t nameID, Matrix4x4 value)
{
    Matrix4x4 local = value;
    s_SetMatrixImpl(ToScriptingObject(this), nameID, reinterpret_cast<const Matrix4x4f*>(&local));
}
void Material::SetTexture(int32_t nameID, Texture* value)
{
    s_SetTextureImpl(ToScriptingObject(this), nameID, ToScriptingObject(value));
}
void Material::SetTexture(Tarvik::String* name, Texture* value)
{
    SetTexture(ID(name), value);
}
// Offset and scale are written by separate engine calls although they are read back as one value,
// so setting one does not need the other to be read first.
void Material::SetTextureOffset(int32_t nameID, Vector2 value)
{
    s_SetTextureOffsetImpl(ToScriptingObject(this), nameID, reinterpret_cast<const Vector2f*>(&value));
}
void Material::SetTextureOffset(Tarvik::String* name, Vector2 value)
{
    SetTextureOffset(ID(name), value);
}
void Material::SetTextureScale(int32_t nameID, Vector2 value)
{
    s_SetTextureScaleImpl(ToScriptingObject(this), nameID, reinterpret_cast<const Vector2f*>(&value));
}
void Material::SetTextureScale(Tarvik::String* name, Vector2 value)
{
    SetTextureScale(ID(name), value);
}

float Material::GetFloat(int32_t nameID)
{
    return s_GetFloatImpl(ToScriptingObject(this), nameID);
}
float Material::GetFloat(Tarvik::String* name)
{
    return GetFloat(ID(name));
}
Color Material::GetColor(int32_t nameID)
{
    // Starts from zeros so that the result is defined even if the engine writes nothing.
    Color color(0, 0, 0, 0);
    s_GetColorImpl(ToScriptingObject(this), nameID, reinterpret_cast<ColorRGBAf*>(&color));
    return color;
}
Color Material::GetColor(Tarvik::String* name)
{
    return GetColor(ID(name));
}
// Reverses SetVector, r to x through a to w, so a vector and a colour stored under one ID are the
// same four numbers.
Vector4 Material::GetVector(int32_t nameID)
{
    const Color color = GetColor(nameID);
    return Vector4(color.r, color.g, color.b, color.a);
}
Vector4 Material::GetVector(Tarvik::String* name)
{
    return GetVector(ID(name));
}
Texture* Material::GetTexture(int32_t nameID)
{
    return FromScriptingObject<Texture>(s_GetTextureImpl(ToScriptingObject(this), nameID));
}
Texture* Material::GetTexture(Tarvik::String* name)
{
    return GetTexture(ID(name));
}
// The scale is in x and y, the offset in z and w. A result of (2, 3, 0.5, 0.25) means scale (2, 3)
// and offset (0.5, 0.25); GetTextureOffset and GetTextureScale depend on this order.
Vector4 Material::GetTextureScaleAndOffset(int32_t nameID)
{
    // These zeros would give a scale of (0, 0), so the (1, 1) for a missing property has to be
    // written by the engine call.
    Vector4 scaleAndOffset(0, 0, 0, 0);
    s_GetTextureScaleAndOffsetImpl(ToScriptingObject(this), nameID, reinterpret_cast<Vector4f*>(&scaleAndOffset));
    return scaleAndOffset;
}
Vector2 Material::GetTextureOffset(int32_t nameID)
{
    const Vector4 scaleAndOffset = GetTextureScaleAndOffset(nameID);
    return Vector2(scaleAndOffset.z, scaleAndOffset.w);
}
Vector2 Material::GetTextureOffset(Tarvik::String* name)
{
    return GetTextureOffset(ID(name));
}
// Fetches all four numbers even though only two are used; a caller needing both scale and offset
// makes two engine calls.
Vector2 Material::GetTextureScale(int32_t nameID)
{
    const Vector4 scaleAndOffset = GetTextureScaleAndOffset(nameID);
    return Vector2(scaleAndOffset.x, scaleAndOffset.y);
}
Vector2 Material::GetTextureScale(Tarvik::String* name)
{
    return GetTextureScale(ID(name));
}
} // namespace ZorvaEngine

// Lists fewer members than the class has: the colour, vector, matrix, texture offset and texture
// scale members that take a property are absent, as is the constructor from a string.
TARVIK_REGISTER(ZorvaEngine::Material, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Material")
{
    using ZorvaEngine::Material;
    using ZorvaEngine::Shader;
    using Name = Tarvik::String*;
    r.Constructor<Shader*>();
    r.Constructor<Material*>();
    r.Method("get_shader", &Material::get_shader);
    r.Method("set_shader", &Material::set_shader);
    r.Method("get_color", &Material::get_color);
    r.Method("set_color", &Material::set_color);
    r.Method("get_mainTexture", &Material::get_mainTexture);
    r.Method("set_mainTexture", &Material::set_mainTexture);
    r.Method("get_mainTextureOffset", &Material::get_mainTextureOffset);
    r.Method("set_mainTextureOffset", &Material::set_mainTextureOffset);
    r.Method("get_mainTextureScale", &Material::get_mainTextureScale);
    r.Method("set_mainTextureScale", &Material::set_mainTextureScale);
    r.Method("set_renderQueue", &Material::set_renderQueue);
    r.Method("get_passCount", &Material::get_passCount);
    r.Method("get_shaderKeywords", &Material::get_shaderKeywords);
    r.Method("set_shaderKeywords", &Material::set_shaderKeywords);
    // The casts choose between the ID and name overloads; members with a single form, such as
    // SetInt, need none.
    r.Method("HasProperty", static_cast<bool (Material::*)(int32_t)>(&Material::HasProperty));
    r.Method("HasProperty", static_cast<bool (Material::*)(Name)>(&Material::HasProperty));
    r.Method("EnableKeyword", &Material::EnableKeyword);
    r.Method("DisableKeyword", &Material::DisableKeyword);
    r.Method("CopyPropertiesFromMaterial", &Material::CopyPropertiesFromMaterial);
    r.Method("SetFloat", static_cast<void (Material::*)(int32_t, float)>(&Material::SetFloat));
    r.Method("SetFloat", static_cast<void (Material::*)(Name, float)>(&Material::SetFloat));
    r.Method("SetInt", &Material::SetInt);
    r.Method("GetFloat", static_cast<float (Material::*)(int32_t)>(&Material::GetFloat));
    r.Method("GetFloat", static_cast<float (Material::*)(Name)>(&Material::GetFloat));
    // Only the name forms of SetTexture and GetTexture are registered, unlike SetFloat and
    // GetFloat, which have both.
    r.Method("SetTexture", static_cast<void (Material::*)(Name, ZorvaEngine::Texture*)>(&Material::SetTexture));
    r.Method("GetTexture", static_cast<ZorvaEngine::Texture* (Material::*)(Name)>(&Material::GetTexture));
}
