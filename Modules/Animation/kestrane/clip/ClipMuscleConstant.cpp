/*
 * Serialises the clip constant, measures it, and checks a loaded one before it is sampled.
 * TransferMuscleClip moves the size first and then the block, so that a reader can reserve memory
 * before it creates the constant, whose Transfer then handles the fields.
 * ValidateClipMuscleConstant works on the finished block: it checks the streamed and dense parts,
 * adds up their curves, and holds the index table and the per-curve arrays against that total.
 */
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cmath>
#include <limits>
#include <new>

namespace kestrane
{
// The order of the calls is the stored order, so a field moved here changes the layout that the
// binary passes read and write. A change of layout needs a new version number and a conversion for
// older data.
template <class TransferFunction> void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_StopX, "m_StopX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
    transfer.Transfer(m_Clip, "m_Clip");
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    TransferStaticArray(transfer, "m_IndexArray", m_IndexArray);
    TransferArray(transfer, "m_ValueArrayDelta", m_ValueArrayDeltaCount, m_ValueArrayDelta);
    TransferArray(transfer, "m_ValueArrayReferencePose", m_ValueArrayReferencePoseCount, m_ValueArrayReferencePose);
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    // Conversion of older versions is compiled into the SafeBinaryRead pass alone; the other
    // passes take the data as the current version. Each conversion has to follow the fields it
    // uses, as they must have been read by then.
    constexpr bool tolerant = std::is_same_v<TransferFunction, SafeBinaryRead>;
    // Version 1 had one loop flag.
    if constexpr (tolerant)
        if (transfer.IsVersionAtMost(1))
            m_LoopTime = m_LoopBlend;
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_StartAtOrigin, "m_StartAtOrigin");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    // The flags before this are single bools, so the position is brought back to an aligned one
    // after them.
    transfer.Align();

    // Version 2 lacked three attribute slots before slot 51: the later entries move up past them.
    if constexpr (tolerant)
        if (transfer.IsVersionAtMost(2))
            for (int32_t i = 196; i >= 48; --i)
                m_IndexArray[i + 3] = m_IndexArray[i];
}

KESTRANE_INSTANTIATE_TRANSFER(ClipMuscleConstant)

uint32_t MeasureClipMuscleConstant(ClipMuscleConstant& constant)
{
    // Writes the whole block into temporary memory and takes the length, so a call costs as much
    // as a full write.
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    WriteBlobImage(constant, scratch);
    return (uint32_t)scratch.size();
}

// Does nothing in the ReferenceRemapTransfer pass, so size and constant stay as they are there.
// The other passes visit the size and then the block, even when no constant exists, so the layout
// is the same in either case.
template <class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, uint32_t& size, ClipMuscleConstant*& constant,
                        memory::ChainedAllocator& allocator)
{
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
    {
        // Building a type tree needs the layout and no stored values, so a missing constant is
        // described through a temporary and the clip's pointer stays null.
        transfer.Transfer(size, "m_MuscleClipSize");
        if (constant != nullptr)
            transfer.Transfer(*constant, "m_MuscleClip");
        else
        {
            ClipMuscleConstant temporary;
            transfer.Transfer(temporary, "m_MuscleClip");
        }
    }
    else
    {
        // The size must come before the block, because the reservation below depends on it. A
        // writing pass with no constant also goes through the creation below and writes the
        // default one it made.
        transfer.Transfer(size, "m_MuscleClipSize");
        if (constant == nullptr)
        {
            // A stored size is outside data: it may ask for no more than the constant could take from the
            // rest of the stream, or the block is read into ordinary blocks.
            bool reserve = true;
            // With 1000 bytes left in the stream, sizes up to 3472 are reserved. A larger size
            // skips the reservation, but the block is still read. The sum is made in 64 bits so
            // that it cannot wrap.
            if constexpr (kIsReadingPass<TransferFunction>)
                reserve = size <= (uint64_t)kClipMuscleConstantFixedSize + transfer.GetCachedReader().GetRemaining();
            if (reserve)
                allocator.Reserve(size);
            // Allocating after the reservation lets the constant be taken from the reserved
            // memory. The memory belongs to the allocator, so the constant is built in place and
            // not deleted on its own.
            if (void* memory = allocator.Allocate(sizeof(ClipMuscleConstant), 16))
                constant = new (memory) ClipMuscleConstant();
        }
        if (constant != nullptr)
            transfer.Transfer(*constant, "m_MuscleClip");
        else
        {
            // Without memory the fields are still consumed, into a temporary, so that whatever
            // follows in the stream is read from the right position. The constant stays null.
            ClipMuscleConstant temporary;
            transfer.Transfer(temporary, "m_MuscleClip");
        }
    }
}

