/*
 * Connects script properties and methods of renderers and mesh filters to their native objects.
 * Simple renderer calls go through WithRenderer, which resolves the script object and runs a small
 * body on it; calls that may raise an argument exception use RunCheckedInternalCall directly to
 * reach the exception slot. Materials and the probe anchor are stored as instance IDs, so object
 * arguments pass through ArgumentID on the way in and stored IDs through WrapperOf on the way out.
 * Property blocks are different: their native sheet is taken from the pointer cached in the script
 * object.
 */
#include "Runtime/Export/Graphics/RendererBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
namespace renderer_bindings
{
// Lets each property be written as one lambda over a Renderer. The body gets no exception slot, so
// a call that must raise an argument error cannot use this helper.
template <class Body> auto WithRenderer(ScriptingObjectPtr self, Body&& body)
{
    // The return type is taken from the body without running it. For setters it is void, and
    // returning a void expression is legal, so one template serves both getters and setters.
    typedef decltype(body(std::declval<Renderer&>())) Result;
    return RunCheckedInternalCall<Renderer, Result>(self, [&](Renderer& renderer, ScriptingExceptionPtr&)
                                                    { return body(renderer); });
}

// The engine object behind an argument, without raising: null or destroyed reads as none.
InstanceID ArgumentID(ScriptingObjectPtr object)
{
    // Testing for null first keeps a missing argument away from the wrapper lookup, and lets
    // setters treat "no object" as an ordinary value to store.
    return object != nullptr ? GetInstanceIDFromScriptingWrapper(object) : kInstanceIDNone;
}

ScriptingObjectPtr WrapperOf(InstanceID id)
{
    // The ID is resolved anew on each call, so the renderer holds no pointer that could outlive
    // the object it names.
    return ScriptingWrapperFor(Object::IDToPointer(id));
}
} // namespace renderer_bindings
} // namespace

using namespace renderer_bindings;

