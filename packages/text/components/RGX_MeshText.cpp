/*
 * Puts text into the scene through a mesh renderer and mesh filter, with child sub-mesh objects
 * for the further materials. Changes mark the text dirty and register it with the rebuild manager;
 * the rebuild then runs the inherited layout and vertex passes and brings the renderer's material
 * up to date. Awake must finish, font asset included, before enabling or disabling has any effect,
 * because both check m_isAwake. Mask, colour, outline and depth operations write straight into
 * materials and keep m_sharedMaterial, m_fontMaterial and the renderer's material in step. The two
 * layout input methods reuse the mesh generation with drawing switched off, so they change shared
 * layout fields for a while and put them back before returning.
 */
#include "packages/text/components/RGX_MeshText.h"

#include "ScriptAPI/Core/ComponentAttributes.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/text/components/RGX_RebuildManager.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/components/TextContainer.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextElement.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Zorva::Text
{
namespace
{

// Meshes made by a text are neither shown in a hierarchy nor saved with the scene.
constexpr ZorvaEngine::HideFlags kTextMeshHideFlags = static_cast<ZorvaEngine::HideFlags>(61);
constexpr ZorvaEngine::HideFlags kHideInInspector = static_cast<ZorvaEngine::HideFlags>(2);
} // namespace

RGX_MeshText::RGX_MeshText()
{
    m_previousLossyScale = -1.0f;
}

// Bounds-checked read of the sub-mesh table. A missing table, an index out of range, an empty slot
// and a destroyed object all give null, so callers need a single test.
RGX_SubMesh* RGX_MeshText::SubObject(int32_t i) const
{
    if (m_subMeshObjects == nullptr || i < 0 || i >= m_subMeshObjects->Length())
        return nullptr;
    RGX_SubMesh* object = (*m_subMeshObjects)[i];
    return Alive(object) ? object : nullptr;
}

int32_t RGX_MeshText::get_sortingLayerID()
{
    return get_meshRenderer()->get_sortingLayerID();
}

void RGX_MeshText::set_sortingLayerID(int32_t value)
{
    get_meshRenderer()->set_sortingLayerID(value);
}

int32_t RGX_MeshText::get_sortingOrder()
{
    return get_meshRenderer()->get_sortingOrder();
}

void RGX_MeshText::set_sortingOrder(int32_t value)
{
    get_meshRenderer()->set_sortingOrder(value);
}

// Switching it on registers for a layout rebuild, and the BeforeLayout stage of Rebuild then fits
// the rect to the text. Switching it off only stores the flag, so the rect keeps the size it last
// had.
void RGX_MeshText::set_autoSizeTextContainer(bool value)
{
    if (m_autoSizeTextContainer == value)
        return;
    m_autoSizeTextContainer = value;
    if (!value)
        return;
    RGX_RebuildManager::RegisterForLayoutRebuild(this);
    SetLayoutDirty();
}

// The cached renderer is looked up again whenever it is no longer alive. Only Awake adds a missing
// one, so the result can still be null and callers that may run without a renderer test it with
// Alive.
ZorvaEngine::Renderer* RGX_MeshText::get_meshRenderer()
{
    if (!Alive(m_meshRenderer))
        m_meshRenderer = GetComponent<ZorvaEngine::Renderer>();
    return m_meshRenderer;
}

ZorvaEngine::MeshFilter* RGX_MeshText::get_meshFilter()
{
    if (!Alive(m_meshFilter))
        m_meshFilter = GetComponent<ZorvaEngine::MeshFilter>();
    return m_meshFilter;
}

// Makes the mesh on first use, or again after it was destroyed, and hands a new one to the filter
// at once. A mesh that is still alive is returned without touching the filter, which is why
// OnEnable assigns it explicitly after OnDisable has detached it.
ZorvaEngine::Mesh* RGX_MeshText::get_mesh()
{
    if (!Alive(m_mesh))
    {
        m_mesh = Tarvik::New<ZorvaEngine::Mesh>();
        m_mesh->set_hideFlags(kTextMeshHideFlags);
        if (ZorvaEngine::MeshFilter* filter = get_meshFilter(); Alive(filter))
            filter->set_mesh(m_mesh);
    }
    return m_mesh;
}

// Leaves at most one of the three clip keywords enabled on the shared material. The type is not
// the array index: type 1 enables keywords[1], type 2 enables keywords[0], and type 0 disables all
// three. For type 2, enabled is 0, so the loop switches KwClipA on and KwClipB and KwClipC off.
// The write goes into the shared material, so whatever else draws with that material changes too.
void RGX_MeshText::ApplyMaskKeywords(int32_t type)
{
    if (!Alive(m_sharedMaterial))
        return;
    Tarvik::String* keywords[3] = {RGX_ShaderProps::KwClipA, RGX_ShaderProps::KwClipB, RGX_ShaderProps::KwClipC};
    int32_t enabled = -1;
    switch (type)
    {
    case 0:
        break;
    case 1:
        enabled = 1;
        break;
    case 2:
        enabled = 0;
        break;
    default:
        // Not one of the two mask kinds: the keywords stay as they are.
        return;
    }
    for (int32_t k = 0; k < 3; ++k)
        if (k == enabled)
            m_sharedMaterial->EnableKeyword(keywords[k]);
        else
            m_sharedMaterial->DisableKeyword(keywords[k]);
}

// The value is stored even when it is not a known mask kind; in that case the keywords on the
// material stay as they were.
void RGX_MeshText::set_maskType(int32_t value)
{
    m_maskType = value;
    RGX_ShaderProps::InitPropertyIds();
    ApplyMaskKeywords(value);
}

// Writes the keywords and the clip rectangle to the material only: neither m_maskType nor
// m_maskingEnabled follows. An unknown type still gets its rectangle written, because only the
// keyword step returns early.
void RGX_MeshText::SetMask(int32_t type, Vector4 maskRect)
{
    RGX_ShaderProps::InitPropertyIds();
    ApplyMaskKeywords(type);
    if (Alive(m_sharedMaterial))
        m_sharedMaterial->SetVector(RGX_ShaderProps::PropClipRect, maskRect);
}

void RGX_MeshText::SetMask(int32_t type, Vector4 maskRect, float softnessX, float softnessY)
{
    SetMask(type, maskRect);
    if (!Alive(m_sharedMaterial))
        return;
    m_sharedMaterial->SetFloat(RGX_ShaderProps::PropClipSoftnessX, softnessX);
    m_sharedMaterial->SetFloat(RGX_ShaderProps::PropClipSoftnessY, softnessY);
}

// Does nothing when the shared material has no clip rectangle property, and m_maskingEnabled then
// keeps its value. The flag must be set before RefreshMask, which makes a material instance only
// while masking is on.
void RGX_MeshText::EnableMask()
{
    RGX_ShaderProps::InitPropertyIds();
    if (!Alive(m_sharedMaterial) || !m_sharedMaterial->HasProperty(RGX_ShaderProps::PropClipRect))
        return;
    ApplyMaskKeywords(2);
    m_maskingEnabled = true;
    RefreshMask();
}

// Clears the keywords and the flag. A masking instance made earlier stays in m_fontMaterial, since
// RefreshMask does nothing once masking is off.
void RGX_MeshText::DisableMask()
{
    RGX_ShaderProps::InitPropertyIds();
    if (!Alive(m_sharedMaterial) || !m_sharedMaterial->HasProperty(RGX_ShaderProps::PropClipRect))
        return;
    ApplyMaskKeywords(0);
    m_maskingEnabled = false;
    RefreshMask();
}

// Makes the masking instance at most once: as long as m_fontMaterial is alive, further calls
// change nothing.
void RGX_MeshText::RefreshMask()
{
    if (m_maskingEnabled && !Alive(m_fontMaterial))
        CreateMaskingInstance();
}

void RGX_MeshText::CreateMaskingInstance()
{
    if (!Alive(m_sharedMaterial))
        return;
    // The shared material and the renderer keep theirs; the instance is there for the mesh generation to use.
    m_fontMaterial = CreateMaterialInstance(m_sharedMaterial);
}

// Detaching empties the filters but keeps the meshes, so attaching again needs no new geometry for
// them. The main filter gets m_mesh as it stands, without creating one as get_mesh would.
void RGX_MeshText::SetSubMeshFiltersAttached(bool attached)
{
    if (ZorvaEngine::MeshFilter* filter = get_meshFilter(); Alive(filter))
        filter->set_sharedMesh(attached ? m_mesh : nullptr);
    for (int32_t i = 1; m_subMeshObjects != nullptr && i < m_subMeshObjects->Length(); ++i)
    {
        RGX_SubMesh* object = (*m_subMeshObjects)[i];
        // Slots are filled from 1 upwards without gaps, so the first dead slot ends the walk; an
        // object placed after a gap would be missed.
        if (!Alive(object))
            break;
        if (ZorvaEngine::MeshFilter* filter = object->get_meshFilter(); Alive(filter))
            filter->set_sharedMesh(attached ? object->get_mesh() : nullptr);
    }
}

// The slots are not cleared here. The entries stay in the table as destroyed objects, which
// SubObject reports as null and the walks over the table treat as its end.
void RGX_MeshText::DestroySubObjects()
{
    for (int32_t i = 1; m_subMeshObjects != nullptr && i < m_subMeshObjects->Length(); ++i)
    {
        RGX_SubMesh* object = (*m_subMeshObjects)[i];
        if (!Alive(object))
            break;
        ZorvaEngine::Debug::Log(
            Tarvik::String::New("Destroying the sub-mesh object " + std::to_string(i) + " of a 3D text."), this);
        // The child object goes with its renderer and filter, not the component alone.
        ZorvaEngine::Object::DestroyImmediate(object->get_gameObject());
    }
}

// m_verticesAlreadyDirty keeps several changes from registering the text more than once. An
// inactive text registers nothing and its flag stays clear; OnEnable marks it dirty when it comes
// back.
void RGX_MeshText::SetVerticesDirty()
{
    if (m_verticesAlreadyDirty || IsDestroyed() || !IsActive())
        return;
    m_verticesAlreadyDirty = true;
    RGX_RebuildManager::RegisterForGraphicRebuild(this);
}

void RGX_MeshText::SetLayoutDirty()
{
    // Set before the early return, so that the preferred sizes are marked stale even while the
    // text is inactive or the layout is already dirty.
    m_isPreferredWidthDirty = true;
    m_isPreferredHeightDirty = true;
    if (m_layoutAlreadyDirty || IsDestroyed() || !IsActive())
        return;
    m_layoutAlreadyDirty = true;
    m_isLayoutDirty = true;
}

void RGX_MeshText::SetAllDirty()
{
    m_isInputParsingRequired = true;
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

// Called in stages. BeforeLayout only matters for a text that sizes its own container;
// BeforeRender does the text itself. A text destroyed after it was registered is skipped.
void RGX_MeshText::Rebuild(ZorvaEngine::UI::CanvasUpdate update)
{
    if (IsDestroyed())
        return;
    if (update == ZorvaEngine::UI::CanvasUpdate::BeforeRender)
    {
        // The text is rebuilt before the material is assigned, so a shared material chosen or
        // replaced during the rebuild is the one that reaches the renderer.
        RebuildBeforeRender();
        if (m_isMaterialDirty)
        {
            UpdateMaterial();
            m_isMaterialDirty = false;
        }
    }
    else if (update == ZorvaEngine::UI::CanvasUpdate::BeforeLayout && m_autoSizeTextContainer)
    {
        // Measured without bounds in either direction, so the container takes the size the text
        // wants and not one derived from its present rect.
        const float unbounded = std::numeric_limits<float>::infinity();
        get_rectTransform()->set_sizeDelta(GetPreferredValues(unbounded, unbounded));
    }
}

void RGX_MeshText::UpdateMaterial()
{
    if (!Alive(m_sharedMaterial))
        return;
    ZorvaEngine::Renderer* renderer = get_meshRenderer();
    if (!Alive(renderer))
        return;
    // Compared by instance ID, so the renderer is written to only when it really shows another
    // material.
    ZorvaEngine::Material* current = renderer->get_sharedMaterial();
    if (current == nullptr || current->GetInstanceID() != m_sharedMaterial->GetInstanceID())
        renderer->set_sharedMaterial(m_sharedMaterial);
}

// Finds or adds the components, makes the mesh, loads defaults and font, then gathers saved
// sub-mesh objects. m_isAwake is set on the last line, so leaving early for want of a font asset
// keeps OnEnable and OnDisable inert.
void RGX_MeshText::Awake()
{
    using namespace ZorvaEngine;
    ZorvaEngine::GameObject* go = get_gameObject();
    m_meshRenderer = GetComponent<Renderer>();
    if (!Alive(m_meshRenderer))
        m_meshRenderer = go->AddComponent<MeshRenderer>();
    // The graphic's canvas renderer stays on the object unused: the 3D text never draws through it.
    CanvasRenderer* canvasRenderer = get_canvasRenderer();
    if (!Alive(canvasRenderer))
        canvasRenderer = go->AddComponent<CanvasRenderer>();
    canvasRenderer->set_hideFlags(kHideInInspector);
    get_rectTransform();
    m_meshFilter = GetComponent<MeshFilter>();
    if (!Alive(m_meshFilter))
        m_meshFilter = go->AddComponent<MeshFilter>();
    if (!Alive(m_mesh))
    {
        get_mesh();
        m_textInfo = Tarvik::New<RGX_TextInfo>(this);
    }
    m_meshFilter->set_hideFlags(kHideInInspector);

    ApplySettingsDefaults();
    ResolveFontAsset();
    RGX_StyleSheet::get_instance();
    if (m_parseBuffer == nullptr)
        m_parseBuffer = Tarvik::Array<RGX_UnicodeChar>::New(m_unicodeBufferInitialSize);

    if (!Alive(m_fontAsset))
    {
        const std::string line = "The 3D text on " + get_transform()->get_name()->ToUtf8() +
                                 " has no font asset, nor does the package give a default: it shows nothing.";
        Debug::LogWarning(Tarvik::String::New(line), this);
        return;
    }

    // Sub-mesh objects saved under the object come back into their slots; the table grows by the block rule
    // when there are more, so that the set-up reuses them instead of making duplicates.
    Tarvik::Array<Component*>* found = GetComponentsInChildren(Tarvik::TypeOf<RGX_SubMesh>(), false);
    const int32_t count = found != nullptr ? found->Length() : 0;
    // The extra one is for slot 0, which sub-mesh objects never use. A table of 8 slots holds 7
    // found objects; with 8 found, 9 slots are needed and the table is replaced by a longer one
    // with the old entries copied over.
    if (count + 1 > m_subMeshObjects->Length())
    {
        auto* grown = Tarvik::Array<RGX_SubMesh*>::New(BlockLength(count + 1));
        for (int32_t i = 0; i < m_subMeshObjects->Length(); ++i)
            (*grown)[i] = (*m_subMeshObjects)[i];
        m_subMeshObjects = grown;
    }
    for (int32_t i = 0; i < count; ++i)
        (*m_subMeshObjects)[i + 1] = static_cast<RGX_SubMesh*>((*found)[i]);

    // Everything counts as changed, so the first rebuild parses the text and the first layout pass
    // measures it instead of relying on values that were never computed.
    m_isInputParsingRequired = true;
    m_havePropertiesChanged = true;
    m_isCalculateSizeRequired = true;
    m_isAwake = true;
}

// Undoes OnDisable: registers again, reattaches the mesh, which is made anew if it was lost, and
// shows the sub-mesh objects.
void RGX_MeshText::OnEnable()
{
    if (!m_isAwake)
        return;
    RGX_RebuildManager::RegisterForInternalUpdate(this);
    get_meshFilter()->set_sharedMesh(get_mesh());
    SetSubObjectsActive(true);
    UpdateMarginSize();
    m_isInputParsingRequired = true;
    m_havePropertiesChanged = true;
    // Must be cleared before the call below. OnDisable unregisters the text but leaves this flag
    // alone, so a flag still set from before would make SetVerticesDirty return without
    // registering, and the text would not be rebuilt.
    m_verticesAlreadyDirty = false;
    SetVerticesDirty();
}

// The mesh is taken off the filter, not destroyed, so the text vanishes while its geometry waits
// for OnEnable.
void RGX_MeshText::OnDisable()
{
    if (!m_isAwake)
        return;
    RGX_RebuildManager::UnregisterFromAll(this);
    if (ZorvaEngine::MeshFilter* filter = get_meshFilter(); Alive(filter))
        filter->set_sharedMesh(nullptr);
    SetSubObjectsActive(false);
}

// Not guarded by m_isAwake, unlike OnDisable: Awake makes the mesh before it looks for a font
// asset, so even a text that never became awake has a mesh to destroy.
void RGX_MeshText::OnDestroy()
{
    if (Alive(m_mesh))
        ZorvaEngine::Object::DestroyImmediate(m_mesh);
    RGX_RebuildManager::UnregisterFromAll(this);
}

// The margins come first because they follow from the rect, and the rebuild requested afterwards
// lays the text out within them.
void RGX_MeshText::OnRectTransformDimensionsChange()
{
    UpdateMarginSize();
    SetVerticesDirty();
    SetLayoutDirty();
}

void RGX_MeshText::OnTransformParentChanged()
{
    SetVerticesDirty();
    SetLayoutDirty();
}

// Animation writes fields directly, past the setters, so the text is told here that something
// changed. The mask is only noted as pending; BeforeRebuild refreshes it.
void RGX_MeshText::OnDidApplyAnimationProperties()
{
    m_havePropertiesChanged = true;
    m_maskUpdatePending = true;
    SetVerticesDirty();
}

// Measures the text as if it had unlimited room. It must run before the vertical pass, which reads
// m_savedAutoSizing, and it leaves m_isCalculateSizeRequired set so that the vertical pass does
// not skip its own measurement.
void RGX_MeshText::ComputeHorizontalLayoutInput()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // Saved before the early return below, so the vertical pass finds a current value even when
    // nothing is measured here.
    m_savedAutoSizing = m_enableAutoSizing;
    if (!m_isCalculateSizeRequired && !get_rectTransform()->get_hasChanged())
        return;
    m_flexibleWidth = 0;
    m_minWidth = 0;
    // Auto sizing starts from the largest allowed size, as no bound forces the text smaller in
    // this measurement.
    if (m_enableAutoSizing)
        m_fontSize = m_autoSizeMaximum;
    m_innerWidth = kLargePositiveFloat;
    m_marginHeight = kLargePositiveFloat;
    if (m_isInputParsingRequired || m_wasTruncated)
        ParseInputText();
    // Measured, not drawn: the mesh keeps what the last render wrote.
    m_renderMode = 0;
    GenerateMesh();
    m_renderMode = kRenderAll;
    // Replaces the unlimited width and height set above with the real ones from the rect;
    // otherwise the next drawn layout would use the measuring bounds.
    UpdateMarginSize();
    m_isLayoutDirty = true;
}

// Measures again with only the height unlimited, so lines break at the width the margins now give.
// It is the second half of the pair and therefore the one that clears m_isCalculateSizeRequired.
void RGX_MeshText::ComputeVerticalLayoutInput()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    if (!m_isCalculateSizeRequired && !get_rectTransform()->get_hasChanged())
        return;
    m_minHeight = 0;
    m_flexibleHeight = 0;
    // Auto sizing is off during this measurement, so the height belongs to the font size already
    // found and the size search does not run again. The saved value is put back right after the
    // mesh generation.
    if (m_enableAutoSizing)
    {
        m_savedAutoSizing = true;
        m_enableAutoSizing = false;
    }
    m_marginHeight = kLargePositiveFloat;
    m_renderMode = 0;
    GenerateMesh();
    m_enableAutoSizing = m_savedAutoSizing;
    m_renderMode = kRenderAll;
    UpdateMarginSize();
    m_isLayoutDirty = true;
    m_isCalculateSizeRequired = false;
}

