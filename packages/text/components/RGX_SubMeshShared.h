#pragma once
// What the 3D and the canvas sub-mesh objects do alike with the fields they both have (their bases differ, a
// script component and a maskable graphic): taking a material reference, padding, the owner's relayout, the
// held fallback reference, the material instance and the mesh. Each takes the object as `S`.

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/materials/MaterialReference.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"

namespace Zorva::Text::SubMeshShared
{

template <class S> void TakeReference(S& s, RGX_TextBase* owner, const MaterialReference& reference)
{
    s.m_textComponent = owner;
    s.m_fontAsset = reference.fontAsset;
    s.m_spriteAsset = reference.spriteAsset;
    s.m_isDefaultMaterial = reference.isDefaultMaterial;
    s.m_sharedMaterial = reference.material;
}

template <class S> float Padding(const S& s, ZorvaEngine::Material* material)
{
    const bool extra = s.m_textComponent != nullptr && s.m_textComponent->get_extraPadding();
    const bool bold = s.m_textComponent != nullptr && s.m_textComponent->get_isUsingBold();
    return RGX_ShaderProps::ComputePadding(material, extra, bold);
}

// The owner lays out again; nothing without one.
template <class S> void AskOwnerForLayout(S& s)
{
    if (!Alive(s.m_textComponent))
        return;
    s.m_textComponent->set_havePropertiesChanged(true);
    s.m_textComponent->SetVerticesDirty();
}

// The one reference held moves to the new fallback, which becomes the shared material; false for the same one.
template <class S> bool HoldFallback(S& s, ZorvaEngine::Material* value)
{
    if (s.m_fallbackMaterial == value)
        return false;
    if (s.m_fallbackMaterial != nullptr)
        RGX_MaterialRegistry::ReleaseAtlasCopy(s.m_fallbackMaterial);
    s.m_fallbackMaterial = value;
    RGX_MaterialRegistry::RetainAtlasCopy(value);
    s.m_sharedMaterial = value;
    s.m_padding = Padding(s, value);
    return true;
}

template <class S> void ReleaseFallback(S& s)
{
    if (s.m_fallbackMaterial == nullptr)
        return;
    RGX_MaterialRegistry::ReleaseAtlasCopy(s.m_fallbackMaterial);
    s.m_fallbackMaterial = nullptr;
}

// A material set from outside, the same one again aside (the callers decide what a missing one means).
template <class S> void StoreMaterial(S& s, ZorvaEngine::Material* value)
{
    s.m_material = value;
    s.m_sharedMaterial = value;
    s.m_padding = Padding(s, value);
    s.SetVerticesDirty();
    s.SetMaterialDirty();
}

// The instance drawing the source, made again only when the source changed.
template <class S> ZorvaEngine::Material* Instance(S& s, ZorvaEngine::Material* source)
{
    if (!Alive(s.m_material) || (source != nullptr && s.m_material->GetInstanceID() != source->GetInstanceID()))
        s.m_material = RGX_TextBase::CreateMaterialInstance(source);
    s.m_sharedMaterial = s.m_material;
    s.m_padding = Padding(s, s.m_sharedMaterial);
    s.SetVerticesDirty();
    s.SetMaterialDirty();
    return s.m_sharedMaterial;
}

// Made on first use and again once destroyed; true when a new one was made.
template <class S> bool MakeMesh(S& s)
{
    if (Alive(s.m_mesh))
        return false;
    s.m_mesh = Tarvik::New<ZorvaEngine::Mesh>();
    s.m_mesh->set_hideFlags(ZorvaEngine::HideFlags::HideAndDontSave);
    return true;
}

template <class S> void DestroyMesh(S& s)
{
    if (s.m_mesh != nullptr)
        ZorvaEngine::Object::DestroyImmediate(s.m_mesh);
}
} // namespace Zorva::Text::SubMeshShared