bool Renderer_CUSTOM_get_enabled(ScriptingObjectPtr self)
{
    return WithRenderer(self, [](Renderer& r) { return r.GetEnabled(); });
}
void Renderer_CUSTOM_set_enabled(ScriptingObjectPtr self, bool value)
{
    WithRenderer(self, [&](Renderer& r) { r.SetEnabled(value); });
}
int32_t Renderer_CUSTOM_get_shadowCastingMode(ScriptingObjectPtr self)
{
    // The native mode is converted to int32_t, the type shared by the integer property calls. The
    // motion vector, light probe and reflection probe getters follow the same pattern.
    return WithRenderer(self, [](Renderer& r) { return int32_t(r.GetShadowCastingMode()); });
}
void Renderer_CUSTOM_set_shadowCastingMode(ScriptingObjectPtr self, int32_t value)
{
    // The number is only converted to unsigned here and not compared with the known modes; the
    // same holds for the other mode setters below.
    WithRenderer(self, [&](Renderer& r) { r.SetShadowCastingMode(uint32_t(value)); });
}
bool Renderer_CUSTOM_get_receiveShadows(ScriptingObjectPtr self)
{
    return WithRenderer(self, [](Renderer& r) { return r.GetReceiveShadows(); });
}
void Renderer_CUSTOM_set_receiveShadows(ScriptingObjectPtr self, bool value)
{
    WithRenderer(self, [&](Renderer& r) { r.SetReceiveShadows(value); });
}
int32_t Renderer_CUSTOM_get_motionVectorGenerationMode(ScriptingObjectPtr self)
{
    return WithRenderer(self, [](Renderer& r) { return int32_t(r.GetMotionVectorGenerationMode()); });
}
void Renderer_CUSTOM_set_motionVectorGenerationMode(ScriptingObjectPtr self, int32_t value)
{
    WithRenderer(self, [&](Renderer& r) { r.SetMotionVectorGenerationMode(uint32_t(value)); });
}
int32_t Renderer_CUSTOM_get_lightProbeUsage(ScriptingObjectPtr self)
{
    return WithRenderer(self, [](Renderer& r) { return int32_t(r.GetLightProbeUsage()); });
}
void Renderer_CUSTOM_set_lightProbeUsage(ScriptingObjectPtr self, int32_t value)
{
    WithRenderer(self, [&](Renderer& r) { r.SetLightProbeUsage(uint32_t(value)); });
}
int32_t Renderer_CUSTOM_get_reflectionProbeUsage(ScriptingObjectPtr self)
{
    return WithRenderer(self, [](Renderer& r) { return int32_t(r.GetReflectionProbeUsage()); });
}
void Renderer_CUSTOM_set_reflectionProbeUsage(ScriptingObjectPtr self, int32_t value)
{
    WithRenderer(self, [&](Renderer& r) { r.SetReflectionProbeUsage(uint32_t(value)); });
}
ScriptingStringPtr Renderer_CUSTOM_get_sortingLayerName(ScriptingObjectPtr self)
{
    // The script string is created inside the body, while the renderer that supplies the name is
    // known to exist.
    return WithRenderer(self, [](Renderer& r) { return ScriptingStringResult(r.GetSortingLayerName()); });
}
void Renderer_CUSTOM_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    WithRenderer(self,
                 [&](Renderer& r)
                 {
                     ScriptingStringArgument name(value);
                     // A null script string becomes an empty name instead of an error, and ToUtf8
                     // is called only when there is a string to convert.
                     r.SetSortingLayerName(name.IsNull() ? core::string() : name.ToUtf8());
                 });
}
int32_t Renderer_CUSTOM_get_sortingLayerID(ScriptingObjectPtr self)
{
    return WithRenderer(self, [](Renderer& r) { return r.GetSortingLayerID(); });
}
void Renderer_CUSTOM_set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    WithRenderer(self, [&](Renderer& r) { r.SetSortingLayerID(value); });
}
int32_t Renderer_CUSTOM_get_sortingOrder(ScriptingObjectPtr self)
{
    return WithRenderer(self, [](Renderer& r) { return int32_t(r.GetSortingOrder()); });
}
void Renderer_CUSTOM_set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    // The order is kept in 16 bits, so only -32768 to 32767 arrive unchanged; 40000 would be
    // stored as -25536.
    WithRenderer(self, [&](Renderer& r) { r.SetSortingOrder(int16_t(value)); });
}
ScriptingObjectPtr Renderer_CUSTOM_get_probeAnchor(ScriptingObjectPtr self)
{
    // The anchor is stored as an ID, so it has to be turned back into an object and then into its
    // script counterpart.
    return WithRenderer(self, [](Renderer& r) { return WrapperOf(r.GetProbeAnchor()); });
}
void Renderer_CUSTOM_set_probeAnchor(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // Passing null stores kInstanceIDNone, which is how a script removes the anchor.
    WithRenderer(self, [&](Renderer& r) { r.SetProbeAnchor(ArgumentID(value)); });
}
ScriptingObjectPtr Renderer_CUSTOM_GetMaterial(ScriptingObjectPtr self)
{
    // Asks the renderer for a material instance for slot 0, where GetSharedMaterial below returns
    // the material the slot itself refers to. Changing one call into the other would alter which
    // material a script ends up editing.
    return WithRenderer(self, [](Renderer& r) { return ScriptingWrapperFor(r.GetMaterialInstance(0, false)); });
}
ScriptingObjectPtr Renderer_CUSTOM_GetSharedMaterial(ScriptingObjectPtr self)
{
    // The count is tested first because a renderer may have no slots at all; the script then gets
    // null and slot 0 is not read.
    return WithRenderer(self,
                        [](Renderer& r) { return r.GetMaterialCount() > 0 ? WrapperOf(r.GetMaterial(0)) : nullptr; });
}
void Renderer_CUSTOM_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    WithRenderer(self,
                 [&](Renderer& r)
                 {
                     // Slot 0 must exist before it can be written. The count is only ever raised
                     // here, so a renderer with three materials keeps slots 1 and 2.
                     if (r.GetMaterialCount() < 1)
                         r.SetMaterialCount(1);
                     // A null material is accepted and leaves the slot in place, holding
                     // kInstanceIDNone.
                     r.SetMaterial(ArgumentID(material), 0);
                 });
}
void Renderer_CUSTOM_SetMaterialArray(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    // Uses the checked call directly, since a null array has to be reported through the exception
    // slot.
    RunCheckedInternalCall<Renderer>(self,
                                     [&](Renderer& r, ScriptingExceptionPtr& exception)
                                     {
                                         // The test comes before any change, so a null array
                                         // leaves the renderer's materials as they were.
                                         if (materials == nullptr)
                                         {
                                             exception = CreateArgumentNullException("m");
                                             return;
                                         }
                                         const int32_t count = int32_t(ScriptingArrayLength(materials));
                                         // The slot count is set to the array's length first, so
                                         // every index written in the loop exists. Going from 5
                                         // materials to an array of 2 leaves 2 slots, and an empty
                                         // array leaves none.
                                         r.SetMaterialCount(count);
                                         // Array positions map one to one to slots. A null or
                                         // destroyed element is stored as none and not skipped, so
                                         // the elements after it keep their positions.
                                         for (int32_t i = 0; i < count; ++i)
                                             r.SetMaterial(ArgumentID(ScriptingArrayGetRef(materials, i)), i);
                                     });
}
ScriptingArrayPtr Renderer_CUSTOM_GetSharedMaterialArray(ScriptingObjectPtr self)
{
    return WithRenderer(self,
                        [](Renderer& r) -> ScriptingArrayPtr
                        {
                            // Only a staging list for this call; the script gets a separate array,
                            // so replacing its elements does not change the renderer until the
                            // array is set again.
                            dynamic_array<Object*> materials(kMemTempAlloc);
                            // One entry is added per slot whatever its ID resolves to, which keeps
                            // the array's indices equal to the slot numbers.
                            for (int32_t i = 0; i < r.GetMaterialCount(); ++i)
                                materials.push_back(Object::IDToPointer(r.GetMaterial(i)));
                            // The element class is looked up by name instead of being taken from
                            // the materials, so a renderer without any still has a type for its
                            // empty array.
                            ScriptingClassPtr klass =
                                ScriptingClassLookupRequired("ZorvaEngine.CoreModule.dll", "ZorvaEngine", "Material");
                            return ScriptingWrapperArrayResult(materials.data(), materials.size(), klass);
                        });
}

