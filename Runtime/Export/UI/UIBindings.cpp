/*
 * Implements the native ends of the script calls for canvas groups, canvas renderers, canvases,
 * the rect transform utility and the UI profiler. Instance calls mostly go through With, which has
 * RunCheckedInternalCall turn the script object into a native reference before a short body
 * forwards to the engine class. Object arguments are resolved by NativeOf, which gives null
 * instead of raising, and object results go back through WrapperOf. The stream calls have no self:
 * they check their lists, then convert between one list of whole vertices and eight lists of
 * single channels. The Register functions at the end bind each native function to the script
 * method name it serves.
 */
#include "Runtime/Export/UI/UIBindings.h"

#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchRenderer.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/RectTransformUtil.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingList.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"

#include <cmath>

using TextRendering::UIVertex;
using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

namespace
{
// The engine object of type T behind a script object, or null for a null, destroyed or other object.
template <class T> T* NativeOf(ScriptingObjectPtr object)
{
    // The native pointer is first taken as the base Object, because the type test has to come
    // before the downcast to T. A live Texture passed where a Material is expected therefore
    // yields null, just like a destroyed object.
    Object* native = object != nullptr ? static_cast<Object*>(ScriptingObjectGetCachedPtr(object)) : nullptr;
    return native != nullptr && native->Is<T>() ? static_cast<T*>(native) : nullptr;
}

// Null passes through as null, so a missing material or camera reaches the script as a null
// reference and no wrapper is made for it.
ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Adapts a body that needs nothing but the native object to RunCheckedInternalCall. The exception
// slot is dropped on the way, so a body that has to raise its own script exception must call
// RunCheckedInternalCall directly. It works for bodies that return nothing too, since returning a
// void expression is allowed.
template <class T, class Body> auto With(ScriptingObjectPtr self, Body&& body)
{
    // The result type is taken from the body itself; declval appears only inside decltype and is
    // never evaluated, so no T is created.
    typedef decltype(body(std::declval<T&>())) Result;
    return RunCheckedInternalCall<T, Result>(self, [&](T& native, ScriptingExceptionPtr&) { return body(native); });
}

// System.Int32 for index lists.
ScriptingClassPtr Int32Class()
{
    // Takes the class cached by the scripting manager when there is one, and otherwise looks it up
    // by name, so index lists can be written even if the manager or its cached entry is missing.
    ScriptingManager* manager = GetScriptingManager();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().int32 : nullptr;
    return klass != nullptr ? klass : CorlibClassLookupRequired("System", "Int32");
}

// Groups the eight channel lists so that both stream calls share the null check and the length
// rule. Callers fill it by position and all members have the same type, so a changed member order
// would still compile but would put lists under the wrong names.
struct StreamLists
{
    ScriptingObjectPtr positions, colors, uv0, uv1, uv2, uv3, normals, tangents;

    // Covers only the eight channels. The vertex and index lists are not members, so each caller
    // tests those itself.
    bool AnyNull() const
    {
        return positions == nullptr || colors == nullptr || uv0 == nullptr || uv1 == nullptr || uv2 == nullptr ||
               uv3 == nullptr || normals == nullptr || tangents == nullptr;
    }
    // The shortest stream: every index read must lie below it.
    int32_t ShortestCount() const
    {
        // The order of this array has no effect, as only the minimum is wanted. Callers rule out
        // null lists with AnyNull before they get here.
        const ScriptingObjectPtr all[] = {positions, colors, uv0, uv1, uv2, uv3, normals, tangents};
        // Starts at the largest value so that the first list always replaces it or equals it. With
        // seven lists of 4 elements and one of 3 the result is 3, so index 3 is refused even
        // though seven streams have it.
        int32_t shortest = INT32_MAX;
        for (ScriptingObjectPtr list : all)
            shortest = std::min(shortest, ScriptingListFieldsOf(list).size);
        return shortest;
    }
};

// One channel of N vertices written into its list by the shared list rule.
template <class T, class Field>
bool WriteChannel(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const UIVertex* vertices, int32_t count,
                  Field field)
{
    // Asks for room for count elements in the script list. The element class and sizeof(T)
    // describe the same element from the script and the native side, so each call must pass a
    // matching pair, such as the vector3 class with Vector3f.
    auto* items = static_cast<T*>(BeginScriptingListWrite(list, elementClass, sizeof(T), count));
    // A null pointer is a failure only when there is something to write. For zero vertices there
    // may be no storage at all, and the call still goes on to finish the list with a count of 0.
    if (items == nullptr && count != 0)
        return false;
    // Picks one member out of each interleaved vertex through the pointer to member, which lets a
    // single template serve all channels. T has to be the type of that member, because sizeof(T)
    // bytes are copied from its address.
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(&items[i], &(vertices[i].*field), sizeof(T));
    // Finishes the list only after all elements have been copied; the failure path above returns
    // without reaching this step.
    FinishScriptingListWrite(list, count);
    return true;
}

// Shared by the three stream calls, which raise it as an argument exception before reading any
// list.
const char kNullList[] = "The list cannot be null";
// Raised when a list write reports failure, in the stream calls below.
const char kNoElementClass[] = "Cannot unmarshal. No scripting class type for element!";
} // namespace

