/*
 * Draws a rich text on a UI canvas. Setters and engine events only raise dirty flags and register
 * the text with the canvas update registry; Rebuild later does the work, sizing the rect before
 * layout and generating meshes and material before rendering. Material 0 is drawn by this object's
 * own canvas renderer, the further ones by RGX_CanvasSubMesh children in m_subTextObjects from
 * slot 1 on. The enable and disable steps run only once Awake has completed with a font asset,
 * which m_isAwake records. The stencil copy in m_MaskMaterial is held by this object and must be
 * given back.
 */
#include "packages/text/components/RGX_CanvasText.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/text/components/RGX_CanvasSubMesh.h"
#include "packages/text/components/RGX_RebuildManager.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextElement.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <limits>

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::CanvasRenderer;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::UI::CanvasUpdateRegistry;


ZorvaEngine::Texture* AtlasOf(ZorvaEngine::Material* material)
{
    // A dead or null material yields a null texture, so callers can pass m_sharedMaterial without
    // testing it first.
    return Alive(material) ? material->GetTexture(RGX_ShaderProps::PropAtlas) : nullptr;
}

Tarvik::String* NameTextOf(ZorvaEngine::Object* o)
{
    return Alive(o) ? o->get_name() : Tarvik::String::New("");
}

// The canvas shader channels the text's second texture coordinates and normals need.
constexpr int32_t kTextShaderChannels = 25;
} // namespace

RGX_CanvasText::RGX_CanvasText() : m_subTextObjects(Tarvik::Array<RGX_CanvasSubMesh*>::New(kInitialSubMeshSlots))
{
    m_previousLossyScale = -1.0f;
}

ZorvaEngine::Material* RGX_CanvasText::get_materialForRendering()
{
    if (!Alive(m_sharedMaterial))
        return nullptr;
    return RGX_MaterialRegistry::ApplyMaterialModifiers(this, m_sharedMaterial);
}

ZorvaEngine::Texture* RGX_CanvasText::get_mainTexture()
{
    // The atlas lookup goes by property id, so the ids have to be set up before it.
    RGX_ShaderProps::InitPropertyIds();
    return AtlasOf(m_sharedMaterial);
}

// Only switching on causes work: the text registers for a layout rebuild, and Rebuild then sets
// the rect's size. Switching off leaves the rect at the size it last had.
void RGX_CanvasText::set_autoSizeTextContainer(bool value)
{
    if (m_autoSizeTextContainer == value)
        return;
    m_autoSizeTextContainer = value;
    if (!value)
        return;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    SetLayoutDirty();
}

