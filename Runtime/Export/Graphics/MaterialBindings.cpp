/*
 * Connects script calls on shaders, materials and property blocks to their native objects.
 * Material calls pass through WithMaterial and block calls through WithSheet, which resolve self
 * before a lambda does the work; other object arguments go through ArgumentAs, and returned
 * objects through ScriptingWrapperFor. The create calls differ: self has no native object yet, so
 * they make a material and attach it with BindMaterial. Properties are addressed by the integer
 * IDs that PropertyToID hands out, so a script gets the ID first and then reads or writes with it.
 */
#include "Runtime/Export/Graphics/MaterialBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
namespace material_bindings
{
// The engine object of class T behind a script argument; null for null, a destroyed object or another class.
template <class T> T* ArgumentAs(ScriptingObjectPtr object)
{
    // The class check in object_cast needs an Object pointer, so the cached pointer is cast to
    // that base first and not straight to T.
    return object_cast<T>(static_cast<Object*>(ScriptingObjectGetCachedPtr(object)));
}

// Runs body on the native material behind self. Result is deduced from the body's return type, so
// lambdas giving a bool, a number, a script pointer or nothing can share this path. The body also
// gets the exception slot, which GetShaderKeywords uses to report its own error.
template <class Body> auto WithMaterial(ScriptingObjectPtr self, Body&& body)
{
    typedef decltype(body(std::declval<Material&>(), std::declval<ScriptingExceptionPtr&>())) Result;
    return RunCheckedInternalCall<Material, Result>(self, std::forward<Body>(body));
}

// The counterpart of WithMaterial for property blocks. A block is backed by a ShaderPropertySheet,
// which is looked up with CheckedNativeRecord instead of the engine object check. When the lookup
// gives null, the body is skipped and the exception slot carries the error. It returns nothing, so
// a getter for blocks would need a variant with a result.
template <class Body> void WithSheet(ScriptingObjectPtr self_, Body&& body)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot self(self_);
            if (ShaderPropertySheet* sheet = CheckedNativeRecord<ShaderPropertySheet>(self, exception))
                body(*sheet);
        });
}

// Binds a new material to the script object being constructed.
void BindMaterial(ScriptingObjectPtr self, Material* material)
{
    // A null material leaves the script object without a native one, so later calls on it fail the
    // check in WithMaterial.
    if (material != nullptr)
        AttachScriptingWrapper(self, material);
}
} // namespace material_bindings
} // namespace

using namespace material_bindings;

namespace ShaderScripting
{
int32_t PropertyToID(ScriptingStringPtr name_)
{
    // Null is answered before the call frame is entered and before any name is registered, which
    // keeps -1 apart from the IDs FastPropertyName gives out.
    if (name_ == nullptr)
        return -1;
    return RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            ScriptingStringArgument name(name_);
            // The temporary UTF-8 string lives until the end of this statement, long enough for
            // the constructor to read it; only the integer index leaves the function.
            return FastPropertyName(name.ToUtf8().c_str()).index;
        });
}
} // namespace ShaderScripting

ScriptingObjectPtr Shader_CUSTOM_Find(ScriptingStringPtr name_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr&) -> ScriptingObjectPtr
        {
            ScriptingStringArgument name(name_);
            ScriptMapper* mapper = GetScriptMapperPtr();
            // Both a missing mapper and a null name give a null result without an exception, so
            // script code has to test what Find returns.
            if (mapper == nullptr || name.IsNull())
                return nullptr;
            return ScriptingWrapperFor(mapper->FindShader(name.ToUtf8().c_str()));
        });
}

int32_t Shader_CUSTOM_PropertyToID(ScriptingStringPtr name)
{
    return ShaderScripting::PropertyToID(name);
}

// Makes a material from a shader and attaches it to self. Self is not resolved first, since it has
// no native object during construction; going through WithMaterial would raise an exception for
// every new material.
void Material_CUSTOM_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader_)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // ArgumentAs gives null for a destroyed shader or an object of another class too, so
            // those raise the same "shader" exception as a plain null.
            Shader* shader = ArgumentAs<Shader>(shader_);
            if (shader == nullptr)
            {
                exception = CreateArgumentNullException("shader");
                // Leaving here keeps self unbound, as no material has been created yet.
                return;
            }
            BindMaterial(self, Material::CreateMaterial(shader, 0));
        });
}

// Works like CreateWithShader, but takes its starting state from another material. The source is
// passed on by reference, so it must be checked for null before the creation call.
void Material_CUSTOM_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source_)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            Material* source = ArgumentAs<Material>(source_);
            if (source == nullptr)
            {
                exception = CreateArgumentNullException("source");
                return;
            }
            BindMaterial(self, Material::CreateMaterialFrom(*source, 0));
        });
}

