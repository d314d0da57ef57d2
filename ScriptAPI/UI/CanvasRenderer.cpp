/*
 * Forwards the script-side canvas renderer to the engine through internal calls. A typical method
 * turns `this` and its object arguments into scripting handles with ToScriptingObject, then
 * invokes a static InternalCall that names its target by full script signature. Colours and
 * rectangles cross by address instead, reinterpreted as the engine's own math types, so both sides
 * must agree on layout. A few composite methods are built from these forwarders and hold no state
 * of their own. The registration block at the end binds the methods to script names, so a new
 * engine call needs a handle, a forwarder and a registration entry.
 */
#include "ScriptAPI/UI/CanvasRenderer.h"

#include "Runtime/Export/UI/UIBindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

// EnableRectClipping passes a script Rect's address as an engine RectT<float>, so a size
// difference has to stop the build. The assert compares sizes alone; the order of the fields must
// be kept equal by hand.
static_assert(sizeof(Rect) == sizeof(RectT<float>), "script and engine rectangles share their layout");

// Builds one static handle from a member name: the name is pasted into the function type and the
// variable, and its text is joined to the signature. For example, (Clear, "()") gives
// InternalCall<CanvasRenderer_Clear_Function> s_Clear("ZorvaEngine.CanvasRenderer::Clear()"). A
// member therefore needs a matching CanvasRenderer_..._Function type in the bindings.
#define ZORVA_RENDERER_CALL(member, signature)                                                                         \
    InternalCall<CanvasRenderer_##member##_Function> s_##member("ZorvaEngine.CanvasRenderer::" #member signature)

ZORVA_RENDERER_CALL(set_hasPopInstruction, "(System.Boolean)");
ZORVA_RENDERER_CALL(get_materialCount, "()");
ZORVA_RENDERER_CALL(set_materialCount, "(System.Int32)");
ZORVA_RENDERER_CALL(set_popMaterialCount, "(System.Int32)");
ZORVA_RENDERER_CALL(get_absoluteDepth, "()");
ZORVA_RENDERER_CALL(get_hasMoved, "()");
ZORVA_RENDERER_CALL(get_cull, "()");
ZORVA_RENDERER_CALL(set_cull, "(System.Boolean)");
// The _Injected forms take their struct by reference, hence the & in the signature. The public
// SetColor, GetColor and EnableRectClipping hide that behind plain values.
ZORVA_RENDERER_CALL(SetColor_Injected, "(ZorvaEngine.Color&)");
ZORVA_RENDERER_CALL(GetColor_Injected, "(ZorvaEngine.Color&)");
ZORVA_RENDERER_CALL(EnableRectClipping_Injected, "(ZorvaEngine.Rect&)");
ZORVA_RENDERER_CALL(DisableRectClipping, "()");
ZORVA_RENDERER_CALL(SetMaterial, "(ZorvaEngine.Material,System.Int32)");
ZORVA_RENDERER_CALL(GetMaterial, "(System.Int32)");
ZORVA_RENDERER_CALL(SetPopMaterial, "(ZorvaEngine.Material,System.Int32)");
ZORVA_RENDERER_CALL(SetTexture, "(ZorvaEngine.Texture)");
ZORVA_RENDERER_CALL(SetAlphaTexture, "(ZorvaEngine.Texture)");
ZORVA_RENDERER_CALL(SetMesh, "(ZorvaEngine.Mesh)");
ZORVA_RENDERER_CALL(Clear, "()");
ZORVA_RENDERER_CALL(SplitIndicesStreamsInternal, "(System.Object,System.Object)");
// Nine objects: the vertex list, then its eight channel lists. Indices are not among them; they
// have their own call above.
ZORVA_RENDERER_CALL(SplitUIVertexStreamsInternal, "(System.Object,System.Object,System.Object,System.Object,"
                                                  "System.Object,System.Object,System.Object,System.Object,"
                                                  "System.Object)");
// Ten objects: the same nine as the split call, with the index list last.
ZORVA_RENDERER_CALL(CreateUIVertexStreamInternal, "(System.Object,System.Object,System.Object,System.Object,"
                                                  "System.Object,System.Object,System.Object,System.Object,"
                                                  "System.Object,System.Object)");