ZorvaEngine::CanvasRenderer* RGX_CanvasText::get_canvasRenderer()
{
    // The cached renderer is looked up again once it is no longer alive. The result can still be
    // null, which is why callers test it.
    if (!Alive(m_CanvasRenderer))
        m_CanvasRenderer = GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

void RGX_CanvasText::set_maskOffset(ZorvaEngine::Vector4 value)
{
    m_maskOffset = value;
    RefreshMask();
    m_havePropertiesChanged = true;
}

void RGX_CanvasText::SetAllDirty()
{
    m_isInputParsingRequired = true;
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void RGX_CanvasText::SetLayoutDirty()
{
    // Raised ahead of the early return so that an inactive text, or one already queued, still
    // measures its preferred size afresh when next asked.
    m_isPreferredWidthDirty = true;
    m_isPreferredHeightDirty = true;
    if (m_layoutAlreadyDirty || IsDestroyed() || !IsActive())
        return;
    // Set before the callback runs, so a callback that calls SetLayoutDirty again returns early
    // instead of recursing.
    m_layoutAlreadyDirty = true;
    ZorvaEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    m_isLayoutDirty = true;
    if (m_OnDirtyLayoutCallback != nullptr)
        m_OnDirtyLayoutCallback->Invoke();
}

void RGX_CanvasText::SetVerticesDirty()
{
    // Besides the destroyed and inactive cases, a request is dropped while the registry is
    // rebuilding graphics, so the text does not register itself in the middle of that pass. The
    // already-dirty flag limits it to one registration until the flag is lowered.
    if (m_verticesAlreadyDirty || IsDestroyed() || !IsActive() || CanvasUpdateRegistry::IsRebuildingGraphics())
        return;
    m_verticesAlreadyDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (m_OnDirtyVertsCallback != nullptr)
        m_OnDirtyVertsCallback->Invoke();
}

void RGX_CanvasText::SetMaterialDirty()
{
    if (IsDestroyed() || !IsActive() || CanvasUpdateRegistry::IsRebuildingGraphics())
        return;
    m_isMaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (m_OnDirtyMaterialCallback != nullptr)
        m_OnDirtyMaterialCallback->Invoke();
}

// Handles two stages of the canvas update and ignores the others. A destroyed text may still be
// queued, hence the test at the start.
void RGX_CanvasText::Rebuild(ZorvaEngine::UI::CanvasUpdate update)
{
    if (IsDestroyed())
        return;
    if (update == ZorvaEngine::UI::CanvasUpdate::BeforeRender)
    {
        // The text is rebuilt before the material is applied, so a material chosen during that
        // work is the one the renderer receives.
        RebuildBeforeRender();
        if (m_isMaterialDirty)
        {
            UpdateMaterial();
            m_isMaterialDirty = false;
        }
    }
    else if (update == ZorvaEngine::UI::CanvasUpdate::BeforeLayout && m_autoSizeTextContainer)
    {
        // Infinite limits ask for the size the text takes when neither width nor height constrains
        // it.
        const float unbounded = std::numeric_limits<float>::infinity();
        get_rectTransform()->set_sizeDelta(GetPreferredValues(unbounded, unbounded));
    }
}

void RGX_CanvasText::UpdateMaterial()
{
    if (!Alive(m_sharedMaterial))
        return;
    CanvasRenderer* renderer = get_canvasRenderer();
    if (!Alive(renderer))
        return;
    // A material count is needed before slot 0 can be filled.
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_materialForRendering(), 0);
    // The canvas renderer samples its own texture, not the material's.
    renderer->SetTexture(get_mainTexture());
}

// Returns the material to draw with under the current masks: the given one at depth 0, otherwise a
// stencil copy for that depth. The depth is cached until m_StencilDirty is raised again.
ZorvaEngine::Material* RGX_CanvasText::StencilledMaterial(Material* material)
{
    if (m_StencilDirty)
    {
        m_stencilID = RGX_MaterialRegistry::ComputeStencilId(get_gameObject());
        m_StencilDirty = false;
    }
    if (m_stencilID <= 0)
        return material;
    // Acquired before the old copy is released, so a copy that serves both times is never let go
    // in between.
    Material* stencil = RGX_MaterialRegistry::AcquireStencilCopy(material, m_stencilID);
    if (m_MaskMaterial != nullptr)
        RGX_MaterialRegistry::ReleaseStencilCopy(m_MaskMaterial);
    m_MaskMaterial = stencil;
    return m_MaskMaterial;
}

// The depth is not computed here. The flag waits for the next StencilledMaterial call, which
// follows when the material is applied.
void RGX_CanvasText::RecalculateMasking()
{
    m_StencilDirty = true;
    SetMaterialDirty();
}

void RGX_CanvasText::Cull(Rect clipRect, bool validRect)
{
    if (!m_ignoreRectMaskCulling)
        MaskableGraphic::Cull(clipRect, validRect);
}

// Writes the clip rectangle to the shared material as centre and half size, in the parent's space.
// For a 200 by 100 rect at local position 0,0 with a centred pivot, margins left 10, top 0, right
// 30, bottom 20 and softness 4 on both axes, the result is centre -10,10 and half size 84,40.
void RGX_CanvasText::RefreshMask()
{
    ZorvaEngine::RectTransform* rect = get_rectTransform();
    if (!Alive(rect) || !Alive(m_sharedMaterial))
        return;
    RGX_ShaderProps::InitPropertyIds();
    const ZorvaEngine::Vector4 m = m_margin;
    const float left = std::max(m.x, 0.0f), top = std::max(m.y, 0.0f);
    const float right = std::max(m.z, 0.0f), bottom = std::max(m.w, 0.0f);
    // A negative margin widens the softness only; it never grows the clip rectangle.
    const float softX =
        std::max(std::min(std::min(m.x, m.z), m_sharedMaterial->GetFloat(RGX_ShaderProps::PropClipSoftnessX)), 0.0f);
    // The softness added on an axis is capped by the smaller of its two margins, so a margin of
    // zero or less on either side makes it 0.
    const float softY =
        std::max(std::min(std::min(m.y, m.w), m_sharedMaterial->GetFloat(RGX_ShaderProps::PropClipSoftnessY)), 0.0f);
    const ZorvaEngine::Rect r = rect->get_rect();
    const Vector2 pivot = rect->get_pivot();
    const Vector3 local = rect->get_localPosition();
    const float halfWidth = (r.get_width() - left - right) / 2 + softX;
    const float halfHeight = (r.get_height() - top - bottom) / 2 + softY;
    // The local position is that of the pivot, so the first term moves to the rect's middle: with
    // pivot 0 and width 200 that is 100 to the right. Half the difference of the margins then
    // shifts the centre away from the larger one.
    const float centreX = local.x + (0.5f - pivot.x) * r.get_width() + (left - right) / 2;
    const float centreY = local.y + (0.5f - pivot.y) * r.get_height() + (bottom - top) / 2;
    m_sharedMaterial->SetVector(RGX_ShaderProps::PropClipRect,
                                ZorvaEngine::Vector4(centreX, centreY, halfWidth, halfHeight));
}

// Masking writes to the material, so the text switches to its own instance first; other texts
// using the shared one are not affected. With neither an instance nor a shared material, nothing
// happens and m_maskingEnabled keeps its value.
void RGX_CanvasText::EnableMask()
{
    if (!Alive(m_fontMaterial))
    {
        if (!Alive(m_sharedMaterial))
            return;
        m_fontMaterial = CreateMaterialInstance(m_sharedMaterial);
        if (CanvasRenderer* renderer = get_canvasRenderer(); Alive(renderer))
            renderer->SetMaterialAndTexture(m_fontMaterial, AtlasOf(m_sharedMaterial));
    }
    m_sharedMaterial = m_fontMaterial;
    RGX_ShaderProps::InitPropertyIds();
    // A shader without the clip rectangle gets no keywords, though masking still counts as
    // enabled. Where it exists, one clip keyword is switched on and the other two off, so they do
    // not compete.
    if (m_sharedMaterial->HasProperty(RGX_ShaderProps::PropClipRect))
    {
        m_sharedMaterial->EnableKeyword(RGX_ShaderProps::KwClipA);
        m_sharedMaterial->DisableKeyword(RGX_ShaderProps::KwClipB);
        m_sharedMaterial->DisableKeyword(RGX_ShaderProps::KwClipC);
        RefreshMask();
    }
    m_maskingEnabled = true;
}

void RGX_CanvasText::DisableMask()
{
    if (Alive(m_fontMaterial))
    {
        // Under a stencil mask the held copy takes over, otherwise the base material.
        Material* next = m_stencilID > 0 ? m_MaskMaterial : m_baseMaterial;
        // Once the base material was adopted it is empty: the font asset's material draws instead, so the
        // renderer keeps a material while the instance it drew with goes.
        if (!Alive(next) && Alive(m_fontAsset))
            next = m_fontAsset->m_defaultMaterial;
        // Turns a reference to a destroyed material into a plain null. The swap on the renderer
        // comes before the instance is destroyed, so the renderer is not left pointing at it.
        m_sharedMaterial = Alive(next) ? next : nullptr;
        if (CanvasRenderer* renderer = get_canvasRenderer(); Alive(renderer))
            renderer->SetMaterialAndTexture(m_sharedMaterial, AtlasOf(m_sharedMaterial));
        ZorvaEngine::Object::DestroyImmediate(m_fontMaterial);
        m_fontMaterial = nullptr;
    }
    m_maskingEnabled = false;
}

// Measures only when a size calculation was requested or the transform changed.
// m_isCalculateSizeRequired is left up here on purpose: the vertical step tests the same flag and
// lowers it.
void RGX_CanvasText::CalculateLayoutInputHorizontal()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    ZorvaEngine::RectTransform* rect = get_rectTransform();
    if (!m_isCalculateSizeRequired && !(Alive(rect) && rect->get_hasChanged()))
        return;
    m_preferredWidth = GetPreferredWidth();
    UpdateMarginSize();
    m_isLayoutDirty = true;
}