void Material_CUSTOM_CreateWithString(ScriptingObjectPtr self)
{
    // Only an error is logged, no exception is raised, so the script constructor still ends with a
    // material: one that uses the error shader.
    ErrorString("Trying to create a material from string - this is no longer supported.");
    BindMaterial(self, Material::CreateMaterial(Shader::GetErrorShader(), 0));
}

ScriptingObjectPtr Material_CUSTOM_get_shader(ScriptingObjectPtr self)
{
    // The wrapper step turns the native shader pointer into the script object that the caller
    // receives.
    return WithMaterial(self, [](Material& m, ScriptingExceptionPtr&) { return ScriptingWrapperFor(m.GetShader()); });
}

void Material_CUSTOM_set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    // Null, a destroyed shader and an object of another class all reach SetShader as null; unlike
    // in CreateWithShader, none of them is rejected here.
    WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { m.SetShader(ArgumentAs<Shader>(shader)); });
}

bool Material_CUSTOM_HasProperty(ScriptingObjectPtr self, int32_t nameID)
{
    return WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { return m.HasProperty(nameID); });
}

void Material_CUSTOM_set_renderQueue(ScriptingObjectPtr self, int32_t value)
{
    WithMaterial(self,
                 [&](Material& m, ScriptingExceptionPtr&)
                 {
                     // Writing the value already held is skipped, so a script that assigns the
                     // same queue every frame does not reach SetCustomRenderQueue each time.
                     if (m.GetCustomRenderQueue() != value)
                         m.SetCustomRenderQueue(value);
                 });
}

void Material_CUSTOM_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword_)
{
    WithMaterial(self,
                 [&](Material& m, ScriptingExceptionPtr&)
                 {
                     ScriptingStringArgument keyword(keyword_);
                     // The UTF-8 text is a temporary that dies at the end of this statement, so
                     // the pointer is good for the duration of this call only.
                     m.EnableKeyword(keyword.ToUtf8().c_str());
                 });
}

void Material_CUSTOM_DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword_)
{
    WithMaterial(self,
                 [&](Material& m, ScriptingExceptionPtr&)
                 {
                     ScriptingStringArgument keyword(keyword_);
                     m.DisableKeyword(keyword.ToUtf8().c_str());
                 });
}

int32_t Material_CUSTOM_get_passCount(ScriptingObjectPtr self)
{
    return WithMaterial(self, [](Material& m, ScriptingExceptionPtr&) { return m.GetPassCount(); });
}

void Material_CUSTOM_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    WithMaterial(self,
                 [&](Material& m, ScriptingExceptionPtr&)
                 {
                     Material* source = ArgumentAs<Material>(material);
                     // A missing source is logged and leaves the target as it was, whereas
                     // CreateWithMaterial raises an exception for the same input. The test must
                     // come before the copy, which takes a reference.
                     if (source == nullptr)
                     {
                         ErrorString("Trying to copy properties from null material.");
                         return;
                     }
                     m.CopyPropertiesFromMaterial(*source);
                 });
}

// Returns the material's keywords as a script string array. The string class is looked up first,
// and its absence is reported as an exception before any keywords are fetched.
ScriptingArrayPtr Material_CUSTOM_GetShaderKeywords(ScriptingObjectPtr self)
{
    return WithMaterial(self,
                        [](Material& m, ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
                        {
                            ScriptingManager* manager = GetScriptingManager();
                            ScriptingClassPtr stringClass =
                                manager != nullptr ? manager->GetCommonClasses().string : nullptr;
                            // The fallback covers both a missing scripting manager and a manager
                            // whose common classes hold no string class.
                            if (stringClass == nullptr)
                                stringClass = CorlibClassLookupRequired("System", "String");
                            if (stringClass == nullptr)
                            {
                                exception =
                                    CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
                                return nullptr;
                            }
                            const dynamic_array<core::string> names = m.GetShaderKeywords();
                            // The class found above is not passed on; the lookup serves as a
                            // precondition for building the array.
                            return ScriptingStringArrayResult(names.data(), names.size());
                        });
}

void Material_CUSTOM_SetShaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr names_)
{
    WithMaterial(self,
                 [&](Material& m, ScriptingExceptionPtr&)
                 {
                     // The converted names are needed only until SetShaderKeywords returns, so
                     // they go into temporary memory. They are gathered first and handed over in
                     // one call instead of one by one.
                     dynamic_array<core::string> names(kMemTempAlloc);
                     const int count = ScriptingArrayLength(names_);
                     names.reserve(size_t(count));
                     for (int i = 0; i < count; ++i)
                     {
                         // Elements come back as general object references, so each is cast to a
                         // string before conversion; the array has to hold strings for this to be
                         // valid.
                         ScriptingStringArgument name(static_cast<ScriptingStringPtr>(ScriptingArrayGetRef(names_, i)));
                         names.push_back(name.ToUtf8());
                     }
                     m.SetShaderKeywords(names);
                 });
}

