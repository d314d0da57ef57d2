/*
 * Changes the mesh of a UI graphic to add shadows, outlines or position data. An effect finds the
 * Graphic on its own object and marks its vertices dirty when the effect is enabled, disabled,
 * animated or given new settings. The Mesh overload of ModifyMesh wraps the mesh in a VertexHelper
 * and passes it to the VertexHelper overload, where the concrete effects do their work. Shadow and
 * Outline both build their copies with ApplyShadowZeroAlloc, in a vertex list borrowed from a
 * pool. The registrations at the end make the types known to the runtime by name.
 */
#include "packages/ui/Core/MeshEffects.h"

#include "packages/ui/Core/ListPool.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine::UI
{
// Looks the graphic up on first use and again whenever the cached one fails the engine's object
// test. The result can still fail that test, so callers check it before use.
Graphic* BaseMeshEffect::get_graphic()
{
    if (!ZorvaEngine::Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseMeshEffect::OnEnable()
{
    UIBehaviour::OnEnable();
    if (ZorvaEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetVerticesDirty();
}

// Marks the vertices dirty so that the graphic is rebuilt without this effect; the base class runs
// last here but first in OnEnable.
void BaseMeshEffect::OnDisable()
{
    if (ZorvaEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetVerticesDirty();
    UIBehaviour::OnDisable();
}

void BaseMeshEffect::OnDidApplyAnimationProperties()
{
    if (ZorvaEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetVerticesDirty();
    UIBehaviour::OnDidApplyAnimationProperties();
}

// The mesh is written back only after the effect has finished, so an exception in the effect skips
// FillMesh. The helper is disposed on both paths, and the exception goes on to the caller.
void BaseMeshEffect::ModifyMesh(Mesh* mesh)
{
    auto* vh = Tarvik::New<VertexHelper>(mesh);
    try
    {
        ModifyMesh(vh);
        vh->FillMesh(mesh);
    }
    catch (...)
    {
        vh->Dispose();
        throw;
    }
    vh->Dispose();
}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    if (ZorvaEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetVerticesDirty();
}

void Shadow::set_effectDistance(Vector2 value)
{
    value.x = std::clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
    value.y = std::clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
    // Compares after clamping, so an out-of-range value that clamps to the stored distance causes
    // no rebuild.
    if (m_EffectDistance == value)
        return;
    m_EffectDistance = value;
    if (ZorvaEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetVerticesDirty();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    if (ZorvaEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetVerticesDirty();
}

// Turns the vertices in [start, end) into the shadow and appends untouched copies of them to the
// list. The shadow thus comes before the originals and is drawn beneath them. The end is passed by
// value, so the loop doesn't run on into the vertices it appends.
void Shadow::ApplyShadowZeroAlloc(Tarvik::List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x,
                                  float y)
{
    for (int32_t i = start; i < end; ++i)
    {
        // A copy, not a reference, because Add may move the list's storage.
        UIVertex vt = (*verts)[i];
        verts->Add(vt);
        uint8_t alpha = color.a;
        // Scales the shadow's alpha by the vertex's own, which must be read before the slot is
        // overwritten below. With both at 128 this gives 128 * 128 / 255 = 64; the result never
        // exceeds 255, so it fits the byte.
        if (m_UseGraphicAlpha)
            alpha = static_cast<uint8_t>((int32_t(color.a) * int32_t((*verts)[i].color.a)) / 255);
        vt.position.x += x;
        vt.position.y += y;
        vt.color = Color32(color.r, color.g, color.b, alpha);
        (*verts)[i] = vt;
    }
}

void Shadow::ModifyMesh(VertexHelper* vh)
{
    if (!IsActive())
        return;
    Tarvik::List<UIVertex>* output = ListPool<UIVertex>::Get();
    vh->GetUIVertexStream(output);
    ApplyShadowZeroAlloc(output, Color32::ImplicitFromColor(m_EffectColor), 0, output->Count(), m_EffectDistance.x,
                         m_EffectDistance.y);
    // The list already holds the originals behind their shadow, so the old content must go first
    // or they would be there twice.
    vh->Clear();
    vh->AddUIVertexTriangleStream(output);
    ListPool<UIVertex>::Release(output);
}

// Runs four shadow passes, one for each diagonal offset. Each pass works on the clean copies that
// the pass before appended, so offsets and alpha don't build up. With n = 6, slots 0 to 23 end up
// as four shadows and 24 to 29 hold the originals, 30 vertices in all.
void Outline::ModifyMesh(VertexHelper* vh)
{
    if (!IsActive())
        return;
    Tarvik::List<UIVertex>* verts = ListPool<UIVertex>::Get();
    vh->GetUIVertexStream(verts);
    // Must be read before the first pass, since each pass adds n vertices to the list.
    const int32_t n = verts->Count();
    const Color32 color = Color32::ImplicitFromColor(m_EffectColor);
    const float x = m_EffectDistance.x, y = m_EffectDistance.y;
    ApplyShadowZeroAlloc(verts, color, 0, n, x, y);
    ApplyShadowZeroAlloc(verts, color, n, 2 * n, x, -y);
    ApplyShadowZeroAlloc(verts, color, 2 * n, 3 * n, -x, y);
    ApplyShadowZeroAlloc(verts, color, 3 * n, 4 * n, -x, -y);
    vh->Clear();
    vh->AddUIVertexTriangleStream(verts);
    ListPool<UIVertex>::Release(verts);
}

// Copies each vertex's x and y into uv1 and drops z, so a vertex at (10, 20, 5) gets (10, 20). The
// vertex count stays the same.
void PositionAsUV1::ModifyMesh(VertexHelper* vh)
{
    UIVertex vert{};
    for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
    {
        vh->PopulateUIVertex(vert, i);
        vert.uv1 = Vector2(vert.position.x, vert.position.y);
        vh->SetUIVertex(vert, i);
    }
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::BaseMeshEffect, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "BaseMeshEffect")
{
    using ZorvaEngine::UI::BaseMeshEffect;
    // Marked abstract and given no constructor, so the runtime sees it only as a base for the
    // concrete effects.
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Implements<ZorvaEngine::UI::IMeshModifier>();
    r.Field("m_Graphic", &BaseMeshEffect::m_Graphic).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_graphic", &BaseMeshEffect::get_graphic);
    // ModifyMesh is overloaded, so the cast is needed to choose which one is registered; here it
    // is the Mesh version, in the effects below the VertexHelper one.
    r.Method("ModifyMesh", static_cast<void (BaseMeshEffect::*)(ZorvaEngine::Mesh*)>(&BaseMeshEffect::ModifyMesh));
}

TARVIK_REGISTER(ZorvaEngine::UI::Shadow, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Shadow")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Shadow;
    r.Constructor<>();
    // The three settings carry SerializeField, unlike the cached m_Graphic, which get_graphic can
    // look up again.
    r.Field("m_EffectColor", &Shadow::m_EffectColor).Attribute<SerializeField>();
    r.Field("m_EffectDistance", &Shadow::m_EffectDistance).Attribute<SerializeField>();
    r.Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha).Attribute<SerializeField>();
    r.Method("get_effectColor", &Shadow::get_effectColor);
    r.Method("set_effectColor", &Shadow::set_effectColor);
    r.Method("get_effectDistance", &Shadow::get_effectDistance);
    r.Method("set_effectDistance", &Shadow::set_effectDistance);
    r.Method("get_useGraphicAlpha", &Shadow::get_useGraphicAlpha);
    r.Method("set_useGraphicAlpha", &Shadow::set_useGraphicAlpha);
    r.Method("ApplyShadowZeroAlloc", &Shadow::ApplyShadowZeroAlloc);
    r.Method("ApplyShadow", &Shadow::ApplyShadow);
    r.Method("ModifyMesh", static_cast<void (Shadow::*)(ZorvaEngine::UI::VertexHelper*)>(&Shadow::ModifyMesh));
}

TARVIK_REGISTER(ZorvaEngine::UI::Outline, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Outline")
{
    using ZorvaEngine::UI::Outline;
    // Adds no fields here: the colour and distance that Outline uses are registered with Shadow.
    r.Constructor<>();
    r.Method("ModifyMesh", static_cast<void (Outline::*)(ZorvaEngine::UI::VertexHelper*)>(&Outline::ModifyMesh));
}

TARVIK_REGISTER(ZorvaEngine::UI::PositionAsUV1, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "PositionAsUV1")
{
    using ZorvaEngine::UI::PositionAsUV1;
    r.Constructor<>();
    r.Method("ModifyMesh",
             static_cast<void (PositionAsUV1::*)(ZorvaEngine::UI::VertexHelper*)>(&PositionAsUV1::ModifyMesh));
}