void RGX_CanvasText::CalculateLayoutInputVertical()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    ZorvaEngine::RectTransform* rect = get_rectTransform();
    if (m_isCalculateSizeRequired || (Alive(rect) && rect->get_hasChanged()))
    {
        // The height comes after the width step because wrapped text needs its width settled
        // first.
        m_preferredHeight = GetPreferredHeight();
        UpdateMarginSize();
        m_isLayoutDirty = true;
    }
    // Lowered even when nothing was measured, which ends the request that both layout steps share.
    m_isCalculateSizeRequired = false;
}

ZorvaEngine::Material* RGX_CanvasText::InstanceMaterial(Material* material)
{
    RGX_ShaderProps::InitPropertyIds();
    // A new instance needs its stencil copy chosen again, so the depth is recomputed the next time
    // the material is modified.
    m_StencilDirty = true;
    return RGX_TextBase::InstanceMaterial(material);
}

void RGX_CanvasText::ApplyFaceColor(Color32 color)
{
    SetInstanceColor(RGX_ShaderProps::PropFaceColor, color);
}

void RGX_CanvasText::ApplyOutlineColor(Color32 color)
{
    SetInstanceColor(RGX_ShaderProps::PropOutlineColor, color);
}

// Makes an instance on first use, so the colour reaches this text alone, and makes it the shared
// material so that later edits land on it as well. Without any material the colour is dropped.
void RGX_CanvasText::SetInstanceColor(int32_t property, Color32 color)
{
    if (!Alive(m_fontMaterial))
    {
        if (!Alive(m_sharedMaterial))
            return;
        m_fontMaterial = CreateMaterialInstance(m_sharedMaterial);
    }
    m_sharedMaterial = m_fontMaterial;
    m_padding = MaterialPadding();
    m_sharedMaterial->SetColor(property, Color(color));
}