RGX_TextBase::SubObjectEntry RGX_MeshText::SubObjectAt(int32_t index)
{
    SubObjectEntry entry;
    entry.mesh = SubObject(index);
    return entry;
}

void RGX_MeshText::SwitchShadowsOff()
{
    ZorvaEngine::Renderer* renderer = get_meshRenderer();
    if (!Alive(renderer))
        return;
    renderer->set_receiveShadows(false);
    renderer->set_shadowCastingMode(ZorvaEngine::Rendering::ShadowCastingMode::Off);
}

// Puts the font asset's default material on both the renderer and m_sharedMaterial. m_fontAsset
// must be set, since it is used without a test.
void RGX_MeshText::TakeDefaultFontMaterial()
{
    Material* material = m_fontAsset->m_defaultMaterial;
    if (ZorvaEngine::Renderer* renderer = get_meshRenderer(); Alive(renderer))
        renderer->set_sharedMaterial(material);
    m_sharedMaterial = material;
    // The font asset's material is the canvas texts' too: a depth test written here would hold over overlay
    // canvases as well. In a camera the canvas pass's global already tests less-equal.
    if (Alive(material))
        material->SetFloat(RGX_ShaderProps::PropNameCulling, 0.0f);
    SwitchShadowsOff();
}

// Keeps the material already on the renderer when its atlas texture is the first atlas of the
// current font, so a material variant chosen for this font survives. After a change of font the
// atlases differ, and the new font's default material replaces it. A missing texture on either
// side also leads to the default. m_fontAsset must be set.
void RGX_MeshText::ChooseFontMaterial()
{
    ZorvaEngine::Renderer* renderer = get_meshRenderer();
    Material* current = Alive(renderer) ? renderer->get_sharedMaterial() : nullptr;
    ZorvaEngine::Texture* texture = Alive(current) ? current->GetTexture(RGX_ShaderProps::PropAtlas) : nullptr;
    ZorvaEngine::Texture* atlas = m_fontAsset->get_firstAtlasTexture();
    if (Alive(texture) && Alive(atlas) && texture->GetInstanceID() == atlas->GetInstanceID())
        m_sharedMaterial = current;
    else
    {
        m_sharedMaterial = m_fontAsset->m_defaultMaterial;
        if (Alive(renderer))
            renderer->set_sharedMaterial(m_sharedMaterial);
    }
    if (!Alive(m_sharedMaterial))
        return;
    // Shadows are switched off only for a material with a single pass; with more passes the
    // renderer's shadow settings are left alone.
    if (m_sharedMaterial->get_passCount() == 1)
        SwitchShadowsOff();
}