// The template body lives in this source file, so a pass can link against it only if it is
// instantiated here.
template void TransferMuscleClip(FastBinaryWrite&, uint32_t&, ClipMuscleConstant*&, memory::ChainedAllocator&);
template void TransferMuscleClip(FastBinaryRead&, uint32_t&, ClipMuscleConstant*&, memory::ChainedAllocator&);
template void TransferMuscleClip(SafeBinaryRead&, uint32_t&, ClipMuscleConstant*&, memory::ChainedAllocator&);
template void TransferMuscleClip(TypeTreeBuilder&, uint32_t&, ClipMuscleConstant*&, memory::ChainedAllocator&);
template void TransferMuscleClip(ReferenceRemapTransfer&, uint32_t&, ClipMuscleConstant*&, memory::ChainedAllocator&);

namespace
{
// Walks the stream as a frame header followed by its keys, until a frame with no keys. That
// closing frame must be at +infinity, end exactly at the last word, and follow at least as many
// keys as there are curves. A clip with no streamed curves passes without its data being looked
// at.
bool StreamIsSound(const StreamedClip& streamed)
{
    if (streamed.curveCount == 0)
        return true;
    const uint64_t words = streamed.dataSize;
    if (words == 0 || streamed.data.IsNull() || words * 4 > (uint64_t)std::numeric_limits<int32_t>::max())
        return false;
    const uint32_t* stream = streamed.data.Get();
    float previous = -std::numeric_limits<float>::infinity();
    // The first frame has nothing to be compared with, so it may lie at -infinity. A NaN there is
    // caught one frame later, since no time compares greater than NaN.
    bool first = true;
    uint64_t at = 0, keyTotal = 0;
    while (at + kStreamedFrameWords <= words)
    {
        const StreamedClipFrame* frame = reinterpret_cast<const StreamedClipFrame*>(stream + at);
        // Ascending: NaN fails here too.
        if (!first && !(frame->time > previous))
            return false;
        first = false;
        previous = frame->time;
        // Every curve has a key at least: a curve count beyond the keys would size caches past the data.
        if (frame->keyCount == 0)
            return std::isinf(frame->time) && frame->time > 0.0f && at + kStreamedFrameWords == words &&
                   streamed.curveCount <= keyTotal;
        // The key count is checked before any key is touched. The loop condition guarantees that
        // the header fits, so the subtraction cannot go below zero, and the product is made in 64
        // bits.
        if (frame->keyCount < 0 || (uint64_t)frame->keyCount * kStreamedKeyWords > words - at - kStreamedFrameWords)
            return false;
        const StreamedClipKey* keys = reinterpret_cast<const StreamedClipKey*>(frame + 1);
        for (int32_t k = 0; k < frame->keyCount; ++k)
            if (keys[k].curveIndex < 0 || (uint32_t)keys[k].curveIndex >= streamed.curveCount)
                return false;
        keyTotal += (uint64_t)frame->keyCount;
        // At least one key was accepted, so the position always advances and the walk ends.
        at += kStreamedFrameWords + (uint64_t)frame->keyCount * kStreamedKeyWords;
    }
    // The words ran out before a closing frame was found.
    return false;
}

bool DenseIsSound(const DenseClip& dense)
{
    if (dense.m_CurveCount == 0)
        return true;
    if (dense.m_FrameCount < 1)
        return false;
    // The match must be exact: 3 curves over 10 frames need 30 samples. The product is made in 64
    // bits, after the frame count is known to be positive.
    return (uint64_t)dense.m_CurveCount * (uint64_t)dense.m_FrameCount == dense.m_SampleArraySize &&
           !dense.m_SampleArray.IsNull();
}
} // namespace

bool ValidateClipMuscleConstant(const ClipMuscleConstant* constant)
{
    if (constant == nullptr)
        return false;
    // Stays 0 when there is no clip. Then the block passes only if every index is -1 and both
    // per-curve arrays are empty.
    uint64_t curves = 0;
    if (const Clip* clip = constant->m_Clip.Get())
    {
        if (!StreamIsSound(clip->m_StreamedClip) || !DenseIsSound(clip->m_DenseClip))
            return false;
        if (clip->m_ConstantClip.dataSize > 0 && clip->m_ConstantClip.data.IsNull())
            return false;
        curves =
            (uint64_t)clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.dataSize;
    }
    // -1 marks a slot without a curve; any other negative value is rejected.
    for (int32_t index : constant->m_IndexArray)
        if (index != -1 && (index < 0 || (uint64_t)index >= curves))
            return false;
    // Each array is either absent or complete: with 12 curves, a count of 0 or 12 passes and 5
    // fails.
    const uint32_t deltas = constant->m_ValueArrayDeltaCount;
    const uint32_t references = constant->m_ValueArrayReferencePoseCount;
    if (deltas != 0 && (deltas != curves || constant->m_ValueArrayDelta.IsNull()))
        return false;
    return references == 0 || (references == curves && !constant->m_ValueArrayReferencePose.IsNull());
}
} // namespace kestrane
