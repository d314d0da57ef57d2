/*
 * Forwards Renderer's script-facing properties to the engine. A method turns `this` and any object
 * argument into scripting handles, calls one of the InternalCall slots declared first, and casts
 * the result back to the API type. The registrations at the end then publish the methods, and the
 * enums they use, under their script names. No renderer state is cached here, so a getter asks the
 * engine again on each call, and arguments are passed on without being tested.
 */
#include "ScriptAPI/Core/Renderer.h"

#include "Runtime/Export/Graphics/RendererBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

// Declares one slot from three parts: Type is pasted into the function type's name, slot is the
// variable, and name is joined to the class prefix as adjacent string literals. The first use
// below gives an `InternalCall<Renderer_GetObject_Function>` called s_GetMaterial, bound to
// "ZorvaEngine.Renderer::GetMaterial()". The compiler can't compare the text with the function
// type, so change the two together.
#define ZORVA_RENDERER_CALL(Type, slot, name)                                                                          \
    InternalCall<Renderer_##Type##_Function> slot("ZorvaEngine.Renderer::" name)
// The function types are grouped by shape, not by property: GetObject also serves the shared
// material and the probe anchor, so changing one of these types affects several slots.
ZORVA_RENDERER_CALL(GetObject, s_GetMaterial, "GetMaterial()");
ZORVA_RENDERER_CALL(GetObject, s_GetSharedMaterial, "GetSharedMaterial()");
// There is one setter slot for a single material, although reading has two; set_material and
// set_sharedMaterial both end here.
ZORVA_RENDERER_CALL(SetObject, s_SetMaterial, "SetMaterial(ZorvaEngine.Material)");
ZORVA_RENDERER_CALL(GetSharedMaterialArray, s_GetSharedMaterialArray, "GetSharedMaterialArray()");
ZORVA_RENDERER_CALL(SetMaterialArray, s_SetMaterialArray, "SetMaterialArray(ZorvaEngine.Material[])");
ZORVA_RENDERER_CALL(Internal_SetPropertyBlock, s_SetPropertyBlock,
                    "Internal_SetPropertyBlock(ZorvaEngine.MaterialPropertyBlock)");
ZORVA_RENDERER_CALL(Internal_GetPropertyBlock, s_GetPropertyBlock,
                    "Internal_GetPropertyBlock(ZorvaEngine.MaterialPropertyBlock)");
ZORVA_RENDERER_CALL(GetBool, s_GetEnabled, "get_enabled()");
ZORVA_RENDERER_CALL(SetBool, s_SetEnabled, "set_enabled(System.Boolean)");
ZORVA_RENDERER_CALL(GetInt, s_GetShadowCastingMode, "get_shadowCastingMode()");
// Enum parameters are spelled with their full script type name in the signature, while the C++
// call carries them as a plain integer through the SetInt shape.
ZORVA_RENDERER_CALL(SetInt, s_SetShadowCastingMode, "set_shadowCastingMode(ZorvaEngine.Rendering.ShadowCastingMode)");
ZORVA_RENDERER_CALL(GetBool, s_GetReceiveShadows, "get_receiveShadows()");
ZORVA_RENDERER_CALL(SetBool, s_SetReceiveShadows, "set_receiveShadows(System.Boolean)");
ZORVA_RENDERER_CALL(GetInt, s_GetMotionVectors, "get_motionVectorGenerationMode()");
ZORVA_RENDERER_CALL(SetInt, s_SetMotionVectors,
                    "set_motionVectorGenerationMode(ZorvaEngine.MotionVectorGenerationMode)");
ZORVA_RENDERER_CALL(GetInt, s_GetLightProbeUsage, "get_lightProbeUsage()");
ZORVA_RENDERER_CALL(SetInt, s_SetLightProbeUsage, "set_lightProbeUsage(ZorvaEngine.Rendering.LightProbeUsage)");
ZORVA_RENDERER_CALL(GetInt, s_GetReflectionProbeUsage, "get_reflectionProbeUsage()");
ZORVA_RENDERER_CALL(SetInt, s_SetReflectionProbeUsage,
                    "set_reflectionProbeUsage(ZorvaEngine.Rendering.ReflectionProbeUsage)");
ZORVA_RENDERER_CALL(GetString, s_GetSortingLayerName, "get_sortingLayerName()");
ZORVA_RENDERER_CALL(SetString, s_SetSortingLayerName, "set_sortingLayerName(System.String)");
ZORVA_RENDERER_CALL(GetInt, s_GetSortingLayerID, "get_sortingLayerID()");
ZORVA_RENDERER_CALL(SetInt, s_SetSortingLayerID, "set_sortingLayerID(System.Int32)");
ZORVA_RENDERER_CALL(GetInt, s_GetSortingOrder, "get_sortingOrder()");
ZORVA_RENDERER_CALL(SetInt, s_SetSortingOrder, "set_sortingOrder(System.Int32)");
ZORVA_RENDERER_CALL(GetObject, s_GetProbeAnchor, "get_probeAnchor()");
ZORVA_RENDERER_CALL(SetObject, s_SetProbeAnchor, "set_probeAnchor(ZorvaEngine.Transform)");
#undef ZORVA_RENDERER_CALL