// Makes the renderer's own material both m_fontMaterial and m_sharedMaterial, so later writes
// through either field reach what the renderer draws with. Without a live material both fields
// stay unchanged and the result is not alive.
ZorvaEngine::Material* RGX_MeshText::AdoptRendererMaterial()
{
    ZorvaEngine::Renderer* renderer = get_meshRenderer();
    Material* own = Alive(renderer) ? renderer->get_material() : nullptr;
    if (Alive(own))
    {
        m_fontMaterial = own;
        m_sharedMaterial = own;
    }
    return own;
}

// The colour goes to the renderer's own material. An m_fontMaterial that already exists becomes
// the shared one; otherwise the renderer's material is adopted for both fields.
void RGX_MeshText::ApplyFaceColor(Color32 color)
{
    ZorvaEngine::Renderer* renderer = get_meshRenderer();
    Material* own = Alive(renderer) ? renderer->get_material() : nullptr;
    if (!Alive(own))
        return;
    own->SetColor(RGX_ShaderProps::PropFaceColor, ZorvaEngine::Color32::ImplicitToColor(color));
    if (Alive(m_fontMaterial))
        m_sharedMaterial = m_fontMaterial;
    else
        AdoptRendererMaterial();
}

void RGX_MeshText::ApplyOutlineColor(Color32 color)
{
    ZorvaEngine::Renderer* renderer = get_meshRenderer();
    Material* own = Alive(renderer) ? renderer->get_material() : nullptr;
    if (!Alive(own))
        return;
    own->SetColor(RGX_ShaderProps::PropOutlineColor, ZorvaEngine::Color32::ImplicitToColor(color));
    if (Alive(m_fontMaterial))
        m_sharedMaterial = m_fontMaterial;
    else
        AdoptRendererMaterial();
}