void RGX_CanvasText::ApplyOutlineWidth(float width)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    // Three cases meet here. An instance that is not the shared material becomes it, a missing
    // instance is created, and an instance already in use needs no swap. In the first two the
    // renderer is told at once.
    if (Alive(m_fontMaterial) && m_fontMaterial->GetInstanceID() != m_sharedMaterial->GetInstanceID())
    {
        m_sharedMaterial = m_fontMaterial;
        if (Alive(renderer))
            renderer->SetMaterialAndTexture(m_sharedMaterial, AtlasOf(m_sharedMaterial));
    }
    else if (!Alive(m_fontMaterial))
    {
        if (!Alive(m_sharedMaterial))
            return;
        m_fontMaterial = CreateMaterialInstance(m_sharedMaterial);
        m_sharedMaterial = m_fontMaterial;
        if (Alive(renderer))
            renderer->SetMaterialAndTexture(m_sharedMaterial, AtlasOf(m_sharedMaterial));
    }
    // The width is limited to the range 0 to 1, so 1.5 is stored as 1. Padding is computed
    // afterwards so that it can take the new width into account.
    m_sharedMaterial->SetFloat(RGX_ShaderProps::PropOutlineWidth, std::clamp(width, 0.0f, 1.0f));
    m_padding = MaterialPadding();
}

void RGX_CanvasText::ApplyDepthTest()
{
    if (!Alive(m_canvas) || !Alive(m_sharedMaterial))
        return;
    // Either an overlay canvas or the text's own overlay flag selects the value 0; everything else
    // gets 4. Without a canvas or a material the setting is left alone.
    const bool overlay = m_canvas->get_renderMode() == ZorvaEngine::RenderMode::ScreenSpaceOverlay || m_isOverlay;
    m_sharedMaterial->SetFloat(RGX_ShaderProps::PropNameDepthTest, overlay ? 0.0f : 4.0f);
}

void RGX_CanvasText::FadeColor(Color color, float duration, bool ignoreTimeScale, bool useAlpha)
{
    // Starts at 1 because this loop passes the fade on to the sub-objects only; index 0 is the
    // text itself. Empty slots are stepped over.
    for (int32_t i = 1; i < MaterialCount(); ++i)
        if (SubObjectEntry e = SubObjectAt(i))
            e.canvas->CrossFadeColor(color, duration, ignoreTimeScale, useAlpha);
}

