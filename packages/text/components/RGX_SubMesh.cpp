/*
 * Creates and maintains the child objects that draw a text's extra materials. AddSubTextObject
 * makes the object, copies the material reference into it and puts it in the owner's transform
 * space, layer and sorting. From then on m_sharedMaterial is the material in force: whatever
 * changes it also recomputes m_padding and passes the material to the renderer. Requests for a new
 * layout go back to the owner through SetVerticesDirty, while the enable, disable and destroy
 * events attach, detach and destroy the mesh and give up the fallback reference.
 */
#include "packages/text/components/RGX_SubMesh.h"

#include "ScriptAPI/Core/ComponentAttributes.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/RGX_SubMeshShared.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
using ZorvaEngine::Alive;

// The owner and the reference's material must exist, since both are read here without a check.
RGX_SubMesh* RGX_SubMesh::AddSubTextObject(RGX_TextBase* owner, MaterialReference materialReference)
{
    using namespace ZorvaEngine;
    Tarvik::String* name =
        Tarvik::String::Concat(Tarvik::String::New("Text Sub Mesh "), materialReference.material->get_name());
    // Just the script type is listed; the mesh renderer and mesh filter come with it through the
    // RequireComponent attribute registered at the end of the file.
    auto* types = Tarvik::Array<Tarvik::SystemType*>::New(1);
    (*types)[0] = Tarvik::TypeOf<RGX_SubMesh>();
    auto* go = Tarvik::New<GameObject>(name, types);
    RGX_SubMesh* subMesh = go->GetComponent<RGX_SubMesh>();

    Transform* transform = go->get_transform();
    // With false the child does not keep its world placement. The three resets below then make its
    // space the same as the owner's, so vertices laid out in the owner's coordinates need no
    // conversion.
    transform->SetParent(owner->get_transform(), false);
    transform->set_localPosition(Vector3::get_zero());
    transform->set_localRotation(Quaternion::get_identity());
    transform->set_localScale(Vector3::get_one());
    go->set_layer(owner->get_gameObject()->get_layer());

    subMesh->m_meshFilter = go->GetComponent<MeshFilter>();
    // The reference has to be taken first: the padding is computed from m_sharedMaterial and the
    // owner's extra-padding and bold state, and UpdateMaterial passes on m_sharedMaterial.
    SubMeshShared::TakeReference(*subMesh, owner, materialReference);
    subMesh->m_padding = subMesh->GetPaddingForMaterial();
    subMesh->UpdateMaterial();

    // Drawn in the owner's place among the sorted renderers.
    Renderer* ownerRenderer = owner->GetComponent<Renderer>();
    Renderer* renderer = subMesh->get_renderer();
    if (Alive(ownerRenderer) && Alive(renderer))
    {
        renderer->set_sortingLayerID(ownerRenderer->get_sortingLayerID());
        renderer->set_sortingOrder(ownerRenderer->get_sortingOrder());
    }
    return subMesh;
}

ZorvaEngine::Material* RGX_SubMesh::CreateMaterialInstance(Material* source)
{
    return RGX_TextBase::CreateMaterialInstance(source);
}

// Unlike set_material, this makes no comparison, leaves m_material alone and does not ask the
// owner for a new layout.
void RGX_SubMesh::SetSharedMaterial(Material* material)
{
    m_sharedMaterial = material;
    m_padding = GetPaddingForMaterial();
    UpdateMaterial();
}