// Adopts the material first, so the width is written to the same material that m_sharedMaterial
// names when the padding is worked out again. Widths are held to 0 to 1: 1.5 is written as 1 and
// -0.2 as 0.
void RGX_MeshText::ApplyOutlineWidth(float width)
{
    Material* own = AdoptRendererMaterial();
    if (!Alive(own))
        return;
    own->SetFloat(RGX_ShaderProps::PropOutlineWidth, std::clamp(width, 0.0f, 1.0f));
    m_padding = MaterialPadding();
}

void RGX_MeshText::ApplyDepthTest()
{
    // The depth test goes to the material that is shared at the time of the call, the queue below
    // to the renderer's own. Only afterwards does the own material become the shared one.
    if (Alive(m_sharedMaterial))
        m_sharedMaterial->SetFloat(RGX_ShaderProps::PropNameDepthTest, m_isOverlay ? 0.0f : 4.0f);
    ZorvaEngine::Renderer* renderer = get_meshRenderer();
    Material* own = Alive(renderer) ? renderer->get_material() : nullptr;
    if (!Alive(own))
        return;
    // An overlay draws after everything else; otherwise the shader's own queue.
    own->set_renderQueue(m_isOverlay ? 4000 : -1);
    m_sharedMaterial = own;
}

ZorvaEngine::Material* RGX_MeshText::CullingMaterial()
{
    ZorvaEngine::Renderer* renderer = get_meshRenderer();
    return Alive(renderer) ? renderer->get_material() : nullptr;
}

