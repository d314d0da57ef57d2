#pragma once
// The skeleton in the scene: a behaviour that poses its skeleton from its animation state each frame (the
// frame's time times its time scale), then rebuilds its mesh after every script's update, so that bones,
// skins and animations set in that frame show in it, and hands the mesh to the mesh filter and the page
// materials to the mesh renderer of its object. While frozen it does no per-frame work at all.
// Scripts can hook in: after the animation has posed the local values (before the world transforms), after a
// rebuild of the skeleton, and on the built vertices before they go to the mesh. Its material override table
// draws a material in place of a page material.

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
// The vertex positions the mesh builder made this frame, handed to the post-processing handlers.
class MeshGeneratorBuffers : public Tarvik::Object
{
    TARVIK_CLASS(MeshGeneratorBuffers, Tarvik::Object)

public:
    MeshGeneratorBuffers() = default;

    int32_t vertexCount = 0;
    Tarvik::List<ZorvaEngine::Vector3>* vertexBuffer = nullptr;
};

// Materials drawn in place of others: at most one replacement per original.
class MaterialOverrideTable : public Tarvik::Object
{
    TARVIK_CLASS(MaterialOverrideTable, Tarvik::Object)

public:
    MaterialOverrideTable() = default;

    // Replaces an existing entry of the original.
    void Set(ZorvaEngine::Material* original, ZorvaEngine::Material* replacement);
    // False when the original had no entry.
    bool Remove(ZorvaEngine::Material* original);
    // The replacement, or the material itself.
    ZorvaEngine::Material* Resolve(ZorvaEngine::Material* material) const;
    bool ContainsKey(ZorvaEngine::Material* original) const;
    int32_t get_Count() { return int32_t(m_Entries.size()); }

private:
    GcVector<std::pair<ZorvaEngine::Material*, ZorvaEngine::Material*>> m_Entries;
};

class SkeletonAnimation : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkeletonAnimation, ZorvaEngine::MonoBehaviour)

public:
    using SkeletonHandler = Tarvik::Action<SkeletonAnimation*>;
    using VertexHandler = Tarvik::Action<MeshGeneratorBuffers*>;

    SkeletonAnimation() = default;

    // A new game object of that name's kind with a mesh filter, a mesh renderer and the component over the
    // data asset, initialised.
    static SkeletonAnimation* NewSkeletonAnimationGameObject(SkeletonDataAsset* asset);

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
    // The name of track 0's animation (null when none).
    Tarvik::String* get_AnimationName();
    // Sets that animation on track 0 with the component's loop flag, unless it already plays there; null or
    // empty clears track 0.
    void set_AnimationName(Tarvik::String* value);
    MaterialOverrideTable* get_CustomMaterialOverride();
    void add_UpdateLocal(SkeletonHandler* handler);
    void remove_UpdateLocal(SkeletonHandler* handler);
    void add_OnRebuild(SkeletonHandler* handler);
    void remove_OnRebuild(SkeletonHandler* handler);
    void add_OnPostProcessVertices(VertexHandler* handler);
    void remove_OnPostProcessVertices(VertexHandler* handler);

    SkeletonDataAsset* skeletonDataAsset = nullptr;
    Tarvik::String* initialSkinName = nullptr;
    Tarvik::String* AnimationName = nullptr;
    bool loop = true;
    float timeScale = 1;
    bool freeze = false;
    bool singleSubmesh = false;
    // Mirrors the skeleton at initialisation.
    bool initialFlipX = false, initialFlipY = false;

private:
    Skeleton* m_Skeleton = nullptr;
    AnimationState* m_State = nullptr;
    SkeletonMeshBuilder* m_Builder = nullptr;
    ZorvaEngine::Mesh* m_Mesh = nullptr;
    MaterialOverrideTable* m_Overrides = nullptr;
    MeshGeneratorBuffers* m_Buffers = nullptr;
    SkeletonHandler* m_UpdateLocal = nullptr;
    SkeletonHandler* m_OnRebuild = nullptr;
    VertexHandler* m_OnPostProcessVertices = nullptr;
};
} // namespace Zorva::Kits::Skeletons