void RGX_SubMesh::set_material(Material* value)
{
    if (m_sharedMaterial == nullptr || value == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The same instance again must not cost a layout, which StoreMaterial would request from the
    // owner.
    if (m_sharedMaterial->GetInstanceID() == value->GetInstanceID())
        return;
    SubMeshShared::StoreMaterial(*this, value);
}

// HoldFallback returns false for the material already held, so setting it twice takes one
// reference and leaves the renderer untouched.
void RGX_SubMesh::set_fallbackMaterial(Material* value)
{
    if (SubMeshShared::HoldFallback(*this, value))
        UpdateMaterial();
}

// Instance makes its result the shared material, so a second get_material compares the instance
// with itself and returns it without another copy. Even then it recomputes the padding and asks
// for a new layout.
ZorvaEngine::Material* RGX_SubMesh::GetMaterial(Material* source)
{
    get_renderer();
    return SubMeshShared::Instance(*this, source);
}

ZorvaEngine::Mesh* RGX_SubMesh::get_mesh()
{
    // The filter is given the mesh just when a new one was made; later calls return the existing
    // mesh and leave the filter as it is.
    if (SubMeshShared::MakeMesh(*this))
        if (ZorvaEngine::MeshFilter* filter = get_meshFilter(); Alive(filter))
            filter->set_mesh(m_mesh);
    return m_mesh;
}

ZorvaEngine::Renderer* RGX_SubMesh::get_renderer()
{
    // A destroyed renderer is looked up again. The lookup can still find nothing, which is why
    // callers test the result with Alive.
    if (!Alive(m_renderer))
        m_renderer = GetComponent<ZorvaEngine::Renderer>();
    return m_renderer;
}

ZorvaEngine::MeshFilter* RGX_SubMesh::get_meshFilter()
{
    if (!Alive(m_meshFilter))
        m_meshFilter = GetComponent<ZorvaEngine::MeshFilter>();
    return m_meshFilter;
}

float RGX_SubMesh::GetPaddingForMaterial()
{
    return SubMeshShared::Padding(*this, m_sharedMaterial);
}

// Takes both flags from the caller, where GetPaddingForMaterial reads them from the owner.
void RGX_SubMesh::UpdateMeshPadding(bool extraPadding, bool isUsingBold)
{
    m_padding = RGX_ShaderProps::ComputePadding(m_sharedMaterial, extraPadding, isUsingBold);
}

// The child does no layout of its own; an enabled one flags the owner, whose next layout covers
// its characters too.
void RGX_SubMesh::SetVerticesDirty()
{
    if (get_enabled())
        SubMeshShared::AskOwnerForLayout(*this);
}

void RGX_SubMesh::UpdateMaterial()
{
    if (ZorvaEngine::Renderer* renderer = get_renderer(); Alive(renderer))
        renderer->set_sharedMaterial(m_sharedMaterial);
}

ZorvaEngine::Material* RGX_SubMesh::GetRendererMaterial()
{
    ZorvaEngine::Renderer* renderer = get_renderer();
    return Alive(renderer) ? renderer->get_sharedMaterial() : nullptr;
}

void RGX_SubMesh::DestroySelf()
{
    ZorvaEngine::Object::Destroy(get_gameObject(), 1.0f);
}

void RGX_SubMesh::OnEnable()
{
    m_isRegisteredForEvents = true;
    // OnDisable empties the filter but keeps m_mesh, so enabling again attaches the same mesh
    // unless it was destroyed meanwhile.
    if (ZorvaEngine::MeshFilter* filter = get_meshFilter(); Alive(filter))
        filter->set_sharedMesh(get_mesh());
    if (Alive(m_sharedMaterial))
    {
        // The property IDs must be set up before PropClipRect is used. The vector is written to
        // the shared material itself, so it applies to everything drawn with that material.
        RGX_ShaderProps::InitPropertyIds();
        m_sharedMaterial->SetVector(RGX_ShaderProps::PropClipRect,
                                    ZorvaEngine::Vector4(-32767.0f, -32767.0f, 32767.0f, 32767.0f));
    }
}

void RGX_SubMesh::OnDisable()
{
    if (ZorvaEngine::MeshFilter* filter = get_meshFilter(); Alive(filter))
        filter->set_sharedMesh(nullptr);
    // This clears m_fallbackMaterial, so the release in OnDestroy then does nothing, and setting
    // the same fallback later counts as a change and takes a new reference.
    SubMeshShared::ReleaseFallback(*this);
}

void RGX_SubMesh::OnDestroy()
{
    SubMeshShared::DestroyMesh(*this);
    SubMeshShared::ReleaseFallback(*this);
    m_isRegisteredForEvents = false;
}
} // namespace Zorva::Text

namespace
{
Tarvik::Object* SubMeshRequiresRendererAndFilter()
{
    return Tarvik::New<ZorvaEngine::RequireComponent>(Tarvik::TypeOf<ZorvaEngine::MeshRenderer>(),
                                                      Tarvik::TypeOf<ZorvaEngine::MeshFilter>());
}
} // namespace

TARVIK_REGISTER(Zorva::Text::RGX_SubMesh, Zorva::Text::kTextImage, "Zorva.Text", "RGX_SubMesh")
{
    using T = Zorva::Text::RGX_SubMesh;
    using ZorvaEngine::SerializeField;
    r.Attribute<ZorvaEngine::RequireComponent>(&SubMeshRequiresRendererAndFilter);
    // The strings are separate from the member pointers: renaming a member breaks the build here,
    // but a changed string goes unnoticed by the compiler and no longer matches data stored under
    // the old name.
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
    r.Field("m_renderer", &T::m_renderer).Attribute<SerializeField>();
    r.Field("m_meshFilter", &T::m_meshFilter).Attribute<SerializeField>();
    r.Method("OnEnable", &T::OnEnable);
    r.Method("OnDisable", &T::OnDisable);
    r.Method("OnDestroy", &T::OnDestroy);
    r.Method("AddSubTextObject", &T::AddSubTextObject);
    r.Method("DestroySelf", &T::DestroySelf);
    r.Method("get_mesh", &T::get_mesh);
    r.Method("get_sharedMaterial", &T::get_sharedMaterial);
    r.Method("set_sharedMaterial", &T::set_sharedMaterial);
    r.Method("get_material", &T::get_material);
    r.Method("set_material", &T::set_material);
    r.Method("get_fallbackMaterial", &T::get_fallbackMaterial);
    r.Method("set_fallbackMaterial", &T::set_fallbackMaterial);
    r.Method("SetVerticesDirty", &T::SetVerticesDirty);
    r.Method("SetMaterialDirty", &T::SetMaterialDirty);
    r.Method("UpdateMeshPadding", &T::UpdateMeshPadding);
}