// CanvasGroup

float CanvasGroup_CUSTOM_get_alpha(ScriptingObjectPtr self)
{
    return With<CanvasGroup>(self, [](CanvasGroup& g) { return g.GetAlpha(); });
}
void CanvasGroup_CUSTOM_set_alpha(ScriptingObjectPtr self, float value)
{
    With<CanvasGroup>(self, [&](CanvasGroup& g) { g.SetAlpha(value); });
}
uint8_t CanvasGroup_CUSTOM_get_interactable(ScriptingObjectPtr self)
{
    // Booleans cross to the script side as one byte, so the getter converts explicitly to 0 or 1.
    // The other boolean getters here do the same.
    return With<CanvasGroup>(self, [](CanvasGroup& g) { return uint8_t(g.GetInteractable()); });
}
uint8_t CanvasGroup_CUSTOM_get_blocksRaycasts(ScriptingObjectPtr self)
{
    return With<CanvasGroup>(self, [](CanvasGroup& g) { return uint8_t(g.GetBlocksRaycasts()); });
}
void CanvasGroup_CUSTOM_set_blocksRaycasts(ScriptingObjectPtr self, uint8_t value)
{
    // Any nonzero byte counts as true: 1 and 2 both switch the flag on. Comparing with 0 turns the
    // byte back into a real bool for the engine class.
    With<CanvasGroup>(self, [&](CanvasGroup& g) { g.SetBlocksRaycasts(value != 0); });
}
uint8_t CanvasGroup_CUSTOM_get_ignoreParentGroups(ScriptingObjectPtr self)
{
    return With<CanvasGroup>(self, [](CanvasGroup& g) { return uint8_t(g.GetIgnoreParentGroups()); });
}

// CanvasRenderer

void CanvasRenderer_CUSTOM_set_hasPopInstruction(ScriptingObjectPtr self, uint8_t value)
{
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetHasPopInstruction(value != 0); });
}
int32_t CanvasRenderer_CUSTOM_get_materialCount(ScriptingObjectPtr self)
{
    return With<CanvasRenderer>(self, [](CanvasRenderer& r) { return r.GetMaterialCount(); });
}
void CanvasRenderer_CUSTOM_set_materialCount(ScriptingObjectPtr self, int32_t value)
{
    // The count is handed on as given, so any limit on it belongs in SetMaterialCount. The same
    // holds for the pop material count below.
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetMaterialCount(value); });
}
void CanvasRenderer_CUSTOM_set_popMaterialCount(ScriptingObjectPtr self, int32_t value)
{
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetPopMaterialCount(value); });
}
int32_t CanvasRenderer_CUSTOM_get_absoluteDepth(ScriptingObjectPtr self)
{
    return With<CanvasRenderer>(self, [](CanvasRenderer& r) { return r.GetAbsoluteDepth(); });
}
uint8_t CanvasRenderer_CUSTOM_get_hasMoved(ScriptingObjectPtr self)
{
    return With<CanvasRenderer>(self, [](CanvasRenderer& r) { return uint8_t(r.HasMoved()); });
}
uint8_t CanvasRenderer_CUSTOM_get_cull(ScriptingObjectPtr self)
{
    return With<CanvasRenderer>(self, [](CanvasRenderer& r) { return uint8_t(r.GetCull()); });
}
void CanvasRenderer_CUSTOM_set_cull(ScriptingObjectPtr self, uint8_t value)
{
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetCull(value != 0); });
}
void CanvasRenderer_CUSTOM_SetColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // The color is read inside the body, so the pointer is followed only once self has been
    // resolved to a native renderer.
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetColor(*color); });
}
void CanvasRenderer_CUSTOM_GetColor_Injected(ScriptingObjectPtr self, ColorRGBAf* ret)
{
    // The result is written from inside the body. When self cannot be resolved the body does not
    // run, and the caller's memory is left untouched by this function.
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { *ret = r.GetColor(); });
}
void CanvasRenderer_CUSTOM_EnableRectClipping_Injected(ScriptingObjectPtr self, const RectT<float>* rect)
{
    // RectT<float> is the type that the Rectf typedef names, spelled out here; the rectangle is
    // passed by address like the other structures.
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.EnableRectClipping(*rect); });
}
void CanvasRenderer_CUSTOM_DisableRectClipping(ScriptingObjectPtr self)
{
    With<CanvasRenderer>(self, [](CanvasRenderer& r) { r.DisableRectClipping(); });
}
void CanvasRenderer_CUSTOM_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    // Self and the material are treated differently: a bad self raises, while a null, destroyed or
    // wrongly typed material becomes a null pointer for SetMaterial. The index is passed through
    // unchanged.
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetMaterial(NativeOf<Material>(material), index); });
}
ScriptingObjectPtr CanvasRenderer_CUSTOM_GetMaterial(ScriptingObjectPtr self, int32_t index)
{
    // A slot that holds no material gives null to the script, by way of WrapperOf.
    return With<CanvasRenderer>(self, [&](CanvasRenderer& r) { return WrapperOf(r.GetMaterial(index)); });
}
void CanvasRenderer_CUSTOM_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    // Follows the same argument rules as SetMaterial, but fills the separate set of pop materials,
    // whose size has its own setter.
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetPopMaterial(NativeOf<Material>(material), index); });
}
void CanvasRenderer_CUSTOM_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    // A destroyed texture arrives at the renderer as null, so it cannot keep a pointer to a dead
    // object through this call. SetAlphaTexture and SetMesh resolve their arguments the same way.
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetTexture(NativeOf<Texture>(texture)); });
}
void CanvasRenderer_CUSTOM_SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetAlphaTexture(NativeOf<Texture>(texture)); });
}
void CanvasRenderer_CUSTOM_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    With<CanvasRenderer>(self, [&](CanvasRenderer& r) { r.SetMesh(NativeOf<Mesh>(mesh)); });
}
void CanvasRenderer_CUSTOM_Clear(ScriptingObjectPtr self)
{
    With<CanvasRenderer>(self, [](CanvasRenderer& r) { r.Clear(); });
}