namespace RendererScripting
{
// Works on native types only, leaving the script object handling to the binding below. A null
// block is a valid argument and takes the renderer's own properties away.
void SetPropertyBlock(Renderer& renderer, ShaderPropertySheet* block)
{
    renderer.SetCustomProperties(block);
}

void GetPropertyBlock(const Renderer& renderer, ShaderPropertySheet& dest)
{
    // The renderer's sheet is assigned over the caller's. When it has none, dest is cleared and
    // not left alone, so a block reused across several renderers does not go on showing the values
    // of the previous one.
    if (const ShaderPropertySheet* own = renderer.GetCustomProperties())
        dest = *own;
    else
        dest.Clear(true);
}
} // namespace RendererScripting

void Renderer_CUSTOM_Internal_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr block)
{
    WithRenderer(self,
                 [&](Renderer& r)
                 {
                     // A block whose sheet is gone removes the renderer's, as a null block does.
                     auto* sheet = block != nullptr
                                       ? static_cast<ShaderPropertySheet*>(ScriptingObjectGetCachedPtr(block))
                                       : nullptr;
                     // The sheet may be null here, and it is passed on deliberately: for this call
                     // null is a request, not an error.
                     RendererScripting::SetPropertyBlock(r, sheet);
                 });
}
void Renderer_CUSTOM_Internal_GetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr dest_)
{
    // Needs the exception slot, unlike the setter above, because there is no sensible result
    // without a destination to write to.
    RunCheckedInternalCall<Renderer>(self,
                                     [&](Renderer& r, ScriptingExceptionPtr& exception)
                                     {
                                         // The destination is held in a slot for the length of the
                                         // body, and its native sheet is read through that slot.
                                         ScriptingReferenceSlot dest(dest_);
                                         auto* sheet = static_cast<ShaderPropertySheet*>(dest.GetCachedPtr());
                                         // Where the setter takes a missing sheet as "remove",
                                         // this call raises an argument exception naming "dest",
                                         // and the renderer is not read.
                                         if (sheet == nullptr)
                                         {
                                             exception = CreateArgumentNullException("dest");
                                             return;
                                         }
                                         // Fills the existing native sheet in place, so the script
                                         // keeps the same block object and nothing has to be
                                         // returned.
                                         RendererScripting::GetPropertyBlock(r, *sheet);
                                     });
}