int32_t RGX_MeshText::RescaledBufferCount()
{
    return m_textInfo != nullptr && m_textInfo->meshInfo != nullptr ? m_textInfo->meshInfo->Length() : 0;
}

// Runs the mask refresh that an animation asked for, once, and clears the request.
void RGX_MeshText::BeforeRebuild()
{
    if (!m_maskUpdatePending)
        return;
    RefreshMask();
    m_maskUpdatePending = false;
}

int32_t RGX_MeshText::PrepareCharacters(Tarvik::Array<RGX_UnicodeChar>* parseBuffer)
{
    return PrepareCharactersForMesh(parseBuffer, m_subMeshObjects);
}

// The vertex pass runs only when the layout reports that there is something to write. The layout
// input methods come through here as well, with m_renderMode at 0.
void RGX_MeshText::GenerateMesh()
{
    if (LayOutText())
        RunVertexPass();
}

// Maps the reason why a layout stopped to the form of clearing it needs. A first line that was cut
// is the one case that passes false; an unlisted cause clears nothing.
void RGX_MeshText::ClearLayoutGeometry(LayoutClear cause)
{
    switch (cause)
    {
    case LayoutClear::EmptyText:
    case LayoutClear::NothingLaidOut:
    case LayoutClear::LinkedFirstLine:
        ClearGeometry(true);
        break;
    case LayoutClear::FirstLineCut:
        ClearGeometry(false);
        break;
    case LayoutClear::PageStart:
        // The base's own form: the 3D text does not override it.
        RGX_TextBase::ClearGeometry();
        break;
    }
}

} // namespace Zorva::Text