// Replaces the contents of the index list with 0, 1, 2 and so on, one entry per vertex. The vertex
// data is not looked at, only its count: 4 vertices give 0, 1, 2, 3. These indices fit the
// channels written by SplitUIVertexStreamsInternal, which also holds one entry per source vertex.
// There is no self, so it runs under RunInternalCall and reports errors through the exception
// slot.
void CanvasRenderer_CUSTOM_SplitIndicesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // Must stay ahead of the size read below, which needs an existing list.
            if (vertices == nullptr || indices == nullptr)
            {
                exception = CreateArgumentException(kNullList);
                return;
            }
            const int32_t count = ScriptingListFieldsOf(vertices).size;
            // A temporary buffer for the duration of the call. Its elements start out with no
            // defined value, so the loop has to set each one before the list is written.
            dynamic_array<int32_t> sequence(kMemTempAlloc);
            sequence.resize_uninitialized(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                sequence[size_t(i)] = i;
            // A false result means the list could not be written with Int32 elements, and it
            // becomes an argument exception for the script.
            if (!WriteScriptingList(indices, Int32Class(), sequence.data(), count))
                exception = CreateArgumentException(kNoElementClass);
        });
}

// Takes a list of whole vertices apart into eight lists, one per channel, each ending up with as
// many elements as there are vertices. Vertices are copied one for one: shared corners are not
// merged, so 6 input vertices give 6 entries in each stream. CreateUIVertexStreamInternal does the
// reverse.
void CanvasRenderer_CUSTOM_SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions,
                                                        ScriptingObjectPtr colors, ScriptingObjectPtr uv0S,
                                                        ScriptingObjectPtr uv1S, ScriptingObjectPtr uv2S,
                                                        ScriptingObjectPtr uv3S, ScriptingObjectPtr normals,
                                                        ScriptingObjectPtr tangents)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // The initializer order must match the members of StreamLists: positions, colors, the
            // four uv lists, normals, tangents. This differs from the order in which the channels
            // are written below.
            const StreamLists streams{positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents};
            if (vertices == nullptr || streams.AnyNull())
            {
                exception = CreateArgumentException(kNullList);
                return;
            }
            const int32_t count = ScriptingListFieldsOf(vertices).size;
            // Points straight at the elements of the vertex list without copying them, so that
            // list must not be resized until the last channel has been written.
            const UIVertex* source = ScriptingListItems<UIVertex>(vertices);
            const CoreScriptingClasses& core = CoreScriptingClasses::Get();
            // The chain stops at the first channel that fails. If colors cannot be written,
            // positions and normals already hold the new data, the uv and tangent lists keep their
            // old contents, and the script gets one exception. Each line pairs a script class with
            // the native type of the same layout: three floats for vector3, four for vector4, two
            // for vector2, and the 32-bit color for color32.
            const bool written = WriteChannel<Vector3f>(positions, core.vector3, source, count, &UIVertex::position) &&
                                 WriteChannel<Vector3f>(normals, core.vector3, source, count, &UIVertex::normal) &&
                                 WriteChannel<ColorRGBA32>(colors, core.color32, source, count, &UIVertex::color) &&
                                 WriteChannel<Vector2f>(uv0S, core.vector2, source, count, &UIVertex::uv0) &&
                                 WriteChannel<Vector2f>(uv1S, core.vector2, source, count, &UIVertex::uv1) &&
                                 WriteChannel<Vector2f>(uv2S, core.vector2, source, count, &UIVertex::uv2) &&
                                 WriteChannel<Vector2f>(uv3S, core.vector2, source, count, &UIVertex::uv3) &&
                                 WriteChannel<Vector4f>(tangents, core.vector4, source, count, &UIVertex::tangent);
            if (!written)
                exception = CreateArgumentException(kNoElementClass);
        });
}