// Reinterprets the pointer without copying or converting characters, so the engine receives the
// very string object the script passed, and null stays null.
ScriptingStringPtr ToScriptingString(Tarvik::String* value)
{
    return reinterpret_cast<ScriptingStringPtr>(value);
}
} // namespace

// Reading this property has a side effect: the first call gives the renderer its own material
// copy. Code that just wants to inspect the assigned material should use get_sharedMaterial, which
// goes through a different slot.
Material* Renderer::get_material()
{
    return FromScriptingObject<Material>(s_GetMaterial(ToScriptingObject(this)));
}
void Renderer::set_material(Material* value)
{
    s_SetMaterial(ToScriptingObject(this), ToScriptingObject(value));
}
Material* Renderer::get_sharedMaterial()
{
    return FromScriptingObject<Material>(s_GetSharedMaterial(ToScriptingObject(this)));
}
// Makes exactly the same engine call as set_material. The two properties differ in what their
// getters return, not in how a material is assigned.
void Renderer::set_sharedMaterial(Material* value)
{
    s_SetMaterial(ToScriptingObject(this), ToScriptingObject(value));
}
// The cast changes the static type and leaves the array as the engine returned it. Because each
// call yields a new array, replacing an element in it does not reach the renderer until the array
// is handed back through set_sharedMaterials.
Tarvik::Array<Material*>* Renderer::get_sharedMaterials()
{
    return reinterpret_cast<Tarvik::Array<Material*>*>(s_GetSharedMaterialArray(ToScriptingObject(this)));
}
// Passes the whole array in one call; its length and any null elements are left for the engine to
// interpret.
void Renderer::set_sharedMaterials(Tarvik::Array<Material*>* value)
{
    s_SetMaterialArray(ToScriptingObject(this), reinterpret_cast<ScriptingArrayPtr>(value));
}
// Null is forwarded like any other argument, since it is the request to remove the block. As the
// contents are copied, later edits to `properties` need another call to take effect.
void Renderer::SetPropertyBlock(MaterialPropertyBlock* properties)
{
    s_SetPropertyBlock(ToScriptingObject(this), ToScriptingObject(properties));
}
// The result arrives through `dest`, which the caller must create beforehand; changing it
// afterwards leaves the renderer alone until SetPropertyBlock is called.
void Renderer::GetPropertyBlock(MaterialPropertyBlock* dest)
{
    s_GetPropertyBlock(ToScriptingObject(this), ToScriptingObject(dest));
}

bool Renderer::get_enabled()
{
    return s_GetEnabled(ToScriptingObject(this));
}
void Renderer::set_enabled(bool value)
{
    s_SetEnabled(ToScriptingObject(this), value);
}
// The engine call returns an integer and the cast gives it the enum type without a range check: 2
// becomes TwoSided, and a number with no enumerator would pass through unchanged. The other enum
// getters work the same way, so enumerator values must stay equal to the engine's.
Rendering::ShadowCastingMode Renderer::get_shadowCastingMode()
{
    return Rendering::ShadowCastingMode(s_GetShadowCastingMode(ToScriptingObject(this)));
}
void Renderer::set_shadowCastingMode(Rendering::ShadowCastingMode value)
{
    s_SetShadowCastingMode(ToScriptingObject(this), int32_t(value));
}
bool Renderer::get_receiveShadows()
{
    return s_GetReceiveShadows(ToScriptingObject(this));
}
void Renderer::set_receiveShadows(bool value)
{
    s_SetReceiveShadows(ToScriptingObject(this), value);
}
MotionVectorGenerationMode Renderer::get_motionVectorGenerationMode()
{
    return MotionVectorGenerationMode(s_GetMotionVectors(ToScriptingObject(this)));
}
void Renderer::set_motionVectorGenerationMode(MotionVectorGenerationMode value)
{
    s_SetMotionVectors(ToScriptingObject(this), int32_t(value));
}
Rendering::LightProbeUsage Renderer::get_lightProbeUsage()
{
    return Rendering::LightProbeUsage(s_GetLightProbeUsage(ToScriptingObject(this)));
}
// The numeric value is sent, not the enumerator's position. CustomProvided goes out as 4 although
// it is the fourth entry, because 3 is unused in this enum.
void Renderer::set_lightProbeUsage(Rendering::LightProbeUsage value)
{
    s_SetLightProbeUsage(ToScriptingObject(this), int32_t(value));
}
Rendering::ReflectionProbeUsage Renderer::get_reflectionProbeUsage()
{
    return Rendering::ReflectionProbeUsage(s_GetReflectionProbeUsage(ToScriptingObject(this)));
}
void Renderer::set_reflectionProbeUsage(Rendering::ReflectionProbeUsage value)
{
    s_SetReflectionProbeUsage(ToScriptingObject(this), int32_t(value));
}
Tarvik::String* Renderer::get_sortingLayerName()
{
    return reinterpret_cast<Tarvik::String*>(s_GetSortingLayerName(ToScriptingObject(this)));
}
// Name and ID are set through separate engine calls, and nothing here keeps the two in step or
// looks one up from the other.
void Renderer::set_sortingLayerName(Tarvik::String* value)
{
    s_SetSortingLayerName(ToScriptingObject(this), ToScriptingString(value));
}
int32_t Renderer::get_sortingLayerID()
{
    return s_GetSortingLayerID(ToScriptingObject(this));
}
void Renderer::set_sortingLayerID(int32_t value)
{
    s_SetSortingLayerID(ToScriptingObject(this), value);
}
int32_t Renderer::get_sortingOrder()
{
    return s_GetSortingOrder(ToScriptingObject(this));
}
void Renderer::set_sortingOrder(int32_t value)
{
    s_SetSortingOrder(ToScriptingObject(this), value);
}
Transform* Renderer::get_probeAnchor()
{
    return FromScriptingObject<Transform>(s_GetProbeAnchor(ToScriptingObject(this)));
}
void Renderer::set_probeAnchor(Transform* value)
{
    s_SetProbeAnchor(ToScriptingObject(this), ToScriptingObject(value));
}
} // namespace ZorvaEngine