void RGX_CanvasText::FadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    for (int32_t i = 1; i < MaterialCount(); ++i)
        if (SubObjectEntry e = SubObjectAt(i))
            e.canvas->CrossFadeAlpha(alpha, duration, ignoreTimeScale);
}

int32_t RGX_CanvasText::PrepareCharacters(Tarvik::Array<RGX_UnicodeChar>* parseBuffer)
{
    return PrepareCharactersForCanvas(parseBuffer, m_subTextObjects);
}

void RGX_CanvasText::GenerateMesh()
{
    // The vertex pass uses the results of the layout, so it is skipped when LayOutText reports
    // that there is nothing to go on with.
    if (LayOutText())
        RunVertexPass();
}

void RGX_CanvasText::ClearGeometry()
{
    if (CanvasRenderer* renderer = get_canvasRenderer(); Alive(renderer))
        renderer->SetMesh(nullptr);
    for (int32_t i = 1;; ++i)
    {
        SubObjectEntry e = SubObjectAt(i);
        // The walk stops at the first empty slot, so it counts on the children filling the table
        // from slot 1 without gaps.
        if (!e)
            break;
        if (CanvasRenderer* renderer = e.canvas->get_canvasRenderer(); Alive(renderer))
            renderer->SetMesh(nullptr);
    }
}

void RGX_CanvasText::ClearGeometry(bool oneCharacter)
{
    if (m_textInfo == nullptr || m_textInfo->meshInfo == nullptr || m_textInfo->meshInfo->Length() == 0)
        return;
    // Taken by reference: Resize has to act on the element in the array, not on a copy of it. Only
    // the main buffer is cut down, to one character or none; the children keep their geometry.
    RGX_MeshInfo& buffer = (*m_textInfo->meshInfo)[0];
    buffer.Resize(oneCharacter ? 1 : 0);
    if (CanvasRenderer* renderer = get_canvasRenderer(); Alive(renderer))
        renderer->SetMesh(buffer.mesh);
}

void RGX_CanvasText::SyncSubObjectPivots()
{
    if (m_textInfo == nullptr)
        return;
    for (int32_t i = 1;; ++i)
    {
        SubObjectEntry e = SubObjectAt(i);
        if (!e)
            return;
        // The child copies the owner's pivot itself, and does nothing while it is inactive.
        e.canvas->SetPivotDirty();
    }
}

// Gathers what the text needs in order: components, mesh and text info, settings defaults, font
// asset, then the children already present. The defaults come before the font asset is resolved,
// so that a font they supply can be used.
void RGX_CanvasText::Awake()
{
    m_canvas = get_canvas();
    m_orthographicMode = true;
    ZorvaEngine::GameObject* go = get_gameObject();
    auto* rect = GetComponent<ZorvaEngine::RectTransform>();
    if (!Alive(rect))
        rect = go->AddComponent<ZorvaEngine::RectTransform>();
    m_RectTransform = rect;
    m_CanvasRenderer = GetComponent<CanvasRenderer>();
    if (!Alive(m_CanvasRenderer))
        m_CanvasRenderer = go->AddComponent<CanvasRenderer>();
    // Mesh and text info are created as a pair, so a living mesh is taken to mean that the text
    // info exists too.
    if (!Alive(m_mesh))
    {
        m_mesh = Tarvik::New<ZorvaEngine::Mesh>();
        m_mesh->set_hideFlags(ZorvaEngine::HideFlags::HideAndDontSave);
        m_textInfo = Tarvik::New<RGX_TextInfo>(this);
    }
    ApplySettingsDefaults();
    ResolveFontAsset();
    RGX_StyleSheet::LoadDefaultStyleSheet();
    if (m_parseBuffer == nullptr)
        m_parseBuffer = Tarvik::Array<RGX_UnicodeChar>::New(m_unicodeBufferInitialSize);
    m_lastTextElement = Tarvik::New<RGX_TextElement>();
    if (!Alive(m_fontAsset))
    {
        ZorvaEngine::Debug::LogWarning(Tarvik::String::Concat(NameTextOf(go), Tarvik::String::New(kNoFontAssetOnAwake)),
                                       this);
        // Leaves m_isAwake false, which turns OnEnable and OnDisable into no-ops for a text
        // without a font.
        return;
    }
    // Sub-mesh objects left from before (a copied object): taken in order so the set-up reuses them. More than
    // the table holds grow it by the set-up's own block rule.
    Tarvik::Array<ZorvaEngine::Component*>* found = GetComponentsInChildren(Tarvik::TypeOf<RGX_CanvasSubMesh>());
    const int32_t count = found != nullptr ? int32_t(found->Length()) : 0;
    // One slot more than the children, since slot 0 stands for the text itself: three children
    // need at least four slots.
    if (count + 1 > m_subTextObjects->Length())
    {
        auto* grown = Tarvik::Array<RGX_CanvasSubMesh*>::New(BlockLength(count + 1));
        for (int32_t i = 0; i < m_subTextObjects->Length(); ++i)
            (*grown)[i] = (*m_subTextObjects)[i];
        m_subTextObjects = grown;
    }
    for (int32_t i = 0; i < count; ++i)
        (*m_subTextObjects)[i + 1] = Tarvik::As<RGX_CanvasSubMesh>((*found)[i]);
    m_isInputParsingRequired = true;
    m_havePropertiesChanged = true;
    m_isCalculateSizeRequired = true;
    // Set last, so OnEnable acts only on a fully prepared text.
    m_isAwake = true;
}

