/*
 * Keeps the material side of a child object that draws one extra material of a canvas text. A
 * child is built by AddSubTextObject, and from then on material changes run through
 * SetMaterialDirty to UpdateMaterial, which hands the modified material and the atlas to the
 * canvas renderer. Masking shares m_StencilDirty, m_StencilDepth and m_MaskMaterial: the flag asks
 * for a new depth, and the copy held must be given back on disable or destroy. Vertex requests go
 * to the owning text.
 */
#include "packages/text/components/RGX_CanvasSubMesh.h"

#include "ScriptAPI/Core/ComponentAttributes.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/RGX_RebuildManager.h"
#include "packages/text/components/RGX_SubMeshShared.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
using ZorvaEngine::Alive;

// Builds the child in dependency order: rect transform, parent and layout first, then the
// component, its references and its padding. The reference must hold a material, since its name is
// read for the object's name.
RGX_CanvasSubMesh* RGX_CanvasSubMesh::AddSubTextObject(RGX_TextBase* owner, MaterialReference materialReference)
{
    using namespace ZorvaEngine;
    Tarvik::String* name =
        Tarvik::String::Concat(Tarvik::String::New("Text Canvas Sub Mesh "), materialReference.material->get_name());
    auto* go = Tarvik::New<GameObject>(name);
    auto* rect = go->AddComponent<RectTransform>();
    // Placed once the rect transform has replaced the plain one.
    rect->SetParent(owner->get_transform(), false);
    go->set_layer(owner->get_gameObject()->get_layer());
    // Anchors at the parent's opposite corners with a zero size delta make the child's rect equal
    // to the owner's at any size, so a resize of the owner needs no work here.
    rect->set_anchorMin(Vector2(0, 0));
    rect->set_anchorMax(Vector2(1, 1));
    rect->set_sizeDelta(Vector2(0, 0));
    rect->set_pivot(owner->get_rectTransform()->get_pivot());

    auto* subMesh = go->AddComponent<RGX_CanvasSubMesh>();
    // The renderer is there because the registration below declares it as a required component, so
    // adding the sub-mesh adds it too.
    subMesh->m_CanvasRenderer = go->GetComponent<CanvasRenderer>();
    SubMeshShared::TakeReference(*subMesh, owner, materialReference);
    subMesh->m_materialReferenceIndex = materialReference.index;
    subMesh->m_Material = materialReference.material;
    // Measured from m_sharedMaterial, so this has to follow the taking of the reference.
    subMesh->m_padding = subMesh->GetPaddingForMaterial();
    subMesh->SetMaterialDirty();
    return subMesh;
}

ZorvaEngine::Material* RGX_CanvasSubMesh::CreateMaterialInstance(Material* source)
{
    return RGX_TextBase::CreateMaterialInstance(source);
}

void RGX_CanvasSubMesh::SetSharedMaterial(Material* material)
{
    m_sharedMaterial = material;
    m_Material = material;
    m_padding = GetPaddingForMaterial();
    SetMaterialDirty();
}