// Builds whole vertices from the eight channel lists, in the order given by the index list. The
// result has one vertex per index, not per channel entry, so a quad with 4 entries and indices 0,
// 1, 2, 2, 3, 0 becomes 6 vertices, with entries 0 and 2 appearing twice.
void CanvasRenderer_CUSTOM_CreateUIVertexStreamInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions,
                                                        ScriptingObjectPtr colors, ScriptingObjectPtr uv0S,
                                                        ScriptingObjectPtr uv1S, ScriptingObjectPtr uv2S,
                                                        ScriptingObjectPtr uv3S, ScriptingObjectPtr normals,
                                                        ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            const StreamLists streams{positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents};
            // The index list is an input here and the vertex list the output, but both must exist,
            // as must all eight channels; a null in any of the ten raises the same message.
            if (vertices == nullptr || indices == nullptr || streams.AnyNull())
            {
                exception = CreateArgumentException(kNullList);
                return;
            }
            // The index list alone decides how many vertices come out. If it is empty, the checks
            // and the build loop do nothing and the vertex list is written with a count of 0.
            const int32_t count = ScriptingListFieldsOf(indices).size;
            const int32_t* order = ScriptingListItems<int32_t>(indices);
            // Every index is checked before anything is written.
            const int32_t limit = streams.ShortestCount();
            // Accepts indices from 0 up to but not including the shortest stream length. With a
            // limit of 4, index 3 passes while 4 and -1 are refused; if any stream is empty the
            // limit is 0 and no index passes.
            for (int32_t i = 0; i < count; ++i)
                if (order[i] < 0 || order[i] >= limit)
                {
                    // Names the first bad index in list order and stops there, leaving the vertex
                    // list as it was.
                    exception = CreateArgumentException("Index %d is out of range of the vertex streams", order[i]);
                    return;
                }
            // From here on the streams are read by index without further tests, which is sound
            // only because the loop above has held every index against the shortest stream.
            const Vector3f* p = ScriptingListItems<Vector3f>(positions);
            const Vector3f* n = ScriptingListItems<Vector3f>(normals);
            const Vector4f* t = ScriptingListItems<Vector4f>(tangents);
            const ColorRGBA32* c = ScriptingListItems<ColorRGBA32>(colors);
            const Vector2f* u0 = ScriptingListItems<Vector2f>(uv0S);
            const Vector2f* u1 = ScriptingListItems<Vector2f>(uv1S);
            const Vector2f* u2 = ScriptingListItems<Vector2f>(uv2S);
            const Vector2f* u3 = ScriptingListItems<Vector2f>(uv3S);
            // Vertices are assembled in a temporary array first, so the script list is touched by
            // a single write once all of them are ready. The array starts uninitialized and the
            // loop fills each slot.
            dynamic_array<UIVertex> built(kMemTempAlloc);
            built.resize_uninitialized(size_t(count));
            for (int32_t i = 0; i < count; ++i)
            {
                // One index selects the entry in all eight streams, so entries at the same
                // position belong to the same vertex. There are no separate indices for normals or
                // uvs.
                const int32_t m = order[i];
                // Values are given by position: position, normal, tangent, color, then uv0 to uv3.
                // Tangent comes before color, unlike in the parameter list, and the four uvs share
                // a type, so a swap among them would compile without a complaint.
                built[size_t(i)] = UIVertex{p[m], n[m], t[m], c[m], u0[m], u1[m], u2[m], u3[m]};
            }
            // The element class passed here has to describe the same layout as the native
            // UIVertex, since the array is handed over as finished vertices.
            if (!WriteScriptingList(vertices, TextRenderingScriptingClasses::Get().uiVertex, built.data(), count))
                exception = CreateArgumentException(kNoElementClass);
        });
}

// Canvas

