#pragma once
// The skeleton in the scene: a behaviour that poses its skeleton from its animation state each frame (the
// frame's time times its time scale), then rebuilds its mesh after every script's update, so that bones,
// skins and animations set in that frame show in it, and hands the mesh to the mesh filter and the page
// materials to the mesh renderer of its object. While frozen it does no per-frame work at all.

#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"
#include "Platform/Kits/Skeleton/SkeletonMesh.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

namespace ZorvaEngine
{
class Mesh;
class MeshFilter;
class MeshRenderer;
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class SkeletonAnimation : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkeletonAnimation, ZorvaEngine::MonoBehaviour)

public:
    using UpdateHandler = Tarvik::Action<SkeletonAnimation*>;

    SkeletonAnimation() = default;

    Skeleton* get_Skeleton() { return m_Skeleton; }
    AnimationState* get_AnimationState() { return m_State; }
    bool get_IsValid() { return m_Skeleton != nullptr; }
    // Builds the skeleton and state from the data asset; with `overwrite` also when built already (the
    // asset's data is kept, the pose, skin and tracks start afresh).
    void Initialize(bool overwrite);
    void Awake();
    void Update();
    void LateUpdate();
    void OnDestroy();
    // Moves the animation on by the time (times the time scale) and poses the skeleton.
    void AdvanceAndApply(float deltaTime);
    // The pose into the mesh, and the mesh and materials to the object's filter and renderer.
    void BuildMesh();
    ZorvaEngine::Mesh* get_Mesh() { return m_Mesh; }
    // Runs after every pose from the animation state (the frame's, and any AdvanceAndApply), so that a
    // script can change what the animations set before the mesh is built.
    void add_UpdateComplete(UpdateHandler* handler);
    void remove_UpdateComplete(UpdateHandler* handler);
    // Runs each time Initialize builds the skeleton afresh.
    void add_OnRebuild(UpdateHandler* handler);
    void remove_OnRebuild(UpdateHandler* handler);

    SkeletonDataAsset* skeletonDataAsset = nullptr;
    Tarvik::String* initialSkinName = nullptr;
    Tarvik::String* AnimationName = nullptr;
    bool loop = true;
    float timeScale = 1;
    bool freeze = false;
    bool singleSubmesh = false;
    bool pmaVertexColors = false;

private:
    Skeleton* m_Skeleton = nullptr;
    AnimationState* m_State = nullptr;
    SkeletonMeshBuilder* m_Builder = nullptr;
    ZorvaEngine::Mesh* m_Mesh = nullptr;
    UpdateHandler* m_UpdateComplete = nullptr;
    UpdateHandler* m_OnRebuild = nullptr;
};
} // namespace Zorva::Kits::Skeletons
