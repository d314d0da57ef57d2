#pragma once
// The relocatable block behind an animation clip: its delta pose, root and foot transforms at the ends, loop
// and mirror settings, the table from animator attribute slots to curve indices, per-curve start and stop
// values and reference pose, and the curves themselves (Clip). A clip keeps the block and every sub-block
// of it in a chained allocator of its own and stores the block's measured size beside it, so that a reader
// can take it from one reserved block.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/math/xform.h"

#include <cstdint>

namespace kestrane
{
namespace memory
{
class ChainedAllocator;
}

constexpr uint32_t kClipIndexArrayCount = 200;

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr size_t kStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

struct alignas(16) ClipMuscleConstant
{
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_StopX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float3 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kClipIndexArrayCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        for (int32_t& index : m_IndexArray)
            index = -1;
    }

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(ClipMuscleConstant) == 2400, "the clip constant is read in place");

// The measured size of a constant with a Clip and no sub-block: its own 2400 bytes and the Clip's 72.
constexpr uint32_t kClipMuscleConstantFixedSize = 2472;

// The bytes the constant with all its sub-blocks takes laid out in one piece: what m_MuscleClipSize stores.
uint32_t MeasureClipMuscleConstant(ClipMuscleConstant& constant);

// "m_MuscleClipSize" and "m_MuscleClip" of a clip, in every pass. size and constant are the clip's members,
// allocator its chained allocator; the caller sets the transfer's allocator to it. A reader reserves the
// stored size before it creates a missing constant, unless the size is more than the stream could hold.
template <class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, uint32_t& size, ClipMuscleConstant*& constant,
                        memory::ChainedAllocator& allocator);

// Whether a read block can be sampled and mapped without reading outside it: the key stream forms frames
// that fit, ascend and end with the +infinity frame; the dense samples number curves x frames; every index
// entry names a curve of the clip; the delta and reference arrays are empty or have one entry per curve. A
// block that fails counts as none.
bool ValidateClipMuscleConstant(const ClipMuscleConstant* constant);
} // namespace kestrane
