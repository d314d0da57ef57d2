#pragma once
// One further material of a 3D text: a child object with a mesh renderer and a mesh filter that draws the
// characters of a fallback font, a sprite asset or a material chosen by markup. The owning text decides how
// many exist, fills their meshes and hands them their materials while it sets up its characters; the child owns
// its mesh and its material instance and holds one reference on its fallback material while one is set.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "packages/text/core/TextImage.h"
#include "packages/text/materials/MaterialReference.h"

#include "Tarvik/ClassOf.h"

namespace ZorvaEngine
{
class Material;
class Mesh;
class MeshFilter;
class Renderer;
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_FontAsset;
class RGX_SpriteAsset;
class RGX_TextBase;

class RGX_SubMesh final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RGX_SubMesh, ZorvaEngine::MonoBehaviour)

public:
    using Material = ZorvaEngine::Material;

    // The child drawing the reference's material under the owner; it takes the owner's layer and sorting.
    static RGX_SubMesh* AddSubTextObject(RGX_TextBase* owner, MaterialReference materialReference);
    static Material* CreateMaterialInstance(Material* source);

    RGX_FontAsset* get_fontAsset() const { return m_fontAsset; }
    void set_fontAsset(RGX_FontAsset* value) { m_fontAsset = value; }
    RGX_SpriteAsset* get_spriteAsset() const { return m_spriteAsset; }
    void set_spriteAsset(RGX_SpriteAsset* value) { m_spriteAsset = value; }
    Material* get_fallbackSourceMaterial() const { return m_fallbackSourceMaterial; }
    void set_fallbackSourceMaterial(Material* value) { m_fallbackSourceMaterial = value; }
    bool get_isDefaultMaterial() const { return m_isDefaultMaterial; }
    void set_isDefaultMaterial(bool value) { m_isDefaultMaterial = value; }
    float get_padding() const { return m_padding; }
    void set_padding(float value) { m_padding = value; }

    Material* get_sharedMaterial() const { return m_sharedMaterial; }
    void set_sharedMaterial(Material* value) { SetSharedMaterial(value); }
    void SetSharedMaterial(Material* material);
    // An instance of the shared material, made when the source changed.
    Material* get_material() { return GetMaterial(m_sharedMaterial); }
    // System.NullReferenceException without a shared material to compare with.
    void set_material(Material* value);
    Material* get_fallbackMaterial() const { return m_fallbackMaterial; }
    void set_fallbackMaterial(Material* value);

    // Made on first use (and again once destroyed), and given to the mesh filter.
    ZorvaEngine::Mesh* get_mesh();
    void set_mesh(ZorvaEngine::Mesh* value) { m_mesh = value; }
    ZorvaEngine::Renderer* get_renderer();
    ZorvaEngine::MeshFilter* get_meshFilter();
    RGX_TextBase* get_textComponent() const { return m_textComponent; }

    float GetPaddingForMaterial();
    void UpdateMeshPadding(bool extraPadding, bool isUsingBold);
    void SetVerticesDirty();
    void SetMaterialDirty() { UpdateMaterial(); }
    void UpdateMaterial();
    Material* GetRendererMaterial();
    // The object goes a second later, so that a text rebuilt meanwhile can still reach it this frame.
    void DestroySelf();

    void OnEnable();
    void OnDisable();
    void OnDestroy();

    RGX_FontAsset* m_fontAsset = nullptr;
    RGX_SpriteAsset* m_spriteAsset = nullptr;
    Material* m_material = nullptr;
    Material* m_sharedMaterial = nullptr;
    Material* m_fallbackMaterial = nullptr;
    Material* m_fallbackSourceMaterial = nullptr;
    bool m_isDefaultMaterial = false;
    float m_padding = 0.0f;
    ZorvaEngine::Mesh* m_mesh = nullptr;
    RGX_TextBase* m_textComponent = nullptr;
    bool m_isRegisteredForEvents = false;
    ZorvaEngine::Renderer* m_renderer = nullptr;
    ZorvaEngine::MeshFilter* m_meshFilter = nullptr;

private:
    Material* GetMaterial(Material* source);
};
} // namespace Zorva::Text