void RGX_CanvasText::OnEnable()
{
    if (!m_isAwake)
        return;
    // The cached canvas is what the graphic is registered with, so it is found before that and
    // kept for unregistering in OnDisable.
    m_canvas = FindEnabledCanvas();
    SetSubObjectsActive(true);
    ZorvaEngine::UI::GraphicRegistry::RegisterGraphicForCanvas(m_canvas, this);
    RGX_RebuildManager::RegisterForInternalUpdate(this);
    UpdateMarginSize();
    // Both flags may still be up from before the text was disabled. Left so, SetLayoutDirty and
    // SetVerticesDirty would return early and SetAllDirty would queue neither.
    m_verticesAlreadyDirty = false;
    m_layoutAlreadyDirty = false;
    m_StencilDirty = true;
    m_isInputParsingRequired = true;
    SetAllDirty();
    RecalculateClipping();
}

void RGX_CanvasText::OnDisable()
{
    if (!m_isAwake)
        return;
    if (m_MaskMaterial != nullptr)
    {
        RGX_MaterialRegistry::ReleaseStencilCopy(m_MaskMaterial);
        // Cleared so that OnDestroy does not release the copy a second time.
        m_MaskMaterial = nullptr;
    }
    ZorvaEngine::UI::GraphicRegistry::UnregisterGraphicForCanvas(m_canvas, this);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    RGX_RebuildManager::UnregisterFromInternalUpdate(this);
    // Emptying the renderer removes what was last drawn; the children are switched off separately
    // below.
    if (CanvasRenderer* renderer = get_canvasRenderer(); Alive(renderer))
        renderer->Clear();
    SetSubObjectsActive(false);
    // The layout around this text has to close up now that it no longer takes part.
    ZorvaEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    RecalculateClipping();
}

// Has no m_isAwake test, so it also cleans up a text whose Awake stopped early, for which the mesh
// had already been made.
void RGX_CanvasText::OnDestroy()
{
    ZorvaEngine::UI::GraphicRegistry::UnregisterGraphicForCanvas(m_canvas, this);
    RGX_RebuildManager::UnregisterFromInternalUpdate(this);
    if (Alive(m_mesh))
        ZorvaEngine::Object::DestroyImmediate(m_mesh);
    m_mesh = nullptr;
    if (m_MaskMaterial != nullptr)
    {
        RGX_MaterialRegistry::ReleaseStencilCopy(m_MaskMaterial);
        m_MaskMaterial = nullptr;
    }
}

void RGX_CanvasText::OnCanvasHierarchyChanged()
{
    MaskableGraphic::OnCanvasHierarchyChanged();
    // The canvas is cached in m_canvas, so a change in the hierarchy above means fetching it
    // again.
    m_canvas = get_canvas();
}

void RGX_CanvasText::OnTransformParentChanged()
{
    MaskableGraphic::OnTransformParentChanged();
    m_canvas = get_canvas();
    UpdateMarginSize();
    m_havePropertiesChanged = true;
}