void Material_CUSTOM_SetFloatImpl(ScriptingObjectPtr self, int32_t nameID, float value)
{
    WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { m.SetFloat(nameID, value); });
}

void Material_CUSTOM_SetColorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* value)
{
    WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { m.SetColor(nameID, *value); });
}

void Material_CUSTOM_SetMatrixImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Matrix4x4f* value)
{
    WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { m.SetMatrix(nameID, *value); });
}

void Material_CUSTOM_SetTextureImpl(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture)
{
    // A null, destroyed or non-texture argument becomes a null texture, which is passed to
    // SetTexture without an exception.
    WithMaterial(self,
                 [&](Material& m, ScriptingExceptionPtr&) { m.SetTexture(nameID, ArgumentAs<Texture>(texture)); });
}

float Material_CUSTOM_GetFloatImpl(ScriptingObjectPtr self, int32_t nameID)
{
    return WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { return m.GetFloat(nameID); });
}

void Material_CUSTOM_GetColorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, ColorRGBAf* ret)
{
    // The colour is written through ret because the function itself returns nothing; when self
    // does not resolve, ret is not written.
    WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { *ret = m.GetColor(nameID); });
}

ScriptingObjectPtr Material_CUSTOM_GetTextureImpl(ScriptingObjectPtr self, int32_t nameID)
{
    return WithMaterial(self,
                        [&](Material& m, ScriptingExceptionPtr&) { return ScriptingWrapperFor(m.GetTexture(nameID)); });
}

void Material_CUSTOM_GetTextureScaleAndOffsetImpl_Injected(ScriptingObjectPtr self, int32_t nameID, Vector4f* ret)
{
    // Scale and offset come back together in one vector, while the two setters below change them
    // separately.
    WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { *ret = m.GetTextureScaleAndOffset(nameID); });
}

void Material_CUSTOM_SetTextureOffsetImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector2f* offset)
{
    WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { m.SetTextureOffset(nameID, *offset); });
}

void Material_CUSTOM_SetTextureScaleImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector2f* scale)
{
    WithMaterial(self, [&](Material& m, ScriptingExceptionPtr&) { m.SetTextureScale(nameID, *scale); });
}

ShaderPropertySheet* MaterialPropertyBlock_CUSTOM_CreateImpl()
{
    // The caller receives a raw pointer and owns its reference, so each successful create has to
    // be paired with one DestroyImpl.
    return ShaderPropertySheet::Create(kMemRenderer);
}

// Takes the sheet itself and not the block object, so it involves no lookup through self. The
// pointer must not be used afterwards, as this may have been the last reference.
void MaterialPropertyBlock_CUSTOM_DestroyImpl(ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->Release();
}

void MaterialPropertyBlock_CUSTOM_SetFloatImpl(ScriptingObjectPtr self, int32_t nameID, float value)
{
    // The last argument holds the property flags; a plain float carries none, in contrast to the
    // colour below.
    WithSheet(self, [&](ShaderPropertySheet& sheet) { sheet.SetFloat(nameID, value, 0); });
}

void MaterialPropertyBlock_CUSTOM_SetColorImpl_Injected(ScriptingObjectPtr self, int32_t nameID,
                                                        const ColorRGBAf* value)
{
    // SetVector reads floats, so the colour is reinterpreted as its r, g, b and a values in
    // sequence; this relies on ColorRGBAf being laid out that way. The gamma flag marks the value
    // as a colour, and without it the sheet would treat it as a plain vector.
    WithSheet(self, [&](ShaderPropertySheet& sheet)
              { sheet.SetVector(nameID, reinterpret_cast<const float*>(value), kShaderPropFlagGamma); });
}

void MaterialPropertyBlock_CUSTOM_Clear(ScriptingObjectPtr self, bool keepMemory)
{
    WithSheet(self, [&](ShaderPropertySheet& sheet) { sheet.Clear(keepMemory); });
}

// Each line must repeat the class and call name used in its Class_CUSTOM_Call function, and the
// header declares the matching Register function. A new call needs a line here as well.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Shader, Find)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Shader, PropertyToID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, CreateWithShader)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, CreateWithMaterial)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, CreateWithString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, get_shader)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, set_shader)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, HasProperty)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, set_renderQueue)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, EnableKeyword)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, DisableKeyword)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, get_passCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, CopyPropertiesFromMaterial)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, GetShaderKeywords)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, SetShaderKeywords)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, SetFloatImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, SetColorImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, SetMatrixImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, SetTextureImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, GetFloatImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, GetColorImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, GetTextureImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, GetTextureScaleAndOffsetImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, SetTextureOffsetImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Material, SetTextureScaleImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(MaterialPropertyBlock, CreateImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(MaterialPropertyBlock, DestroyImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(MaterialPropertyBlock, SetFloatImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(MaterialPropertyBlock, SetColorImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(MaterialPropertyBlock, Clear)