#undef ZORVA_RENDERER_CALL
} // namespace

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    // Booleans cross the call as one byte, so true is sent as 1 and false as 0.
    s_set_hasPopInstruction(ToScriptingObject(this), uint8_t(value));
}
int32_t CanvasRenderer::get_materialCount()
{
    return s_get_materialCount(ToScriptingObject(this));
}
void CanvasRenderer::set_materialCount(int32_t value)
{
    s_set_materialCount(ToScriptingObject(this), value);
}
void CanvasRenderer::set_popMaterialCount(int32_t value)
{
    s_set_popMaterialCount(ToScriptingObject(this), value);
}
int32_t CanvasRenderer::get_absoluteDepth()
{
    return s_get_absoluteDepth(ToScriptingObject(this));
}
bool CanvasRenderer::get_hasMoved()
{
    // The engine answers with a number, and a nonzero value counts as true.
    return s_get_hasMoved(ToScriptingObject(this)) != 0;
}
bool CanvasRenderer::get_cull()
{
    return s_get_cull(ToScriptingObject(this)) != 0;
}
void CanvasRenderer::set_cull(bool value)
{
    s_set_cull(ToScriptingObject(this), uint8_t(value));
}
void CanvasRenderer::SetColor(Color color)
{
    // The address is that of the by-value parameter, so it is valid only until this method
    // returns. Color must keep the field layout of ColorRGBAf for the cast to read the right
    // channels.
    s_SetColor_Injected(ToScriptingObject(this), reinterpret_cast<const ColorRGBAf*>(&color));
}
Color CanvasRenderer::GetColor()
{
    // The call fills this local through the pointer. It starts zeroed, so no indeterminate value
    // is returned if nothing is written.
    Color color{};
    s_GetColor_Injected(ToScriptingObject(this), reinterpret_cast<ColorRGBAf*>(&color));
    return color;
}
void CanvasRenderer::EnableRectClipping(Rect rect)
{
    // As with SetColor, the engine sees the local copy in place; the static_assert near the top
    // guards this cast.
    s_EnableRectClipping_Injected(ToScriptingObject(this), reinterpret_cast<const RectT<float>*>(&rect));
}
void CanvasRenderer::DisableRectClipping()
{
    s_DisableRectClipping(ToScriptingObject(this));
}
void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    // The index must lie below the current material count. An index past it logs an error and
    // leaves the materials unchanged, so set_materialCount comes first.
    s_SetMaterial(ToScriptingObject(this), ToScriptingObject(material), index);
}
Material* CanvasRenderer::GetMaterial(int32_t index)
{
    // Converts the engine's handle back to a script Material; an index past the count reads back
    // as null.
    return FromScriptingObject<Material>(s_GetMaterial(ToScriptingObject(this), index));
}
void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    s_SetPopMaterial(ToScriptingObject(this), ToScriptingObject(material), index);
}
void CanvasRenderer::SetTexture(Texture* texture)
{
    s_SetTexture(ToScriptingObject(this), ToScriptingObject(texture));
}
void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    s_SetAlphaTexture(ToScriptingObject(this), ToScriptingObject(texture));
}
void CanvasRenderer::SetMesh(Mesh* mesh)
{
    s_SetMesh(ToScriptingObject(this), ToScriptingObject(mesh));
}
void CanvasRenderer::Clear()
{
    s_Clear(ToScriptingObject(this));
}

// A read, change and write over two internal calls. With (1, 0, 0, 1) stored and alpha 0.5, it
// writes back (1, 0, 0, 0.5). On a destroyed component the read raises first, so the write is
// never reached.
void CanvasRenderer::SetColorAlpha(float alpha)
{
    Color color = GetColor();
    color.a = alpha;
    SetColor(color);
}

// Raises the material count to at least one but never lowers it: a count of 0 becomes 1, while 3
// stays 3 and the materials after the first keep their slots.
void CanvasRenderer::SetMaterialAndTexture(Material* material, Texture* texture)
{
    // Must precede SetMaterial, because index 0 is out of bounds while the count is 0.
    set_materialCount(std::max(1, get_materialCount()));
    SetMaterial(material, 0);
    SetTexture(texture);
}