int32_t Canvas_CUSTOM_get_renderMode(ScriptingObjectPtr self)
{
    // The mode crosses as a plain 32-bit integer, and the setter passes the number on unchanged,
    // so the script enum and the native values have to agree.
    return With<Canvas>(self, [](Canvas& c) { return c.GetRenderMode(); });
}
void Canvas_CUSTOM_set_renderMode(ScriptingObjectPtr self, int32_t value)
{
    With<Canvas>(self, [&](Canvas& c) { c.SetRenderMode(value); });
}
uint8_t Canvas_CUSTOM_get_isRootCanvas(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return uint8_t(c.IsRootCanvas()); });
}
float Canvas_CUSTOM_get_scaleFactor(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return c.GetScaleFactor(); });
}
void Canvas_CUSTOM_set_scaleFactor(ScriptingObjectPtr self, float value)
{
    // The factor is forwarded unaltered; what happens with zero or negative values is decided in
    // SetScaleFactor.
    With<Canvas>(self, [&](Canvas& c) { c.SetScaleFactor(value); });
}
float Canvas_CUSTOM_get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return c.GetReferencePixelsPerUnit(); });
}
void Canvas_CUSTOM_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    With<Canvas>(self, [&](Canvas& c) { c.SetReferencePixelsPerUnit(value); });
}
uint8_t Canvas_CUSTOM_get_pixelPerfect(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return uint8_t(c.GetPixelPerfect()); });
}
void Canvas_CUSTOM_set_pixelPerfect(ScriptingObjectPtr self, uint8_t value)
{
    With<Canvas>(self, [&](Canvas& c) { c.SetPixelPerfect(value != 0); });
}
int32_t Canvas_CUSTOM_get_renderOrder(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return c.GetRenderOrder(); });
}
uint8_t Canvas_CUSTOM_get_overrideSorting(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return uint8_t(c.GetOverrideSorting()); });
}
void Canvas_CUSTOM_set_overrideSorting(ScriptingObjectPtr self, uint8_t value)
{
    With<Canvas>(self, [&](Canvas& c) { c.SetOverrideSorting(value != 0); });
}
int32_t Canvas_CUSTOM_get_sortingOrder(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return c.GetSortingOrder(); });
}
void Canvas_CUSTOM_set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    With<Canvas>(self, [&](Canvas& c) { c.SetSortingOrder(value); });
}
int32_t Canvas_CUSTOM_get_targetDisplay(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return c.GetTargetDisplay(); });
}
int32_t Canvas_CUSTOM_get_sortingLayerID(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return c.GetSortingLayerID(); });
}
void Canvas_CUSTOM_set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    // Takes the layer's ID, not its position in the layer order. Setting the layer by name ends in
    // this same SetSortingLayerID call.
    With<Canvas>(self, [&](Canvas& c) { c.SetSortingLayerID(value); });
}
int32_t Canvas_CUSTOM_get_additionalShaderChannels(ScriptingObjectPtr self)
{
    return With<Canvas>(self, [](Canvas& c) { return c.GetAdditionalShaderChannels(); });
}
void Canvas_CUSTOM_set_additionalShaderChannels(ScriptingObjectPtr self, int32_t value)
{
    // The channel set is passed as one integer and replaces the previous value as a whole, so a
    // script that wants to add a channel first reads the current value and combines the two.
    With<Canvas>(self, [&](Canvas& c) { c.SetAdditionalShaderChannels(value); });
}
// Sets the sorting layer by looking up its ID from the name. The name is not handed to the canvas,
// only the ID, so a script reading sortingLayerID afterwards is asking about the result of this
// lookup.
void Canvas_CUSTOM_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr value_)
{
    RunCheckedInternalCall<Canvas>(self,
                                   [&](Canvas& c, ScriptingExceptionPtr&)
                                   {
                                       // The string is wrapped inside the body, so this work is
                                       // skipped when self is missing or destroyed.
                                       ScriptingStringArgument value(value_);
                                       // Without a tag manager (no project settings loaded) every name is
                                       // the default layer, as for renderers.
                                       const TagManager* tags = GetTagManagerPtr();
                                       const uint32_t id =
                                           tags != nullptr ? tags->GetSortingLayerIDFromName(value.ToUtf8()) : 0;
                                       // The tag manager gives an unsigned ID while the canvas
                                       // stores a signed one. The cast keeps the bits, so a large
                                       // ID shows up as negative in scripts: 4294967295 becomes
                                       // -1. Scripts should compare such IDs for equality, not by
                                       // size.
                                       c.SetSortingLayerID(int32_t(id));
                                   });
}
ScriptingObjectPtr Canvas_CUSTOM_get_rootCanvas(ScriptingObjectPtr self)
{
    // GetRootCanvas returns a reference, so its address is never null and a live canvas always
    // yields an object here.
    return With<Canvas>(self, [](Canvas& c) { return WrapperOf(&c.GetRootCanvas()); });
}
ScriptingObjectPtr Canvas_CUSTOM_get_worldCamera(ScriptingObjectPtr self)
{
    // The camera is read from the root canvas, not from the canvas asked. A nested canvas
    // therefore reports the camera of its root, and null comes back when the root has none.
    return With<Canvas>(self, [](Canvas& c) { return WrapperOf(c.GetRootCanvas().GetCamera()); });
}
// A static call with no self: it wraps the engine's shared default material, so what a script
// changes on the returned object affects everything else that uses that material.
ScriptingObjectPtr Canvas_CUSTOM_GetDefaultCanvasMaterial()
{
    return WrapperOf(UI::GetDefaultUIMaterial());
}
// Works like the call above, for the separate material that supports ETC1 textures.
ScriptingObjectPtr Canvas_CUSTOM_GetETC1SupportedCanvasMaterial()
{
    return WrapperOf(UI::GetETC1SupportedCanvasMaterial());
}

// RectTransformUtility

void RectTransformUtility_CUSTOM_PixelAdjustPoint_Injected(const Vector2f* point, ScriptingObjectPtr elementTransform,
                                                           ScriptingObjectPtr canvas, Vector2f* ret)
{
    *ret = UI::RectTransformUtil::PixelAdjustPoint(*point, NativeOf<Transform>(elementTransform),
                                                   NativeOf<Canvas>(canvas));
}
// Static, so there is no self to check. Both arguments go through NativeOf, and a null, destroyed
// or wrongly typed object reaches the utility as a null pointer. The rectangle is returned by
// value and then copied into the caller's memory.
void RectTransformUtility_CUSTOM_PixelAdjustRect_Injected(ScriptingObjectPtr rectTransform, ScriptingObjectPtr canvas,
                                                          RectT<float>* ret)
{
    *ret = UI::RectTransformUtil::PixelAdjustRect(NativeOf<UI::RectTransform>(rectTransform), NativeOf<Canvas>(canvas));
}
// The screen point comes by address and the answer goes back as one byte, 0 or 1. A missing camera
// is passed on as null instead of raising, so PointInRectangle is where that case is decided.
uint8_t RectTransformUtility_CUSTOM_PointInRectangle_Injected(const Vector2f* screenPoint, ScriptingObjectPtr rect,
                                                              ScriptingObjectPtr camera)
{
    return uint8_t(UI::RectTransformUtil::PointInRectangle(*screenPoint, NativeOf<UI::RectTransform>(rect),
                                                           NativeOf<Camera>(camera)));
}