// Setting the material that is already shared does nothing; sameness is judged by instance id.
// While no shared material is set, the value goes to StoreMaterial unchecked, even when it is
// null.
void RGX_CanvasSubMesh::set_material(Material* value)
{
    if (m_sharedMaterial != nullptr)
    {
        if (value == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>();
        if (m_sharedMaterial->GetInstanceID() == value->GetInstanceID())
            return;
    }
    SubMeshShared::StoreMaterial(*this, value);
}

void RGX_CanvasSubMesh::set_fallbackMaterial(Material* value)
{
    // A false result means there is nothing new to apply, so the renderer is left as it is.
    if (!SubMeshShared::HoldFallback(*this, value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

ZorvaEngine::Material* RGX_CanvasSubMesh::GetMaterial(Material* source)
{
    return SubMeshShared::Instance(*this, source);
}

ZorvaEngine::Mesh* RGX_CanvasSubMesh::get_mesh()
{
    SubMeshShared::MakeMesh(*this);
    return m_mesh;
}

ZorvaEngine::Texture* RGX_CanvasSubMesh::get_mainTexture()
{
    if (m_sharedMaterial == nullptr)
        return nullptr;
    RGX_ShaderProps::InitPropertyIds();
    return m_sharedMaterial->GetTexture(RGX_ShaderProps::PropAtlas);
}

ZorvaEngine::Material* RGX_CanvasSubMesh::get_materialForRendering()
{
    return RGX_MaterialRegistry::ApplyMaterialModifiers(this, m_sharedMaterial);
}

// Gives the material to draw with under the current masks. The stencil depth is recomputed only
// when flagged, and a depth below 1 means no mask applies, so the base material is returned
// unchanged.
ZorvaEngine::Material* RGX_CanvasSubMesh::GetModifiedMaterial(Material* baseMaterial)
{
    if (m_StencilDirty)
    {
        m_StencilDepth = RGX_MaterialRegistry::ComputeStencilId(get_gameObject());
        m_StencilDirty = false;
    }
    if (m_StencilDepth < 1)
        return baseMaterial;
    // The new copy is taken before the old one is given back, so when both are the same copy it
    // stays held throughout the swap.
    Material* stencil = RGX_MaterialRegistry::AcquireStencilCopy(baseMaterial, m_StencilDepth);
    if (m_MaskMaterial != nullptr)
        RGX_MaterialRegistry::ReleaseStencilCopy(m_MaskMaterial);
    m_MaskMaterial = stencil;
    return stencil;
}

float RGX_CanvasSubMesh::GetPaddingForMaterial(Material* material)
{
    return SubMeshShared::Padding(*this, material);
}

void RGX_CanvasSubMesh::UpdateMeshPadding(bool extraPadding, bool isUsingBold)
{
    m_padding = RGX_ShaderProps::ComputePadding(m_sharedMaterial, extraPadding, isUsingBold);
}

// The vertices belong to the owning text, so a dirty request here becomes a request for the owner
// to lay out again. An inactive child asks for nothing.
void RGX_CanvasSubMesh::SetVerticesDirty()
{
    if (IsActive())
        SubMeshShared::AskOwnerForLayout(*this);
}

// Applies the material at once and leaves the flag up, so a later BeforeRender rebuild applies it
// once more and then clears the flag.
void RGX_CanvasSubMesh::SetMaterialDirty()
{
    m_materialDirty = true;
    UpdateMaterial();
    if (m_OnDirtyMaterialCallback != nullptr)
        m_OnDirtyMaterialCallback->Invoke();
}

void RGX_CanvasSubMesh::SetPivotDirty()
{
    if (!IsActive() || !Alive(m_textComponent))
        return;
    get_rectTransform()->set_pivot(m_textComponent->get_rectTransform()->get_pivot());
}

void RGX_CanvasSubMesh::Cull(ZorvaEngine::Rect clipRect, bool validRect)
{
    // The owner's choice to ignore rect culling covers its children too; otherwise parts of one
    // text could vanish while the rest stayed visible.
    if (Alive(m_textComponent) && m_textComponent->get_ignoreRectMaskCulling())
        return;
    MaskableGraphic::Cull(clipRect, validRect);
}

void RGX_CanvasSubMesh::Rebuild(ZorvaEngine::UI::CanvasUpdate update)
{
    if (update != ZorvaEngine::UI::CanvasUpdate::BeforeRender || !m_materialDirty)
        return;
    UpdateMaterial();
    m_materialDirty = false;
}

// Overrides the inherited geometry update so that it cannot replace the mesh that the owning text
// supplies.
void RGX_CanvasSubMesh::UpdateGeometry()
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(kGeometryLogLine));
}

void RGX_CanvasSubMesh::RecalculateMasking()
{
    // The flag goes up first because SetMaterialDirty may ask for the modified material straight
    // away, and that must see the new depth.
    m_StencilDirty = true;
    SetMaterialDirty();
}

void RGX_CanvasSubMesh::UpdateMaterial()
{
    // An inactive object would take a stencil copy it never gives back: enabling applies the material again.
    ZorvaEngine::CanvasRenderer* renderer = get_canvasRenderer();
    if (!IsActive() || !Alive(renderer))
        return;
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_materialForRendering(), 0);
    renderer->SetTexture(get_mainTexture());
}

ZorvaEngine::Material* RGX_CanvasSubMesh::GetRendererMaterial()
{
    ZorvaEngine::CanvasRenderer* renderer = get_canvasRenderer();
    return Alive(renderer) ? renderer->GetMaterial(0) : nullptr;
}

// Does the work OnDisable undid: RecalculateMasking ends in UpdateMaterial, which takes a fresh
// stencil copy where a mask applies and fills the renderer again.
void RGX_CanvasSubMesh::OnEnable()
{
    m_isRegisteredForEvents = true;
    m_StencilDirty = true;
    RecalculateClipping();
    RecalculateMasking();
}

void RGX_CanvasSubMesh::OnDisable()
{
    RGX_CanvasRebuildRegistry::UnregisterFromAll(this);
    if (m_MaskMaterial != nullptr)
    {
        RGX_MaterialRegistry::ReleaseStencilCopy(m_MaskMaterial);
        // Cleared so that a destroy following this disable does not give the same copy back twice.
        m_MaskMaterial = nullptr;
    }
    SubMeshShared::ReleaseFallback(*this);
    MaskableGraphic::OnDisable();
}

void RGX_CanvasSubMesh::OnDestroy()
{
    SubMeshShared::DestroyMesh(*this);
    if (m_MaskMaterial != nullptr)
        RGX_MaterialRegistry::ReleaseStencilCopy(m_MaskMaterial);
    SubMeshShared::ReleaseFallback(*this);
    m_isRegisteredForEvents = false;
    RecalculateClipping();
}

// A new parent can mean other masks and another clipping rect, so both are worked out again. An
// inactive child skips this, as OnEnable does the same work.
void RGX_CanvasSubMesh::OnTransformParentChanged()
{
    if (!IsActive())
        return;
    m_StencilDirty = true;
    RecalculateClipping();
    RecalculateMasking();
}
} // namespace Zorva::Text

