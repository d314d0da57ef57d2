// The set-up pass of the two text components: after the character records, every further material gets a mesh
// buffer drawn by a sub-mesh object of its own, made when the material first appears and handed the material of
// its reference on later passes. Objects past the materials in use are emptied and kept for reuse.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "packages/text/components/RGX_CanvasSubMesh.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_TextInfo.h"

namespace Zorva::Text
{
namespace
{

bool SameObject(ZorvaEngine::Object* a, ZorvaEngine::Object* b)
{
    return a != nullptr && b != nullptr && a->GetInstanceID() == b->GetInstanceID();
}

template <class T> Tarvik::Array<T>* Grown(Tarvik::Array<T>* array, int32_t length)
{
    auto* grown = Tarvik::Array<T>::New(length);
    for (int32_t i = 0; array != nullptr && i < array->Length(); ++i)
        (*grown)[i] = (*array)[i];
    return grown;
}

// What the 3D text's and the canvas text's set-up do differently.
struct MeshVariant
{
    using SubMesh = RGX_SubMesh;
    static constexpr bool kCopiesPivot = false;
    static bool Volumetric(const RGX_TextBase& text) { return text.m_isVolumetricText; }
    static constexpr int32_t kShrinkMarginVertices = 1024;
    static void Retire(RGX_MeshInfo& buffer, SubMesh*)
    {
        if (buffer.positions != nullptr)
            buffer.ClearUnused(0, true);
    }
};

struct CanvasVariant
{
    using SubMesh = RGX_CanvasSubMesh;
    static constexpr bool kCopiesPivot = true;
    static bool Volumetric(const RGX_TextBase&) { return false; }
    // 256 characters of four vertices.
    static constexpr int32_t kShrinkMarginVertices = 256 * 4;
    static void Retire(RGX_MeshInfo&, SubMesh* subMesh)
    {
        if (ZorvaEngine::CanvasRenderer* renderer = subMesh->get_canvasRenderer(); Alive(renderer))
            renderer->SetMesh(nullptr);
    }
};

// The sub-mesh object of material j takes the reference's material unless it already draws it (or, for an asset's
// default material, the same atlas), and its fallback when the reference is one.
template <class SubMesh> void Rematerialize(SubMesh* subMesh, const MaterialReference& reference)
{
    bool keep = SameObject(subMesh->get_sharedMaterial(), reference.material);
    if (!keep)
    {
        subMesh->set_isDefaultMaterial(reference.isDefaultMaterial);
        keep = reference.isDefaultMaterial && subMesh->get_sharedMaterial() != nullptr &&
               reference.material != nullptr &&
               SameObject(subMesh->get_sharedMaterial()->get_mainTexture(), reference.material->get_mainTexture());
    }
    if (!keep)
    {
        subMesh->set_sharedMaterial(reference.material);
        subMesh->set_fontAsset(reference.fontAsset);
        subMesh->set_spriteAsset(reference.spriteAsset);
    }
    if (reference.isFallbackMaterial)
    {
        subMesh->set_fallbackMaterial(reference.material);
        subMesh->set_fallbackSourceMaterial(reference.fallbackMaterial);
    }
}
} // namespace

template <class Variant>
int32_t RGX_TextBase::PrepareWithSubMeshes(Tarvik::Array<RGX_UnicodeChar>* parseBuffer,
                                           Tarvik::Array<typename Variant::SubMesh*>*& subMeshObjects)
{
    using SubMesh = typename Variant::SubMesh;
    if (!PrepareCharacterRecords(parseBuffer))
        return m_sizedCharacterCount;
    RGX_TextInfo& info = *m_textInfo;
    const int32_t materials = info.materialCount;
    if (subMeshObjects == nullptr || subMeshObjects->Length() < materials)
        subMeshObjects = Grown(subMeshObjects, BlockLength(materials + 1));

    const bool volumetric = Variant::Volumetric(*this);
    for (int32_t j = 0; j < materials; ++j)
    {
        ZorvaEngine::Mesh* mesh = get_mesh();
        if (j >= 1)
        {
            const MaterialReference& reference = (*m_materialReferences)[j];
            SubMesh*& subMesh = (*subMeshObjects)[j];
            // A destroyed object counts as missing.
            if (!Alive(subMesh))
            {
                subMesh = SubMesh::AddSubTextObject(this, reference);
                // Made afresh below on the new object's mesh.
                (*info.meshInfo)[j].positions = nullptr;
            }
            if constexpr (Variant::kCopiesPivot)
            {
                ZorvaEngine::RectTransform* own = get_rectTransform();
                ZorvaEngine::RectTransform* its = subMesh->get_rectTransform();
                if (Alive(own) && Alive(its) && its->get_pivot() != own->get_pivot())
                    its->set_pivot(own->get_pivot());
            }
            Rematerialize(subMesh, reference);
            mesh = subMesh->get_mesh();
        }
        SizeMeshBuffer(j, mesh, volumetric, Variant::kShrinkMarginVertices);
    }

    for (int32_t j = materials; j < subMeshObjects->Length() && (*subMeshObjects)[j] != nullptr; ++j)
        if (j < info.meshInfo->Length() && Alive((*subMeshObjects)[j]))
            Variant::Retire((*info.meshInfo)[j], (*subMeshObjects)[j]);
    return m_sizedCharacterCount;
}

int32_t RGX_TextBase::PrepareCharactersForMesh(Tarvik::Array<RGX_UnicodeChar>* parseBuffer,
                                               Tarvik::Array<RGX_SubMesh*>*& subMeshObjects)
{
    return PrepareWithSubMeshes<MeshVariant>(parseBuffer, subMeshObjects);
}

int32_t RGX_TextBase::PrepareCharactersForCanvas(Tarvik::Array<RGX_UnicodeChar>* parseBuffer,
                                                 Tarvik::Array<RGX_CanvasSubMesh*>*& subMeshObjects)
{
    return PrepareWithSubMeshes<CanvasVariant>(parseBuffer, subMeshObjects);
}
} // namespace Zorva::Text