// UISystemProfilerApi: this player records no UI samples.

void UISystemProfilerApi_CUSTOM_BeginSample(int32_t) {}
// Ending a sample does nothing, just like beginning one, so unbalanced pairs from a script have no
// effect here.
void UISystemProfilerApi_CUSTOM_EndSample(int32_t) {}
// Accepts the marker and keeps nothing of it: the converted name and the looked-up native pointer
// are both dropped when the call ends.
void UISystemProfilerApi_CUSTOM_AddMarker(ScriptingStringPtr name_, ScriptingObjectPtr obj)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            // The conversion needs the scripting helpers, which is why this call runs inside
            // RunInternalCall while the two sample calls above are plain empty functions.
            ScriptingStringArgument name(name_);
            name.ToUtf8();
            (void)(obj != nullptr ? ScriptingObjectGetCachedPtr(obj) : nullptr);
        });
}

// Binds the canvas group functions to their script names. The template argument fixes the expected
// signature, so a function with different parameters fails to compile. The string is not checked
// that way: it has to spell the script class and method exactly, with two colons between them.
void RegisterCanvasGroupInternalCalls()
{
    using ScriptingApi::AddInternalCall;
    AddInternalCall<CanvasGroup_get_alpha_Function>("ZorvaEngine.CanvasGroup::get_alpha",
                                                    &CanvasGroup_CUSTOM_get_alpha);
    AddInternalCall<CanvasGroup_set_alpha_Function>("ZorvaEngine.CanvasGroup::set_alpha",
                                                    &CanvasGroup_CUSTOM_set_alpha);
    AddInternalCall<CanvasGroup_get_interactable_Function>("ZorvaEngine.CanvasGroup::get_interactable",
                                                           &CanvasGroup_CUSTOM_get_interactable);
    AddInternalCall<CanvasGroup_get_blocksRaycasts_Function>("ZorvaEngine.CanvasGroup::get_blocksRaycasts",
                                                             &CanvasGroup_CUSTOM_get_blocksRaycasts);
    AddInternalCall<CanvasGroup_set_blocksRaycasts_Function>("ZorvaEngine.CanvasGroup::set_blocksRaycasts",
                                                             &CanvasGroup_CUSTOM_set_blocksRaycasts);
    AddInternalCall<CanvasGroup_get_ignoreParentGroups_Function>("ZorvaEngine.CanvasGroup::get_ignoreParentGroups",
                                                                 &CanvasGroup_CUSTOM_get_ignoreParentGroups);
}