// Binds each script-visible name to its C++ method. Properties appear as their get_ and set_
// methods, so a new property needs a slot, the method and an entry here. The strings are
// independent of the C++ identifiers: renaming a method in C++ does not rename it for scripts.
TARVIK_REGISTER(ZorvaEngine::Renderer, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Renderer")
{
    using ZorvaEngine::Renderer;
    r.Method("get_material", &Renderer::get_material);
    r.Method("set_material", &Renderer::set_material);
    r.Method("get_sharedMaterial", &Renderer::get_sharedMaterial);
    r.Method("set_sharedMaterial", &Renderer::set_sharedMaterial);
    r.Method("get_sharedMaterials", &Renderer::get_sharedMaterials);
    r.Method("set_sharedMaterials", &Renderer::set_sharedMaterials);
    r.Method("SetPropertyBlock", &Renderer::SetPropertyBlock);
    r.Method("GetPropertyBlock", &Renderer::GetPropertyBlock);
    r.Method("get_enabled", &Renderer::get_enabled);
    r.Method("set_enabled", &Renderer::set_enabled);
    r.Method("get_shadowCastingMode", &Renderer::get_shadowCastingMode);
    r.Method("set_shadowCastingMode", &Renderer::set_shadowCastingMode);
    r.Method("get_receiveShadows", &Renderer::get_receiveShadows);
    r.Method("set_receiveShadows", &Renderer::set_receiveShadows);
    r.Method("get_motionVectorGenerationMode", &Renderer::get_motionVectorGenerationMode);
    r.Method("set_motionVectorGenerationMode", &Renderer::set_motionVectorGenerationMode);
    r.Method("get_lightProbeUsage", &Renderer::get_lightProbeUsage);
    r.Method("set_lightProbeUsage", &Renderer::set_lightProbeUsage);
    r.Method("get_reflectionProbeUsage", &Renderer::get_reflectionProbeUsage);
    r.Method("set_reflectionProbeUsage", &Renderer::set_reflectionProbeUsage);
    r.Method("get_sortingLayerName", &Renderer::get_sortingLayerName);
    r.Method("set_sortingLayerName", &Renderer::set_sortingLayerName);
    r.Method("get_sortingLayerID", &Renderer::get_sortingLayerID);
    r.Method("set_sortingLayerID", &Renderer::set_sortingLayerID);
    r.Method("get_sortingOrder", &Renderer::get_sortingOrder);
    r.Method("set_sortingOrder", &Renderer::set_sortingOrder);
    r.Method("get_probeAnchor", &Renderer::get_probeAnchor);
    r.Method("set_probeAnchor", &Renderer::set_probeAnchor);
}

// Lists just the method that MeshRenderer adds; its materials, shadows, probes and sorting come
// from the Renderer base class. The string must keep its spelling because the start-up lookup goes
// by name.
TARVIK_REGISTER(ZorvaEngine::MeshRenderer, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "MeshRenderer")
{
    r.Method("DontStripMeshRenderer", &ZorvaEngine::MeshRenderer::DontStripMeshRenderer);
}

TARVIK_REGISTER_ENUM(ZorvaEngine::Rendering::ShadowCastingMode, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                     "ShadowCastingMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::Rendering::LightProbeUsage, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                     "LightProbeUsage");
TARVIK_REGISTER_ENUM(ZorvaEngine::Rendering::ReflectionProbeUsage, ZorvaEngine::kCoreModuleImage,
                     "ZorvaEngine.Rendering", "ReflectionProbeUsage");
// Registered in "ZorvaEngine", unlike the three enums above, which belong to
// "ZorvaEngine.Rendering". The namespace has to agree with the one written in the setter
// signatures of the slots.
TARVIK_REGISTER_ENUM(ZorvaEngine::MotionVectorGenerationMode, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "MotionVectorGenerationMode");