namespace
{
Tarvik::Object* RequiresCanvasRenderer()
{
    return Tarvik::New<ZorvaEngine::RequireComponent>(Tarvik::TypeOf<ZorvaEngine::CanvasRenderer>());
}
} // namespace

TARVIK_REGISTER(Zorva::Text::RGX_CanvasSubMesh, Zorva::Text::kTextImage, "Zorva.Text", "RGX_CanvasSubMesh")
{
    using T = Zorva::Text::RGX_CanvasSubMesh;
    using ZorvaEngine::SerializeField;
    // AddSubTextObject relies on this requirement when it fetches the renderer without adding one.
    r.Attribute<ZorvaEngine::RequireComponent>(&RequiresCanvasRenderer);
    r.Field("m_fontAsset", &T::m_fontAsset).Attribute<SerializeField>();
    r.Field("m_spriteAsset", &T::m_spriteAsset).Attribute<SerializeField>();
    r.Field("m_material", &T::m_material).Attribute<SerializeField>();
    r.Field("m_sharedMaterial", &T::m_sharedMaterial).Attribute<SerializeField>();
    r.Field("m_fallbackMaterial", &T::m_fallbackMaterial).Attribute<SerializeField>();
    r.Field("m_fallbackSourceMaterial", &T::m_fallbackSourceMaterial).Attribute<SerializeField>();
    r.Field("m_isDefaultMaterial", &T::m_isDefaultMaterial).Attribute<SerializeField>();
    r.Field("m_padding", &T::m_padding).Attribute<SerializeField>();
    r.Field("m_mesh", &T::m_mesh).Attribute<SerializeField>();
    r.Field("m_textComponent", &T::m_textComponent).Attribute<SerializeField>();
    r.Field("m_isRegisteredForEvents", &T::m_isRegisteredForEvents).Attribute<SerializeField>();
    r.Field("m_materialDirty", &T::m_materialDirty).Attribute<SerializeField>();
    r.Field("m_materialReferenceIndex", &T::m_materialReferenceIndex).Attribute<SerializeField>();
    r.Method("AddSubTextObject", &T::AddSubTextObject);
    r.Method("get_mesh", &T::get_mesh);
    r.Method("get_sharedMaterial", &T::get_sharedMaterial);
    r.Method("set_sharedMaterial", &T::set_sharedMaterial);
    r.Method("get_fallbackMaterial", &T::get_fallbackMaterial);
    r.Method("set_fallbackMaterial", &T::set_fallbackMaterial);
    r.Method("SetPivotDirty", &T::SetPivotDirty);
    r.Method("RefreshMaterial", &T::RefreshMaterial);
    r.Method("UpdateMeshPadding", &T::UpdateMeshPadding);
}