// Registers the renderer calls, including the three static stream helpers. Several entries share a
// signature, for example SetTexture and SetAlphaTexture, and for those a swapped function pointer
// would compile, so keep name and function on matching pairs.
void RegisterCanvasRendererInternalCalls()
{
    using ScriptingApi::AddInternalCall;
    AddInternalCall<CanvasRenderer_set_hasPopInstruction_Function>("ZorvaEngine.CanvasRenderer::set_hasPopInstruction",
                                                                   &CanvasRenderer_CUSTOM_set_hasPopInstruction);
    AddInternalCall<CanvasRenderer_get_materialCount_Function>("ZorvaEngine.CanvasRenderer::get_materialCount",
                                                               &CanvasRenderer_CUSTOM_get_materialCount);
    AddInternalCall<CanvasRenderer_set_materialCount_Function>("ZorvaEngine.CanvasRenderer::set_materialCount",
                                                               &CanvasRenderer_CUSTOM_set_materialCount);
    AddInternalCall<CanvasRenderer_set_popMaterialCount_Function>("ZorvaEngine.CanvasRenderer::set_popMaterialCount",
                                                                  &CanvasRenderer_CUSTOM_set_popMaterialCount);
    AddInternalCall<CanvasRenderer_get_absoluteDepth_Function>("ZorvaEngine.CanvasRenderer::get_absoluteDepth",
                                                               &CanvasRenderer_CUSTOM_get_absoluteDepth);
    AddInternalCall<CanvasRenderer_get_hasMoved_Function>("ZorvaEngine.CanvasRenderer::get_hasMoved",
                                                          &CanvasRenderer_CUSTOM_get_hasMoved);
    AddInternalCall<CanvasRenderer_get_cull_Function>("ZorvaEngine.CanvasRenderer::get_cull",
                                                      &CanvasRenderer_CUSTOM_get_cull);
    AddInternalCall<CanvasRenderer_set_cull_Function>("ZorvaEngine.CanvasRenderer::set_cull",
                                                      &CanvasRenderer_CUSTOM_set_cull);
    // The _Injected suffix is part of the registered name and marks calls whose structures travel
    // by address; without it the script side would be bound under a different name.
    AddInternalCall<CanvasRenderer_SetColor_Injected_Function>("ZorvaEngine.CanvasRenderer::SetColor_Injected",
                                                               &CanvasRenderer_CUSTOM_SetColor_Injected);
    AddInternalCall<CanvasRenderer_GetColor_Injected_Function>("ZorvaEngine.CanvasRenderer::GetColor_Injected",
                                                               &CanvasRenderer_CUSTOM_GetColor_Injected);
    AddInternalCall<CanvasRenderer_EnableRectClipping_Injected_Function>(
        "ZorvaEngine.CanvasRenderer::EnableRectClipping_Injected", &CanvasRenderer_CUSTOM_EnableRectClipping_Injected);
    AddInternalCall<CanvasRenderer_DisableRectClipping_Function>("ZorvaEngine.CanvasRenderer::DisableRectClipping",
                                                                 &CanvasRenderer_CUSTOM_DisableRectClipping);
    AddInternalCall<CanvasRenderer_SetMaterial_Function>("ZorvaEngine.CanvasRenderer::SetMaterial",
                                                         &CanvasRenderer_CUSTOM_SetMaterial);
    AddInternalCall<CanvasRenderer_GetMaterial_Function>("ZorvaEngine.CanvasRenderer::GetMaterial",
                                                         &CanvasRenderer_CUSTOM_GetMaterial);
    AddInternalCall<CanvasRenderer_SetPopMaterial_Function>("ZorvaEngine.CanvasRenderer::SetPopMaterial",
                                                            &CanvasRenderer_CUSTOM_SetPopMaterial);
    AddInternalCall<CanvasRenderer_SetTexture_Function>("ZorvaEngine.CanvasRenderer::SetTexture",
                                                        &CanvasRenderer_CUSTOM_SetTexture);
    AddInternalCall<CanvasRenderer_SetAlphaTexture_Function>("ZorvaEngine.CanvasRenderer::SetAlphaTexture",
                                                             &CanvasRenderer_CUSTOM_SetAlphaTexture);
    AddInternalCall<CanvasRenderer_SetMesh_Function>("ZorvaEngine.CanvasRenderer::SetMesh",
                                                     &CanvasRenderer_CUSTOM_SetMesh);
    AddInternalCall<CanvasRenderer_Clear_Function>("ZorvaEngine.CanvasRenderer::Clear", &CanvasRenderer_CUSTOM_Clear);
    // The stream helpers are registered like instance methods although they have no self; the
    // difference shows only in the function type, whose first parameter is the vertex list.
    AddInternalCall<CanvasRenderer_SplitIndicesStreamsInternal_Function>(
        "ZorvaEngine.CanvasRenderer::SplitIndicesStreamsInternal", &CanvasRenderer_CUSTOM_SplitIndicesStreamsInternal);
    AddInternalCall<CanvasRenderer_SplitUIVertexStreamsInternal_Function>(
        "ZorvaEngine.CanvasRenderer::SplitUIVertexStreamsInternal",
        &CanvasRenderer_CUSTOM_SplitUIVertexStreamsInternal);
    AddInternalCall<CanvasRenderer_CreateUIVertexStreamInternal_Function>(
        "ZorvaEngine.CanvasRenderer::CreateUIVertexStreamInternal",
        &CanvasRenderer_CUSTOM_CreateUIVertexStreamInternal);
}