void RGX_CanvasText::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    UpdateMarginSize();
    // The pivot can change along with the size, and the children have to follow it or their
    // characters would be drawn out of place.
    SyncSubObjectPivots();
    SetVerticesDirty();
    SetLayoutDirty();
}

// An animation can write the fields without going through the setters, so everything the setters
// would have flagged is flagged here.
void RGX_CanvasText::OnDidApplyAnimationProperties()
{
    m_havePropertiesChanged = true;
    SetVerticesDirty();
    SetLayoutDirty();
}

// Takes the first canvas among the parents that is active and enabled, passing over disabled ones.
// Null when there is none.
ZorvaEngine::Canvas* RGX_CanvasText::FindEnabledCanvas()
{
    Tarvik::Array<ZorvaEngine::Component*>* canvases =
        GetComponentsInParent(Tarvik::TypeOf<ZorvaEngine::Canvas>(), false);
    for (int32_t i = 0; canvases != nullptr && i < canvases->Length(); ++i)
    {
        auto* canvas = Tarvik::As<ZorvaEngine::Canvas>((*canvases)[i]);
        if (Alive(canvas) && canvas->get_isActiveAndEnabled())
            return canvas;
    }
    return nullptr;
}

// The one place that turns a material index into a child. Index 0, an index past the table and a
// dead child all give an empty entry, which tests false; the loops above use that to skip or stop.
RGX_TextBase::SubObjectEntry RGX_CanvasText::SubObjectAt(int32_t index)
{
    if (index <= 0 || m_subTextObjects == nullptr || index >= m_subTextObjects->Length())
        return {};
    RGX_CanvasSubMesh* entry = (*m_subTextObjects)[index];
    return Alive(entry) ? SubObjectEntry{nullptr, entry} : SubObjectEntry{};
}

// Tells whether there is a canvas to draw on, looking it up again if the cached one has gone.
bool RGX_CanvasText::FindOutput()
{
    if (!Alive(m_canvas))
        m_canvas = get_canvas();
    return Alive(m_canvas);
}

void RGX_CanvasText::PresentMesh(ZorvaEngine::Mesh* mesh, int32_t materialIndex)
{
    // Stays null when no child has the index, and the mesh is then not shown.
    CanvasRenderer* renderer = nullptr;
    if (materialIndex == 0)
        renderer = get_canvasRenderer();
    else if (SubObjectEntry e = SubObjectAt(materialIndex))
        renderer = e.canvas->get_canvasRenderer();
    if (Alive(renderer))
        renderer->SetMesh(mesh);
}

// Settles which material draws the font. The current one is kept only if its atlas is the font's
// first atlas, since glyph positions refer to that texture; otherwise the font asset's default
// replaces it. The font asset must be set before this is called.
void RGX_CanvasText::ChooseFontMaterial()
{
    if (!Alive(m_sharedMaterial) && Alive(m_baseMaterial))
    {
        m_sharedMaterial = m_baseMaterial;
        // Emptied because the material now lives in m_sharedMaterial, so it is adopted once only.
        m_baseMaterial = nullptr;
    }
    ZorvaEngine::Texture* own = AtlasOf(m_sharedMaterial);
    ZorvaEngine::Texture* atlas = m_fontAsset->get_firstAtlasTexture();
    if (Alive(own) && Alive(atlas) && own->GetInstanceID() == atlas->GetInstanceID())
        return;
    if (!Alive(m_fontAsset->m_defaultMaterial))
    {
        Tarvik::String* parts[] = {Tarvik::String::New("The font asset "), NameTextOf(m_fontAsset),
                                   Tarvik::String::New(" has no material: the canvas text on "),
                                   NameTextOf(get_gameObject()), Tarvik::String::New(" keeps the material it has.")};
        Tarvik::String* message = parts[0];
        for (int32_t i = 1; i < 5; ++i)
            message = Tarvik::String::Concat(message, parts[i]);
        ZorvaEngine::Debug::LogWarning(message, this);
        return;
    }
    m_sharedMaterial = m_fontAsset->m_defaultMaterial;
}

