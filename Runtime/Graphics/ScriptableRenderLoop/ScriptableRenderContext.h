#pragma once
// The scriptable render pipeline's side of the engine, as far as shaders and materials reach it: the check of
// a program's per-instance constant buffer for the standard instancing layout, and the pipeline's default
// materials. No pipeline asset can be configured until the graphics settings exist, so no pipeline is ever
// active and its default materials are none.

#include <cstdint>

class Material;
struct ConstantBuffer;

enum : uint32_t
{
    kInstancingObjectToWorld = 1u << 0,
    kInstancingWorldToObject = 1u << 1,
    kInstancingPreviousMatrix = 1u << 2,
    kInstancingPreviousMatrixInverse = 1u << 3,
    // A layout other than the standard one.
    kInstancingNonStandard = 1u << 31,
};

// 0 with stride 0 for a buffer not named "ZorvaInstancing_PerDraw0"; kInstancingNonStandard unless it holds
// exactly one structure array; otherwise the structure's stride and the OR of its members' bits. Any thread.
uint32_t GetInstancingPerDrawLayout(const ConstantBuffer& buffer, int32_t& stride);

// The active pipeline's default material of a kind (0 to 7), or none.
Material* GetRenderPipelineDefaultMaterial(int32_t kind);