ScriptingObjectPtr MeshFilter_CUSTOM_get_sharedMesh(ScriptingObjectPtr self)
{
    // The filter hands out the mesh as a pointer, so the wrapper is obtained directly without the
    // ID step used for materials.
    return RunCheckedInternalCall<MeshFilter, ScriptingObjectPtr>(
        self, [](MeshFilter& filter, ScriptingExceptionPtr&) { return ScriptingWrapperFor(filter.GetSharedMesh()); });
}
void MeshFilter_CUSTOM_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // Passes an instance ID, so a null or destroyed mesh becomes kInstanceIDNone and empties the
    // filter's reference.
    RunCheckedInternalCall<MeshFilter>(self, [&](MeshFilter& filter, ScriptingExceptionPtr&)
                                       { filter.SetSharedMesh(ArgumentID(mesh)); });
}
void MeshFilter_CUSTOM_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    RunCheckedInternalCall<MeshFilter>(
        self,
        [&](MeshFilter& filter, ScriptingExceptionPtr&)
        {
            // Unlike set_sharedMesh, this one works from the native pointer cached in the script
            // object and calls SetSharedMesh with a Mesh pointer. Null covers both a null argument
            // and a script object whose native side is gone.
            Object* native = mesh != nullptr ? static_cast<Object*>(ScriptingObjectGetCachedPtr(mesh)) : nullptr;
            // The type is tested before the cast because static_cast from Object does not check
            // anything at run time. An object of another type is treated as no mesh, without
            // raising.
            filter.SetSharedMesh(native != nullptr && native->Is<Mesh>() ? static_cast<Mesh*>(native) : nullptr);
        });
}