// Registers the canvas calls. A property with no setter entry, such as renderOrder, targetDisplay
// or rootCanvas, can only be read through this table.
void RegisterCanvasInternalCalls()
{
    using ScriptingApi::AddInternalCall;
    AddInternalCall<Canvas_get_renderMode_Function>("ZorvaEngine.Canvas::get_renderMode",
                                                    &Canvas_CUSTOM_get_renderMode);
    AddInternalCall<Canvas_set_renderMode_Function>("ZorvaEngine.Canvas::set_renderMode",
                                                    &Canvas_CUSTOM_set_renderMode);
    AddInternalCall<Canvas_get_isRootCanvas_Function>("ZorvaEngine.Canvas::get_isRootCanvas",
                                                      &Canvas_CUSTOM_get_isRootCanvas);
    AddInternalCall<Canvas_get_scaleFactor_Function>("ZorvaEngine.Canvas::get_scaleFactor",
                                                     &Canvas_CUSTOM_get_scaleFactor);
    AddInternalCall<Canvas_set_scaleFactor_Function>("ZorvaEngine.Canvas::set_scaleFactor",
                                                     &Canvas_CUSTOM_set_scaleFactor);
    AddInternalCall<Canvas_get_referencePixelsPerUnit_Function>("ZorvaEngine.Canvas::get_referencePixelsPerUnit",
                                                                &Canvas_CUSTOM_get_referencePixelsPerUnit);
    AddInternalCall<Canvas_set_referencePixelsPerUnit_Function>("ZorvaEngine.Canvas::set_referencePixelsPerUnit",
                                                                &Canvas_CUSTOM_set_referencePixelsPerUnit);
    AddInternalCall<Canvas_get_pixelPerfect_Function>("ZorvaEngine.Canvas::get_pixelPerfect",
                                                      &Canvas_CUSTOM_get_pixelPerfect);
    AddInternalCall<Canvas_set_pixelPerfect_Function>("ZorvaEngine.Canvas::set_pixelPerfect",
                                                      &Canvas_CUSTOM_set_pixelPerfect);
    AddInternalCall<Canvas_get_renderOrder_Function>("ZorvaEngine.Canvas::get_renderOrder",
                                                     &Canvas_CUSTOM_get_renderOrder);
    AddInternalCall<Canvas_get_overrideSorting_Function>("ZorvaEngine.Canvas::get_overrideSorting",
                                                         &Canvas_CUSTOM_get_overrideSorting);
    AddInternalCall<Canvas_set_overrideSorting_Function>("ZorvaEngine.Canvas::set_overrideSorting",
                                                         &Canvas_CUSTOM_set_overrideSorting);
    AddInternalCall<Canvas_get_sortingOrder_Function>("ZorvaEngine.Canvas::get_sortingOrder",
                                                      &Canvas_CUSTOM_get_sortingOrder);
    AddInternalCall<Canvas_set_sortingOrder_Function>("ZorvaEngine.Canvas::set_sortingOrder",
                                                      &Canvas_CUSTOM_set_sortingOrder);
    AddInternalCall<Canvas_get_targetDisplay_Function>("ZorvaEngine.Canvas::get_targetDisplay",
                                                       &Canvas_CUSTOM_get_targetDisplay);
    AddInternalCall<Canvas_get_sortingLayerID_Function>("ZorvaEngine.Canvas::get_sortingLayerID",
                                                        &Canvas_CUSTOM_get_sortingLayerID);
    AddInternalCall<Canvas_set_sortingLayerID_Function>("ZorvaEngine.Canvas::set_sortingLayerID",
                                                        &Canvas_CUSTOM_set_sortingLayerID);
    AddInternalCall<Canvas_get_additionalShaderChannels_Function>("ZorvaEngine.Canvas::get_additionalShaderChannels",
                                                                  &Canvas_CUSTOM_get_additionalShaderChannels);
    AddInternalCall<Canvas_set_additionalShaderChannels_Function>("ZorvaEngine.Canvas::set_additionalShaderChannels",
                                                                  &Canvas_CUSTOM_set_additionalShaderChannels);
    AddInternalCall<Canvas_set_sortingLayerName_Function>("ZorvaEngine.Canvas::set_sortingLayerName",
                                                          &Canvas_CUSTOM_set_sortingLayerName);
    AddInternalCall<Canvas_get_rootCanvas_Function>("ZorvaEngine.Canvas::get_rootCanvas",
                                                    &Canvas_CUSTOM_get_rootCanvas);
    AddInternalCall<Canvas_get_worldCamera_Function>("ZorvaEngine.Canvas::get_worldCamera",
                                                     &Canvas_CUSTOM_get_worldCamera);
    // These last two take no arguments at all, being static getters for shared materials.
    AddInternalCall<Canvas_GetDefaultCanvasMaterial_Function>("ZorvaEngine.Canvas::GetDefaultCanvasMaterial",
                                                              &Canvas_CUSTOM_GetDefaultCanvasMaterial);
    AddInternalCall<Canvas_GetETC1SupportedCanvasMaterial_Function>(
        "ZorvaEngine.Canvas::GetETC1SupportedCanvasMaterial", &Canvas_CUSTOM_GetETC1SupportedCanvasMaterial);
}

// Registers the three geometry helpers. PixelAdjustPoint and PixelAdjustRect return their
// structure through a trailing pointer, while PointInRectangle returns its byte directly, and the
// function types reflect that.
void RegisterRectTransformUtilityInternalCalls()
{
    using ScriptingApi::AddInternalCall;
    AddInternalCall<RectTransformUtility_PixelAdjustPoint_Injected_Function>(
        "ZorvaEngine.RectTransformUtility::PixelAdjustPoint_Injected",
        &RectTransformUtility_CUSTOM_PixelAdjustPoint_Injected);
    AddInternalCall<RectTransformUtility_PixelAdjustRect_Injected_Function>(
        "ZorvaEngine.RectTransformUtility::PixelAdjustRect_Injected",
        &RectTransformUtility_CUSTOM_PixelAdjustRect_Injected);
    AddInternalCall<RectTransformUtility_PointInRectangle_Injected_Function>(
        "ZorvaEngine.RectTransformUtility::PointInRectangle_Injected",
        &RectTransformUtility_CUSTOM_PointInRectangle_Injected);
}

// The profiler calls are registered even though they record nothing, so that scripts which emit
// samples still find a native function behind each name.
void RegisterUISystemProfilerApiInternalCalls()
{
    using ScriptingApi::AddInternalCall;
    AddInternalCall<UISystemProfilerApi_BeginSample_Function>("ZorvaEngine.UISystemProfilerApi::BeginSample",
                                                              &UISystemProfilerApi_CUSTOM_BeginSample);
    AddInternalCall<UISystemProfilerApi_EndSample_Function>("ZorvaEngine.UISystemProfilerApi::EndSample",
                                                            &UISystemProfilerApi_CUSTOM_EndSample);
    AddInternalCall<UISystemProfilerApi_AddMarker_Function>("ZorvaEngine.UISystemProfilerApi::AddMarker",
                                                            &UISystemProfilerApi_CUSTOM_AddMarker);
}
