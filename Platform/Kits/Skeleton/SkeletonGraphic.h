#pragma once
// The skeleton on a canvas: a maskable UI graphic that poses its skeleton from its animation state each frame
// and draws it through its canvas renderer, one skeleton unit to the canvas's reference pixels per unit, with
// the first atlas page as its texture. While frozen it does no per-frame work.

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"
#include "Platform/Kits/Skeleton/SkeletonMesh.h"

#include "packages/ui/Core/MaskableGraphic.h"

namespace Zorva::Kits::Skeletons
{
class SkeletonGraphic : public ZorvaEngine::UI::MaskableGraphic
{
    TARVIK_CLASS(SkeletonGraphic, ZorvaEngine::UI::MaskableGraphic)

public:
    SkeletonGraphic() = default;

    // A new UI object under the parent with a canvas renderer and the graphic over the data asset, drawn with
    // the material, initialised.
    static SkeletonGraphic* NewSkeletonGraphicGameObject(SkeletonDataAsset* asset, ZorvaEngine::Transform* parent,
                                                         ZorvaEngine::Material* material);

    Skeleton* get_Skeleton() { return m_Skeleton; }
    AnimationState* get_AnimationState() { return m_State; }
    bool get_IsValid() { return m_Skeleton != nullptr; }
    // As the scene component's: builds skeleton and state from the data asset, afresh with `overwrite`.
    void Initialize(bool overwrite);
    void Awake() override;
    void Update();
    void AdvanceAndApply(float deltaTime);
    ZorvaEngine::Texture* get_mainTexture() override;

    SkeletonDataAsset* skeletonDataAsset = nullptr;
    Tarvik::String* initialSkinName = nullptr;
    Tarvik::String* startingAnimation = nullptr;
    bool startingLoop = true;
    float timeScale = 1;
    bool freeze = false;

protected:
    void OnPopulateMesh(ZorvaEngine::UI::VertexHelper* vh) override;

private:
    Skeleton* m_Skeleton = nullptr;
    AnimationState* m_State = nullptr;
    SkeletonMeshBuilder* m_Builder = nullptr;
};
} // namespace Zorva::Kits::Skeletons