// Runs two separate engine calls over the same vertex list, first for the channels and then for
// the indices. Callers that build their own indices use SplitUIVertexChannels instead.
void CanvasRenderer::SplitUIVertexStreams(Tarvik::List<UIVertex>* vertices, Tarvik::List<Vector3>* positions,
                                          Tarvik::List<Color32>* colors, Tarvik::List<Vector2>* uv0S,
                                          Tarvik::List<Vector2>* uv1S, Tarvik::List<Vector2>* uv2S,
                                          Tarvik::List<Vector2>* uv3S, Tarvik::List<Vector3>* normals,
                                          Tarvik::List<Vector4>* tangents, Tarvik::List<int32_t>* indices)
{
    SplitUIVertexChannels(vertices, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
    // Takes just the source vertices and the destination index list; the channel lists are already
    // handled by the call before.
    s_SplitIndicesStreamsInternal(ToScriptingObject(vertices), ToScriptingObject(indices));
}

// The argument order must follow the nine-object signature exactly. Every parameter there is a
// System.Object, so the signature text would not reveal two swapped lists.
void CanvasRenderer::SplitUIVertexChannels(Tarvik::List<UIVertex>* vertices, Tarvik::List<Vector3>* positions,
                                           Tarvik::List<Color32>* colors, Tarvik::List<Vector2>* uv0S,
                                           Tarvik::List<Vector2>* uv1S, Tarvik::List<Vector2>* uv2S,
                                           Tarvik::List<Vector2>* uv3S, Tarvik::List<Vector3>* normals,
                                           Tarvik::List<Vector4>* tangents)
{
    s_SplitUIVertexStreamsInternal(ToScriptingObject(vertices), ToScriptingObject(positions), ToScriptingObject(colors),
                                   ToScriptingObject(uv0S), ToScriptingObject(uv1S), ToScriptingObject(uv2S),
                                   ToScriptingObject(uv3S), ToScriptingObject(normals), ToScriptingObject(tangents));
}

// The opposite direction to the split: the channel lists and indices are the source, and the
// vertex list, though still the first argument, is the destination.
void CanvasRenderer::CreateUIVertexStream(Tarvik::List<UIVertex>* vertices, Tarvik::List<Vector3>* positions,
                                          Tarvik::List<Color32>* colors, Tarvik::List<Vector2>* uv0S,
                                          Tarvik::List<Vector2>* uv1S, Tarvik::List<Vector2>* uv2S,
                                          Tarvik::List<Vector2>* uv3S, Tarvik::List<Vector3>* normals,
                                          Tarvik::List<Vector4>* tangents, Tarvik::List<int32_t>* indices)
{
    s_CreateUIVertexStreamInternal(ToScriptingObject(vertices), ToScriptingObject(positions), ToScriptingObject(colors),
                                   ToScriptingObject(uv0S), ToScriptingObject(uv1S), ToScriptingObject(uv2S),
                                   ToScriptingObject(uv3S), ToScriptingObject(normals), ToScriptingObject(tangents),
                                   ToScriptingObject(indices));
}
} // namespace ZorvaEngine

// Binds script method names to the member functions. The names are plain strings, so renaming a
// C++ method does not rename what scripts look up.
TARVIK_REGISTER(ZorvaEngine::CanvasRenderer, ZorvaEngine::kUIModuleImage, "ZorvaEngine", "CanvasRenderer")
{
    using ZorvaEngine::CanvasRenderer;
    r.Method("set_hasPopInstruction", &CanvasRenderer::set_hasPopInstruction);
    r.Method("get_materialCount", &CanvasRenderer::get_materialCount);
    r.Method("set_materialCount", &CanvasRenderer::set_materialCount);
    r.Method("set_popMaterialCount", &CanvasRenderer::set_popMaterialCount);
    r.Method("get_absoluteDepth", &CanvasRenderer::get_absoluteDepth);
    r.Method("get_hasMoved", &CanvasRenderer::get_hasMoved);
    r.Method("get_cull", &CanvasRenderer::get_cull);
    r.Method("set_cull", &CanvasRenderer::set_cull);
    // Scripts are given the by-value wrapper under this name; the _Injected call behind it is not
    // registered here.
    r.Method("SetColor", &CanvasRenderer::SetColor);
    r.Method("GetColor", &CanvasRenderer::GetColor);
    r.Method("EnableRectClipping", &CanvasRenderer::EnableRectClipping);
    r.Method("DisableRectClipping", &CanvasRenderer::DisableRectClipping);
    r.Method("SetMaterial", &CanvasRenderer::SetMaterial);
    r.Method("GetMaterial", &CanvasRenderer::GetMaterial);
    r.Method("SetPopMaterial", &CanvasRenderer::SetPopMaterial);
    r.Method("SetTexture", &CanvasRenderer::SetTexture);
    r.Method("SetAlphaTexture", &CanvasRenderer::SetAlphaTexture);
    r.Method("SetMesh", &CanvasRenderer::SetMesh);
    r.Method("Clear", &CanvasRenderer::Clear);
    r.Method("SetColorAlpha", &CanvasRenderer::SetColorAlpha);
    r.Method("SetMaterialAndTexture", &CanvasRenderer::SetMaterialAndTexture);
    r.Method("GetFirstMaterial", &CanvasRenderer::GetFirstMaterial);
    r.Method("SplitUIVertexStreams", &CanvasRenderer::SplitUIVertexStreams);
    r.Method("SplitUIVertexChannels", &CanvasRenderer::SplitUIVertexChannels);
    r.Method("CreateUIVertexStream", &CanvasRenderer::CreateUIVertexStream);
}
