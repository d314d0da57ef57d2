#pragma once
// Derived materials shared between text objects and destroyed when the last user lets go: stencil copies of a
// text material for canvas text inside masks (one per base material and stencil id), and fallback copies of a
// material re-pointed at another font asset's atlas (one per source material and target atlas). A fallback copy
// whose count falls to zero waits for the next camera pre-render or canvas will-render event and is destroyed
// then unless it was taken again meanwhile. Main thread only.

#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
class Component;
class GameObject;
class Material;
class Transform;
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_StencilCopyEntry final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_StencilCopyEntry, Tarvik::Object)

public:
    ZorvaEngine::Material* baseMaterial = nullptr;
    ZorvaEngine::Material* stencilMaterial = nullptr;
    int32_t count = 0;
    int32_t stencilId = 0;
};

class RGX_AtlasCopyEntry final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_AtlasCopyEntry, Tarvik::Object)

public:
    int32_t sourceMaterialId = 0;
    ZorvaEngine::Material* sourceMaterial = nullptr;
    uint64_t key = 0;
    ZorvaEngine::Material* fallbackMaterial = nullptr;
    int32_t count = 0;
};

class RGX_MaterialRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_MaterialRegistry, Tarvik::Object)

public:
    // The base material itself, with a warning, when it has no stencil property.
    static ZorvaEngine::Material* AcquireStencilCopy(ZorvaEngine::Material* baseMaterial, int32_t stencilId);
    static void ReleaseStencilCopy(ZorvaEngine::Material* stencilMaterial);
    static ZorvaEngine::Material* BaseOfStencilCopy(ZorvaEngine::Material* stencilMaterial);
    // Comparison 4 (equal) for a non-zero id, 8 (always) for 0.
    static ZorvaEngine::Material* WriteStencilProperties(ZorvaEngine::Material* material, int32_t stencilId);
    static void RegisterStencilCopy(ZorvaEngine::Material* baseMaterial, ZorvaEngine::Material* stencilMaterial,
                                    int32_t stencilId);
    // The material is not destroyed.
    static void UnregisterStencilCopy(ZorvaEngine::Material* stencilMaterial);
    static void ReleaseByBaseMaterial(ZorvaEngine::Material* baseMaterial);
    static void DestroyAllStencilCopies();
    // One bit a nesting level of the active masks between the object and its sort-bounding canvas, up to 255.
    static int32_t ComputeStencilId(ZorvaEngine::GameObject* gameObject);
    static ZorvaEngine::Transform* FindSortingBoundaryCanvas(ZorvaEngine::Transform* transform);
    // The base material through every material modifier of the graphic's object, in order.
    static ZorvaEngine::Material* ApplyMaterialModifiers(ZorvaEngine::Component* graphic,
                                                         ZorvaEngine::Material* baseMaterial);

    // The shared copy of the source drawing from the target's atlas; its count is not changed.
    static ZorvaEngine::Material* AcquireAtlasCopy(ZorvaEngine::Material* sourceMaterial,
                                                   ZorvaEngine::Material* targetMaterial);
    static void RetainAtlasCopy(ZorvaEngine::Material* fallbackMaterial);
    static void DropAtlasCopy(ZorvaEngine::Material* fallbackMaterial);
    // Drops and asks for the clean-up at the next render event.
    static void ReleaseAtlasCopy(ZorvaEngine::Material* fallbackMaterial);
    // Every property and keyword of the source, keeping the destination's atlas, spread, atlas size and weights.
    static void ApplyPresetKeepingAtlas(ZorvaEngine::Material* sourceMaterial,
                                        ZorvaEngine::Material* destinationMaterial);

    static void InitializeClass();
    // The handler of both render events.
    static void OnRenderEvent();
    static void OnCameraPreRender(ZorvaEngine::Camera* camera);
    static void CleanUpAtlasCopies();

    static Tarvik::List<RGX_StencilCopyEntry*>* s_stencilCopies;
    static Tarvik::Dictionary<uint64_t, RGX_AtlasCopyEntry*>* s_atlasCopies;
    static Tarvik::Dictionary<int32_t, uint64_t>* s_atlasCopyKeyById;
    static Tarvik::List<RGX_AtlasCopyEntry*>* s_atlasCopyCleanup;
    static bool s_atlasCleanupPending;
};
} // namespace Zorva::Text
