#pragma once
// A controller's animated values bound to the objects below one Animator: one bound curve per transform,
// float, integer and object-reference binding of the set, in one block; the value array that mirrors them;
// and per avatar skeleton node where its position, rotation and scale sit in that array. Constant transform
// bindings that already hold their values in the scene are dropped when the Animator allows it. The writers
// put the values back into the scene, marking only what changed and telling each changed object once.

#include "Modules/Animation/SkeletonTransformBindings.h"
#include "Modules/Animation/kestrane/clip/ClipValues.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;
struct AnimationSetBindings;
namespace kestrane
{
struct AvatarConstant;
struct Skeleton;
struct SkeletonPose;
struct ValueArray;
struct ValueArrayConstant;
} // namespace kestrane

// Where one skeleton node's values sit in the value array's position, quaternion and scale parts.
using NodeValueIndex = kestrane::SkeletonNodeBinding;

struct BoundValueArray
{
    kestrane::ValueArrayConstant* description = nullptr;
    kestrane::ValueArray* values = nullptr;
    // One per avatar skeleton node; null without a skeleton.
    NodeValueIndex* nodeIndices = nullptr;
    const AnimationSetBindings* source = nullptr;
};

// The curves' bindType holds the transform kind (1 to 4) in the transform array.
struct ControllerBindings
{
    uint64_t transformCount = 0;
    BoundCurve* transformCurves = nullptr;
    uint64_t floatCount = 0;
    BoundCurve* floatCurves = nullptr;
    uint64_t intCount = 0;
    BoundCurve* intCurves = nullptr;
    uint64_t objectReferenceCount = 0;
    BoundCurve* objectReferenceCurves = nullptr;
    // Optimised form: per exposed transform, whether its bone or an ancestor below the human has scale.
    uint8_t* scaleAnimated = nullptr;
    BoundValueArray* values = nullptr;
    uint8_t constantOnly = 0;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};
static_assert(sizeof(ControllerBindings) <= 96, "the header fits the block's fixed part");

ControllerBindings* BindControllerToHierarchy(const AnimationSetBindings& set, Transform& root,
                                              const kestrane::AvatarConstant& avatar, bool allowConstantOptimization,
                                              RuntimeBaseAllocator& allocator);
ControllerBindings* BindControllerOptimized(const AnimationSetBindings& set, Transform& root,
                                            const kestrane::AvatarConstant& avatar,
                                            const SkeletonTransformBindings& exposed, bool allowConstantOptimization,
                                            RuntimeBaseAllocator& allocator);
// Null is ignored.
void DestroyControllerBindings(ControllerBindings* bindings, RuntimeBaseAllocator& allocator);

// One past the last constant binding the scene does not already hold; map null in the optimised form.
uint32_t CountTransformBindingsToKeep(const AnimationSetBindings& set, const dynamic_array<TransformPathEntry>& paths,
                                      const int32_t* map, const kestrane::AvatarConstant& avatar, bool hierarchy);
void FillNodeValueIndices(const AnimationSetBindings& set, const kestrane::Skeleton& skeleton, uint32_t keep,
                          const int32_t* map, const dynamic_array<TransformPathEntry>& paths, bool hierarchy,
                          NodeValueIndex* indices);
void ReadBoundValues(const ControllerBindings& bindings, const kestrane::AvatarConstant& avatar, bool hierarchy);
// Gives the kept constant transform bindings their constant values in an evaluated value array: the clips
// never sample those curves. The dropped ones have no value; the scene holds theirs.
void StoreConstantTransformValues(const ControllerBindings& bindings, kestrane::ValueArray& values);

BoundValueArray* CreateBoundValueArray(const AnimationSetBindings* source, const kestrane::ValueArrayConstant& values,
                                       uint32_t count, const kestrane::AvatarConstant& avatar,
                                       RuntimeBaseAllocator& allocator);
void DestroyBoundValueArray(BoundValueArray* array, RuntimeBaseAllocator& allocator);

// The writers. Each changed target object gets one AwakeFromLoad of mode 16 per run of changed curves on it.
void WriteFloatBindings(const ControllerBindings& bindings, const kestrane::ValueArray& values);
void WriteIntBindings(const ControllerBindings& bindings, const kestrane::ValueArray& values);
void WriteObjectReferenceBindings(const ControllerBindings& bindings, const kestrane::ValueArray& values);
void WritePoseToSkeletonTransforms(const SkeletonTransformBindings& bindings, const kestrane::SkeletonPose& pose,
                                   uint32_t firstNode, uint64_t extraChanges);
void WriteTransformBindings(const ControllerBindings& bindings, const kestrane::ValueArray& values, const Transform* skip,
                            uint64_t extraChanges);

// The transform curves of a binding grouped by their target, made once per binding: a write through them
// looks each transform up once and marks its changes in one walk over its descendants. The target is read
// from the curve at each write, as a destroyed target leaves its curves.
struct TransformWrite
{
    // A curve of the transform, in the binding's transform curves.
    uint32_t curve;
    // The value slot of its position, rotation and scale; -1 where the transform has no such curve.
    int32_t slots[3];
};
// Empty when a transform has two curves of one kind (an Euler and a quaternion rotation): those write in
// curve order.
void BuildTransformWrites(const ControllerBindings& bindings, dynamic_array<TransformWrite>& writes);
// The same writes as WriteTransformBindings, through the grouped curves when there are any.
void WriteTransformBindings(const ControllerBindings& bindings, const dynamic_array<TransformWrite>& writes,
                            const kestrane::ValueArray& values, const Transform* skip, uint64_t extraChanges);
// True when something changed.
bool WriteRootTransform(const ControllerBindings& bindings, const kestrane::ValueArray& values, Transform& root,
                        bool skipPositionAndRotation, uint64_t extraChanges);