void RGX_CanvasText::FinishFontAsset()
{
    LoadSpecialCharacters(m_fontAsset);
    // Padding depends on the material, so it is measured after one has been chosen.
    m_padding = MaterialPadding();
    SetMaterialDirty();
}

// Gives the scale at which glyphs appear, and stores the canvas's camera, mode and scale factor in
// fields on the way. The sign is dropped, so a mirrored text counts like an upright one. Without a
// canvas the plain scale is used.
float RGX_CanvasText::GlyphScaleFactor(float lossyScaleY)
{
    const float lossy = lossyScaleY < 0 ? -lossyScaleY : lossyScaleY;
    if (!Alive(m_canvas))
        return lossy;
    m_canvasHasCamera = Alive(m_canvas->get_worldCamera());
    m_canvasRenderMode = int32_t(m_canvas->get_renderMode());
    m_canvasScaleFactor = m_canvas->get_scaleFactor();
    switch (m_canvasRenderMode)
    {
    case 0:
        // The canvas's own factor is divided out: a scale of 3 under a factor of 1.5 gives 2. A
        // factor of 0 would divide by zero, so the scale is then returned as it is.
        return m_canvasScaleFactor != 0 ? lossy / m_canvasScaleFactor : lossy;
    case 1:
        return m_canvasHasCamera ? lossy : 1.0f;
    case 2:
        return lossy;
    default:
        return 1.0f;
    }
}

void RGX_CanvasText::BeforeMeshUpload()
{
    if (!Alive(m_canvas))
        return;
    const int32_t channels = int32_t(m_canvas->get_additionalShaderChannels());
    // The needed bits are added to those already set, because other graphics on the canvas may
    // rely on them: 2 becomes 27.
    if (channels != kTextShaderChannels)
        m_canvas->set_additionalShaderChannels(
            ZorvaEngine::AdditionalCanvasShaderChannels(channels | kTextShaderChannels));
}

void RGX_CanvasText::AfterMainMeshUpload()
{
    if (CanvasRenderer* renderer = get_canvasRenderer(); Alive(renderer))
        renderer->SetMesh(m_mesh);
}

void RGX_CanvasText::AfterSubMeshUpload(int32_t materialIndex)
{
    SubObjectEntry e = SubObjectAt(materialIndex);
    if (!e)
        return;
    CanvasRenderer* renderer = e.canvas->get_canvasRenderer();
    if (!Alive(renderer))
        return;
    // get_mesh makes sure the child has a mesh before the renderer receives it.
    renderer->SetMesh(e.canvas->get_mesh());
    CanvasRenderer* main = get_canvasRenderer();
    // Carries the main renderer's colour over, so that a tint or fade applied to the text shows on
    // its children too.
    if (Alive(main))
        renderer->SetColor(main->GetColor());
}
} // namespace Zorva::Text

TARVIK_REGISTER(Zorva::Text::RGX_CanvasText, Zorva::Text::kTextImage, "Zorva.Text", "RGX_CanvasText")
{
    using T = Zorva::Text::RGX_CanvasText;
    using ZorvaEngine::SerializeField;
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    // Registered without SerializeField, unlike the base material, so the table is not saved;
    // Awake fills it again from the children it finds.
    r.Field("m_subTextObjects", &T::m_subTextObjects).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_baseMaterial", &T::m_baseMaterial).Attribute<SerializeField>();
    r.Field("m_maskOffset", &T::m_maskOffset).Attribute<SerializeField>();
    r.Field("m_stencilID", &T::m_stencilID).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_maskOffset", &T::get_maskOffset);
    r.Method("set_maskOffset", &T::set_maskOffset);
    r.Method("CalculateLayoutInputHorizontal", &T::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &T::CalculateLayoutInputVertical);
    r.Method("get_minWidth", &T::get_minWidth);
    r.Method("get_preferredWidth", &T::get_preferredWidth);
    r.Method("get_flexibleWidth", &T::get_flexibleWidth);
    r.Method("get_minHeight", &T::get_minHeight);
    r.Method("get_preferredHeight", &T::get_preferredHeight);
    r.Method("get_flexibleHeight", &T::get_flexibleHeight);
    r.Method("get_layoutPriority", &T::get_layoutPriority);
    r.Method("UpdateFontAsset", &T::UpdateFontAsset);
}
