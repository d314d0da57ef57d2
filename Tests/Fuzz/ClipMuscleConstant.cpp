// Fuzzes a clip's stored constant the way a clip takes it: "m_MuscleClipSize" and "m_MuscleClip" are read by
// the fast or the tolerant reader into the clip's chained allocator (the stored size reserving a block), the
// block is checked, and only a block that passes is used as playback uses it: sampled forward and back
// through a key cache, its values copied into a value array through the index table, its deltas and root
// transforms read. Then it is imaged, written and read again, and the copies must pass the check too.
//
// Input: byte 0 holds the options (bit 0 the tolerant reader; bits 1 and 2 the stored version it reads, 0 the
// current one, 1 version 1, 2 version 2), the rest the stream. With an empty corpus folder the target seeds
// it with a built clip.

#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/clip/ClipBuilder.h"
#include "Modules/Animation/kestrane/clip/ClipRootValues.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzKestraneRead.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <fstream>
#include <string>

namespace
{
namespace clipfuzz
{
using namespace kestrane;

TypeTree* s_Trees[3] = {};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void WriteStream(uint32_t size, ClipMuscleConstant*& constant, memory::ChainedAllocator& allocator,
                 dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.SetTransferAllocator(&allocator);
    write.GetCachedWriter().InitWrite(cache);
    TransferMuscleClip(write, size, constant, allocator);
    write.GetCachedWriter().FinishWriting();
}

AnimationCurveTpl<float> SeedCurve(float a, float b)
{
    AnimationCurveTpl<float> curve;
    Keyframe first(0.0f, a), last(1.0f, b);
    first.outSlope = last.inSlope = b - a;
    curve.AddKey(first);
    curve.AddKey(last);
    return curve;
}

void WriteSeeds(const std::string& folder)
{
    memory::ChainedAllocator allocator(4096, kMemAnimation);
    ClipMuscleConstant* constant = CreateRecord<ClipMuscleConstant>(allocator, 16);
    Clip* clip = CreateClip(allocator);
    constant->m_Clip = clip;
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(4, 16);
    for (int i = 0; i < 4; ++i)
        builder->AddFloatCurve(i, SeedCurve((float)i, 2.0f - i));
    builder->Build(clip->m_StreamedClip, allocator);
    StreamedClipBuilder::Destroy(builder);
    DenseClipBuilder dense;
    dense.Init(clip->m_DenseClip, 3, allocator, 0.0f, 1.0f, 10.0f);
    for (int i = 0; i < 3; ++i)
        dense.AddFloatCurve(i, SeedCurve(1.0f, (float)i));
    clip->m_ConstantClip.dataSize = 1;
    clip->m_ConstantClip.data = AllocateArray<float>(allocator, 1);
    constant->m_ValueArrayDeltaCount = 8;
    constant->m_ValueArrayDelta = AllocateArray<ValueDelta>(allocator, 8);
    for (int i = 0; i < 8; ++i)
        constant->m_IndexArray[i * 7] = i;
    const uint32_t size = MeasureClipMuscleConstant(*constant);
    for (uint8_t options : {0, 1, 3, 5})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteStream(size, constant, allocator, bytes);
        std::ofstream out(folder + "/clip" + std::to_string(options) + ".bytes", std::ios::binary);
        out.put((char)options);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

// Playback of a valid block: samples, value copies through the index table, deltas and the root.
void Play(const ClipMuscleConstant& constant, RuntimeBaseAllocator& allocator)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return;
    const uint32_t curves = ClipCurveCount(*clip);
    ClipCache* cache = CreateClipCache(*clip, allocator);
    ClipOutputBuffer* buffer = CreateClipOutputBuffer(*clip, allocator);
    ClipOutputBuffer* second = CreateClipOutputBuffer(*clip, allocator);
    if (cache == nullptr || buffer == nullptr || second == nullptr)
        return;
    for (float t : {0.0f, 0.25f, 0.25f, 1.0f, 1e30f, 0.1f, -5.0f})
        EvaluateClip(*clip, *cache, t, *buffer);
    EvaluateClip<ScalarBlend>(*clip, *cache, 0.5f, *second);

    // The binding code maps each index-table entry to a value only where all of its curves exist.
    ValueArrayConstant* description = CreateValueArrayConstant(kLastType, 4, allocator);
    const uint32_t kinds[4] = {kPositionType, kQuaternionType, kFloatType, kInt32Type};
    for (uint32_t i = 0; i < 4; ++i)
    {
        description->m_ValueArray[i].m_Type = kinds[i];
        description->m_ValueArray[i].m_Index = 0;
    }
    ValueArray* defaults = CreateValueArray(description, allocator);
    ValueArray* values = CreateValueArray(description, allocator);
    ValueArray* stop = CreateValueArray(description, allocator);
    ValueArray* reference = CreateValueArray(description, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(description, allocator);
    ClipValueIndexMap* map = CreateClipValueIndexMap(1, 1, 0, 1, 1, allocator);
    if (defaults == nullptr || values == nullptr || stop == nullptr || reference == nullptr || mask == nullptr ||
        map == nullptr)
        return;
    const int32_t references[2] = {7, 8};
    map->m_ReferenceTable = reinterpret_cast<const uint8_t*>(references);
    map->m_ReferenceCount = 2;
    for (uint32_t slot = 0; slot < kClipIndexArrayCount; slot += 4)
    {
        const int32_t k = constant.m_IndexArray[slot];
        if (k < 0)
            continue;
        map->m_PositionIndex[0] = (uint32_t)k + 3 <= curves ? (int16_t)k : -1;
        map->m_QuaternionIndex[0] = (uint32_t)k + 4 <= curves && slot % 8 == 0 ? (int16_t)k : -1;
        map->m_EulerIndex[0] = (uint32_t)k + 3 <= curves ? (int16_t)k : -1;
        map->m_EulerOrder[0] = (int16_t)(slot % 6);
        map->m_FloatIndex[0] = (int16_t)k;
        map->m_IntIndex[0] = (int16_t)k;
        map->m_IntIsReference[0] = slot % 8 == 0;
        CopyClipValues(*defaults, *buffer, *map, 4, *values, *mask, slot % 3 == 0);
        CopyClipDeltaValues(constant, *map, mask, *values, *stop, *reference);
        ClipRootXforms root;
        GetClipRootXforms(0, 0, constant, *buffer, *second, *map, root);
        xform start, end, pose;
        GetClipRootDeltaXforms(0, 0, -1, constant, *map, nullptr, start, end, pose);
    }
}

bool ReadBack(dynamic_array<uint8_t>& written, memory::ChainedAllocator& allocator)
{
    uint32_t size = 0;
    ClipMuscleConstant* again = nullptr;
    MemoryCacheReader cache(written);
    FastBinaryRead read;
    read.SetTransferAllocator(&allocator);
    read.GetCachedReader().InitRead(cache, 0, written.size());
    TransferMuscleClip(read, size, again, allocator);
    return read.GetCachedReader().End() == written.size() && ValidateClipMuscleConstant(again);
}
} // namespace clipfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace clipfuzz;
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    // The stored trees the tolerant reader meets: the current one, version 1, version 2.
    memory::ChainedAllocator layoutAllocator(4096, kMemAnimation);
    for (int version = 0; version < 3; ++version)
        s_Trees[version] = kestranefuzz::StoredTree("AnimationClip", "m_MuscleClip", version,
                                                    [&](TypeTreeBuilder& builder)
                                                    {
                                                        uint32_t size = 0;
                                                        ClipMuscleConstant* none = nullptr;
                                                        TransferMuscleClip(builder, size, none, layoutAllocator);
                                                    });
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace clipfuzz;
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    memory::ChainedAllocator allocator(4096, kMemAnimation);
    uint32_t clipSize = 0;
    ClipMuscleConstant* constant = nullptr;
    kestranefuzz::ReadStored(bytes, (options & 1) != 0 ? s_Trees[((options >> 1) & 3) % 3] : nullptr, "AnimationClip",
                             allocator,
                             [&](auto& transfer) { TransferMuscleClip(transfer, clipSize, constant, allocator); });
    if (!ValidateClipMuscleConstant(constant))
        return 0;
    Play(*constant, allocator);

    // Imaged: the copy is the same block wherever it lies.
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(*constant, image);
    ClipMuscleConstant* copy = CopyBlobImage<ClipMuscleConstant>(image, allocator);
    if (copy == nullptr || !ValidateClipMuscleConstant(copy))
        __builtin_trap();
    Play(*copy, allocator);

    // Written and read again: what passed the check passes it again.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteStream(clipSize, constant, allocator, written);
    if (!ReadBack(written, allocator))
        __builtin_trap();
    return 0;
}
