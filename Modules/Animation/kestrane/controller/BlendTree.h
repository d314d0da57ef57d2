#pragma once
// Blend-tree weights: which leaves of a state's blend tree play, how much, and how long the blend lasts.
// Inner nodes weigh their children by one or two float parameters (1D thresholds, three 2D kinds) or by one
// parameter per child (direct); a leaf's weight is the product of the weights on its path. Evaluation
// allocates nothing: the output and the workspace are sized when the controller's workspace is made.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

namespace kestrane
{
struct BlendTreeConstant;
struct Blend1dDataConstant;
struct Blend2dDataConstant;
struct BlendDirectDataConstant;
struct ClipMuscleConstant;
struct ValueArray;
struct ValueArrayConstant;

// The controller's clips by clip ID; a missing clip or one without data plays no time.
struct ControllerClipList
{
    uint32_t count = 0;
    const ClipMuscleConstant* const* clips = nullptr;
};

struct BlendTreeInput
{
    const ValueArrayConstant* values = nullptr;
    const ValueArray* current = nullptr;
};

struct BlendTreeLeaf
{
    float weight = 0.0f;
    // -1 ends the filled records.
    int32_t clipID = 0;
    float inverseDuration = 1.0f;
    bool mirror = false;
    float cycleOffset = 0.0f;
    // Among all leaf nodes in node order, those of weight 0 counted too.
    int32_t leafIndex = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* leaves = nullptr;
    uint32_t capacity = 0;
    float duration = 0.0f;
};

struct Vector2Pair
{
    float a = 0.0f;
    float b = 0.0f;
};

struct BlendTreeWorkspace
{
    uint32_t size = 0;
    float* nodeWeights = nullptr;
    float* childWeights = nullptr;
    int32_t* intScratch = nullptr;
    Vector2Pair* pairScratch = nullptr;
};

BlendTreeInput* CreateBlendTreeInput(RuntimeBaseAllocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, RuntimeBaseAllocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator);
// size: the largest node or child count of the trees it serves.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t size, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeBaseAllocator& allocator);

// Fills the output with the leaves of positive weight in node order and the blended duration (1 when no
// leaf weighs anything).
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const ControllerClipList& clips);

// Leaves reachable from the root, a node counted once for every path to it.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree);
// The larger of the node count and every node's child count.
uint32_t BlendTreeWorkspaceSize(const BlendTreeConstant& tree);

// Child weights of one node, count of them.
void GetWeightsSimple1D(const Blend1dDataConstant& data, float x, float* weights, uint32_t count);
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, Vector2f p, float* weights, uint32_t count);
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, Vector2f p, float* weights,
                                   Vector2Pair* angleScratch, uint32_t count);
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, Vector2f p, float* weights,
                                 Vector2Pair* differenceScratch, uint32_t count);
void GetWeightsDirect(const BlendDirectDataConstant& data, const BlendTreeInput& input, float* weights, uint32_t count);
} // namespace kestrane