namespace
{
// Builds the attribute through a function whose address is registered below, naming the two
// components a 3D text cannot draw without.
Tarvik::Object* RequiresRendererAndFilter()
{
    return Tarvik::New<ZorvaEngine::RequireComponent>(Tarvik::TypeOf<ZorvaEngine::MeshRenderer>(),
                                                      Tarvik::TypeOf<ZorvaEngine::MeshFilter>());
}
} // namespace

// Makes the class known to the runtime's reflection under these names, so a renamed field or
// method must keep its string here or lookups by name stop finding it. m_meshRenderer and
// m_maskType carry SerializeField; the other fields are only flagged private.
TARVIK_REGISTER(Zorva::Text::RGX_MeshText, Zorva::Text::kTextImage, "Zorva.Text", "RGX_MeshText")
{
    using T = Zorva::Text::RGX_MeshText;
    using ZorvaEngine::SerializeField;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Attribute<ZorvaEngine::RequireComponent>(&RequiresRendererAndFilter);
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    r.Field("m_savedAutoSizing", &T::m_savedAutoSizing).Flags(kPrivate);
    r.Field("m_meshRenderer", &T::m_meshRenderer).Attribute<SerializeField>();
    r.Field("m_unicodeBufferInitialSize", &T::m_unicodeBufferInitialSize).Flags(kPrivate);
    r.Field("m_meshFilter", &T::m_meshFilter).Flags(kPrivate);
    r.Field("m_subMeshObjects", &T::m_subMeshObjects).Flags(kPrivate);
    r.Field("m_maskUpdatePending", &T::m_maskUpdatePending).Flags(kPrivate);
    r.Field("m_maskType", &T::m_maskType).Attribute<SerializeField>();
    r.Method("get_sortingLayerID", &T::get_sortingLayerID);
    r.Method("set_sortingLayerID", &T::set_sortingLayerID);
    r.Method("get_sortingOrder", &T::get_sortingOrder);
    r.Method("set_sortingOrder", &T::set_sortingOrder);
    r.Method("get_textContainer", &T::get_textContainer);
    r.Method("get_meshRenderer", &T::get_meshRenderer);
    r.Method("get_meshFilter", &T::get_meshFilter);
    r.Method("get_maskType", &T::get_maskType);
    r.Method("set_maskType", &T::set_maskType);
    // The cast picks the overload: the bare address of SetMask would be ambiguous, and both
    // versions are registered under one name, told apart by their parameters.
    r.Method("SetMask", static_cast<void (T::*)(int32_t, ZorvaEngine::Vector4)>(&T::SetMask));
    r.Method("SetMask", static_cast<void (T::*)(int32_t, ZorvaEngine::Vector4, float, float)>(&T::SetMask));
    r.Method("Awake", &T::Awake);
    r.Method("OnEnable", &T::OnEnable);
    r.Method("OnDisable", &T::OnDisable);
    r.Method("OnDestroy", &T::OnDestroy);
    r.Method("OnRectTransformDimensionsChange", &T::OnRectTransformDimensionsChange);
    r.Method("OnTransformParentChanged", &T::OnTransformParentChanged);
    r.Method("OnDidApplyAnimationProperties", &T::OnDidApplyAnimationProperties);
    r.Method("ComputeHorizontalLayoutInput", &T::ComputeHorizontalLayoutInput);
    r.Method("ComputeVerticalLayoutInput", &T::ComputeVerticalLayoutInput);
    r.Method("CalculateLayoutInputHorizontal", &T::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &T::CalculateLayoutInputVertical);
    r.Method("get_minWidth", &T::get_minWidth);
    r.Method("get_preferredWidth", &T::get_preferredWidth);
    r.Method("get_flexibleWidth", &T::get_flexibleWidth);
    r.Method("get_minHeight", &T::get_minHeight);
    r.Method("get_preferredHeight", &T::get_preferredHeight);
    r.Method("get_flexibleHeight", &T::get_flexibleHeight);
    r.Method("get_layoutPriority", &T::get_layoutPriority);
    r.Method("SetSubMeshFiltersAttached", &T::SetSubMeshFiltersAttached);
    r.Method("DestroySubObjects", &T::DestroySubObjects);
    r.Method("UpdateFontAsset", &T::UpdateFontAsset);
}