// These use the long form because many renderer calls share one signature type, such as
// Renderer_GetInt_Function, so it cannot be derived from the method name. In each entry the
// register function, the script name in the string and the native function must all name the same
// method; a get and set pair swapped by mistake would differ in signature, but two integer getters
// would not. The last five entries have signature types of their own and use the short form.
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_enabled, Renderer_GetBool_Function,
                                  "ZorvaEngine.Renderer::get_enabled", Renderer_CUSTOM_get_enabled)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_enabled, Renderer_SetBool_Function,
                                  "ZorvaEngine.Renderer::set_enabled", Renderer_CUSTOM_set_enabled)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_shadowCastingMode, Renderer_GetInt_Function,
                                  "ZorvaEngine.Renderer::get_shadowCastingMode", Renderer_CUSTOM_get_shadowCastingMode)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_shadowCastingMode, Renderer_SetInt_Function,
                                  "ZorvaEngine.Renderer::set_shadowCastingMode", Renderer_CUSTOM_set_shadowCastingMode)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_receiveShadows, Renderer_GetBool_Function,
                                  "ZorvaEngine.Renderer::get_receiveShadows", Renderer_CUSTOM_get_receiveShadows)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_receiveShadows, Renderer_SetBool_Function,
                                  "ZorvaEngine.Renderer::set_receiveShadows", Renderer_CUSTOM_set_receiveShadows)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_motionVectorGenerationMode,
                                  Renderer_GetInt_Function, "ZorvaEngine.Renderer::get_motionVectorGenerationMode",
                                  Renderer_CUSTOM_get_motionVectorGenerationMode)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_motionVectorGenerationMode,
                                  Renderer_SetInt_Function, "ZorvaEngine.Renderer::set_motionVectorGenerationMode",
                                  Renderer_CUSTOM_set_motionVectorGenerationMode)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_lightProbeUsage, Renderer_GetInt_Function,
                                  "ZorvaEngine.Renderer::get_lightProbeUsage", Renderer_CUSTOM_get_lightProbeUsage)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_lightProbeUsage, Renderer_SetInt_Function,
                                  "ZorvaEngine.Renderer::set_lightProbeUsage", Renderer_CUSTOM_set_lightProbeUsage)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_reflectionProbeUsage, Renderer_GetInt_Function,
                                  "ZorvaEngine.Renderer::get_reflectionProbeUsage",
                                  Renderer_CUSTOM_get_reflectionProbeUsage)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_reflectionProbeUsage, Renderer_SetInt_Function,
                                  "ZorvaEngine.Renderer::set_reflectionProbeUsage",
                                  Renderer_CUSTOM_set_reflectionProbeUsage)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_sortingLayerName, Renderer_GetString_Function,
                                  "ZorvaEngine.Renderer::get_sortingLayerName", Renderer_CUSTOM_get_sortingLayerName)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_sortingLayerName, Renderer_SetString_Function,
                                  "ZorvaEngine.Renderer::set_sortingLayerName", Renderer_CUSTOM_set_sortingLayerName)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_sortingLayerID, Renderer_GetInt_Function,
                                  "ZorvaEngine.Renderer::get_sortingLayerID", Renderer_CUSTOM_get_sortingLayerID)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_sortingLayerID, Renderer_SetInt_Function,
                                  "ZorvaEngine.Renderer::set_sortingLayerID", Renderer_CUSTOM_set_sortingLayerID)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_sortingOrder, Renderer_GetInt_Function,
                                  "ZorvaEngine.Renderer::get_sortingOrder", Renderer_CUSTOM_get_sortingOrder)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_sortingOrder, Renderer_SetInt_Function,
                                  "ZorvaEngine.Renderer::set_sortingOrder", Renderer_CUSTOM_set_sortingOrder)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_get_probeAnchor, Renderer_GetObject_Function,
                                  "ZorvaEngine.Renderer::get_probeAnchor", Renderer_CUSTOM_get_probeAnchor)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_set_probeAnchor, Renderer_SetObject_Function,
                                  "ZorvaEngine.Renderer::set_probeAnchor", Renderer_CUSTOM_set_probeAnchor)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_GetMaterial, Renderer_GetObject_Function,
                                  "ZorvaEngine.Renderer::GetMaterial", Renderer_CUSTOM_GetMaterial)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_GetSharedMaterial, Renderer_GetObject_Function,
                                  "ZorvaEngine.Renderer::GetSharedMaterial", Renderer_CUSTOM_GetSharedMaterial)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_SetMaterial, Renderer_SetObject_Function,
                                  "ZorvaEngine.Renderer::SetMaterial", Renderer_CUSTOM_SetMaterial)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_SetMaterialArray, Renderer_SetMaterialArray_Function,
                                  "ZorvaEngine.Renderer::SetMaterialArray", Renderer_CUSTOM_SetMaterialArray)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Renderer_GetSharedMaterialArray,
                                  Renderer_GetSharedMaterialArray_Function,
                                  "ZorvaEngine.Renderer::GetSharedMaterialArray",
                                  Renderer_CUSTOM_GetSharedMaterialArray)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(MeshFilter, get_sharedMesh)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(MeshFilter, set_sharedMesh)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(MeshFilter, set_mesh)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Renderer, Internal_SetPropertyBlock)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Renderer, Internal_GetPropertyBlock)
