/*
 * Lists the built-in per-renderer shader properties in ten groups and works out where each group
 * sits in a shader's per-draw constant buffer. The builder expects BeginConstantBuffer first, then
 * AddMember for each declared member, then Finish and CopyTo. AddMember looks the name up in the
 * group tables and claims the member's bytes in m_ByteMap; Finish reads that map back to derive
 * each group's start and size. Once a failure is recorded, AddMember ignores further members.
 */
#include "Runtime/Shaders/BuiltinPerRenderer.h"

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cstring>
#include <strings.h>

namespace
{
namespace perdraw
{
// Lies outside the group ids 0 to 9, so a claimed byte never looks free.
constexpr uint8_t kFreeByte = 255;
constexpr int32_t kFloatType = 0;
constexpr int32_t kHalfType = 3;
const char* const kBufferName = "ZorvaPerDraw";

// Each entry holds the name, the register count and whether half precision is allowed. The order
// is the memory layout, since Finish adds up the members in front of the one it found: at full
// precision these start at 0, 64, 128 and 144 and take 160 bytes.
const BuiltinPerRendererProperty kObjectTransform[] = {{"zorva_ObjectToWorld", 4, false},
                                                       {"zorva_WorldToObject", 4, false},
                                                       {"zorva_LODFade", 1, false},
                                                       {"zorva_WorldTransformParams", 1, true}};
const BuiltinPerRendererProperty kRenderingLayer[] = {{"zorva_RenderingLayer", 1, false}};
const BuiltinPerRendererProperty kLightmapPlacement[] = {{"zorva_LightmapST", 1, false},
                                                         {"zorva_DynamicLightmapST", 1, false}};
const BuiltinPerRendererProperty kLightProbes[] = {
    {"zorva_SHAr", 1, true}, {"zorva_SHAg", 1, true}, {"zorva_SHAb", 1, true}, {"zorva_SHBr", 1, true},
    {"zorva_SHBg", 1, true}, {"zorva_SHBb", 1, true}, {"zorva_SHC", 1, true}};
const BuiltinPerRendererProperty kProbeVolume[] = {{"zorva_ProbeVolumeParams", 1, false},
                                                   {"zorva_ProbeVolumeWorldToObject", 4, false},
                                                   {"zorva_ProbeVolumeSizeInv", 1, false},
                                                   {"zorva_ProbeVolumeMin", 1, false}};
const BuiltinPerRendererProperty kProbeOcclusion[] = {{"zorva_ProbesOcclusion", 1, false}};
const BuiltinPerRendererProperty kMotionVectors[] = {
    {"zorva_MatrixPreviousM", 4, false}, {"zorva_MatrixPreviousMI", 4, false}, {"zorva_MotionVectorsParams", 1, false}};
const BuiltinPerRendererProperty kFirstReflectionProbe[] = {{"zorva_SpecCube0_HDR", 1, true}};
const BuiltinPerRendererProperty kSecondReflectionProbe[] = {{"zorva_SpecCube1_HDR", 1, true}};
const BuiltinPerRendererProperty kObjectLights[] = {{"zorva_LightData", 1, true}, {"zorva_LightIndices", 2, true}};

template <size_t N> constexpr BuiltinPerRendererGroup Group(int32_t id, const BuiltinPerRendererProperty (&members)[N])
{
    return BuiltinPerRendererGroup{id, members, int32_t(N)};
}

// An entry's id must equal its index here, because Finish indexes this table with the id read from
// the byte map. It is also the group's bit number in the mask.
const BuiltinPerRendererGroup kGroups[kBuiltinPerRendererGroupCount] = {
    Group(0, kObjectTransform), Group(1, kRenderingLayer),       Group(2, kLightmapPlacement),
    Group(3, kLightProbes),     Group(4, kProbeVolume),          Group(5, kProbeOcclusion),
    Group(6, kMotionVectors),   Group(7, kFirstReflectionProbe), Group(8, kSecondReflectionProbe),
    Group(9, kObjectLights)};

const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}
} // namespace perdraw
} // namespace

bool IsBuiltinPerRendererProperty(const char* name)
{
    int32_t member = 0;
    return FindBuiltinPerRendererProperty(name, member) != nullptr;
}

const BuiltinPerRendererGroup* FindBuiltinPerRendererProperty(const char* name, int32_t& memberIndex)
{
    memberIndex = -1;
    if (name == nullptr)
        return nullptr;
    for (const BuiltinPerRendererGroup& group : perdraw::kGroups)
        for (int32_t m = 0; m < group.memberCount; ++m)
            if (strcasecmp(group.members[m].name, name) == 0)
            {
                memberIndex = m;
                return &group;
            }
    return nullptr;
}

void PerDrawBufferLayout::Reset()
{
    groupMask = 0;
    bufferSize = -1;
    for (int32_t g = 0; g < kBuiltinPerRendererGroupCount; ++g)
    {
        // -1 marks a group the buffer does not contain.
        groupOffsets[g] = -1;
        groupSizes[g] = 0;
    }
    usesHalf = false;
}

PerDrawBufferLayoutBuilder::PerDrawBufferLayoutBuilder() : m_FailureName(kMemString), m_ByteMap(kMemTempJobAlloc)
{
    for (int32_t g = 0; g < kBuiltinPerRendererGroupCount; ++g)
    {
        m_GroupOffsets[g] = -1;
        m_GroupSizes[g] = 0;
    }
}

void PerDrawBufferLayoutBuilder::SetFailure(int32_t code, const char* name)
{
    m_FailureCode = code;
    m_FailureName.assign(name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0);
}

bool PerDrawBufferLayoutBuilder::MemberFails(int32_t code, int32_t name)
{
    SetFailure(code, perdraw::NameOf(name));
    return true;
}

void PerDrawBufferLayoutBuilder::BeginConstantBuffer(int32_t size)
{
    // The first call fixes the size and makes the map; later calls must agree on the size and add
    // their members to the same map.
    if (!m_SeenBuffer)
    {
        m_SeenBuffer = true;
        m_BufferSize = size;
        // A size no device binds gets no byte map: every built-in member of it then ends past the buffer.
        if (size > 0 && size <= kMaxPerDrawBufferSize)
            m_ByteMap.resize_initialized(size_t(size) * 2, perdraw::kFreeByte);
        return;
    }
    if (size != m_BufferSize)
        SetFailure(kPerDrawSizeMismatch, "");
}

// Gives a final answer only after all members were added, since one half member switches the
// sizes. zorva_LightIndices then takes 2 * 8 = 16 bytes instead of 32, while zorva_ObjectToWorld
// stays at 64.
int32_t PerDrawBufferLayoutBuilder::MemberSize(const BuiltinPerRendererProperty& property) const
{
    return property.registers * (m_HalfMembers > 0 && property.allowsHalf ? 8 : 16);
}

void PerDrawBufferLayoutBuilder::AddMember(const PerDrawBufferMember& member)
{
    if (m_FailureCode != kPerDrawOK)
        return;
    // Type and column count are tested before the name, so they bind members that are not built-in
    // too. Those are otherwise skipped and claim no bytes.
    if (member.dataType != perdraw::kFloatType && member.dataType != perdraw::kHalfType)
    {
        MemberFails(kPerDrawNotFloat, member.name);
        return;
    }
    if (member.columns <= 2)
    {
        MemberFails(kPerDrawFewColumns, member.name);
        return;
    }
    int32_t position = 0;
    const BuiltinPerRendererGroup* group = FindBuiltinPerRendererProperty(perdraw::NameOf(member.name), position);
    if (group == nullptr)
        return;
    const BuiltinPerRendererProperty& property = group->members[position];
    const bool half = member.dataType == perdraw::kHalfType;
    // Only properties that allow half are counted, so a full-precision matrix beside
    // half-precision light probes is not mixed precision.
    if (property.allowsHalf)
    {
        if (half)
        {
            ++m_HalfMembers;
            if (member.offset % 8 != 0)
            {
                MemberFails(kPerDrawMisalignedHalf, member.name);
                return;
            }
        }
        else
        {
            ++m_FullMembers;
            if (member.offset % 16 != 0)
            {
                MemberFails(kPerDrawMisalignedFull, member.name);
                return;
            }
        }
    }
    else if (half)
    {
        MemberFails(kPerDrawHalfNotAllowed, member.name);
        return;
    }
    else if (member.offset % 16 != 0)
    {
        MemberFails(kPerDrawMisalignedFull, member.name);
        return;
    }
    const int64_t size = int64_t(property.registers) * (half ? 8 : 16);
    // An offset of -16 passes the alignment test and is caught here. In a 160-byte buffer a
    // one-register full member at 144 just fits; the 64-bit sum cannot wrap.
    if (member.offset < 0 || int64_t(member.offset) + size > int64_t(m_BufferSize) || m_ByteMap.empty())
    {
        MemberFails(kPerDrawPastBufferEnd, member.name);
        return;
    }
    // The map keeps two bytes per buffer byte: owning group and member position. Bytes already
    // held by the same group keep their first position, so a member may be declared again.
    for (int64_t b = member.offset; b < int64_t(member.offset) + size; ++b)
    {
        uint8_t& owner = m_ByteMap[size_t(b) * 2];
        if (owner == perdraw::kFreeByte)
        {
            owner = uint8_t(group->id);
            m_ByteMap[size_t(b) * 2 + 1] = uint8_t(position);
        }
        else if (owner != uint8_t(group->id))
        {
            MemberFails(kPerDrawOverlap, member.name);
            return;
        }
    }
}

void PerDrawBufferLayoutBuilder::Finish()
{
    // Tested first because MemberSize applies a single precision to every member that allows half.
    if (m_HalfMembers > 0 && m_FullMembers > 0)
    {
        SetFailure(kPerDrawMixedPrecision, perdraw::kBufferName);
        return;
    }
    const int32_t bytes = int32_t(m_ByteMap.size() / 2);
    for (int32_t i = 0; i < bytes; ++i)
    {
        const uint8_t g = m_ByteMap[size_t(i) * 2];
        // Going upward, the first byte met of a group begins its lowest declared member; the mask
        // bit skips the rest.
        if (g == perdraw::kFreeByte || (m_GroupMask & (1u << g)) != 0)
            continue;
        const BuiltinPerRendererGroup& group = perdraw::kGroups[g];
        const int32_t position = m_ByteMap[size_t(i) * 2 + 1];
        int32_t size = 0, before = 0;
        for (int32_t m = 0; m < group.memberCount; ++m)
        {
            if (m < position)
                before += MemberSize(group.members[m]);
            size += MemberSize(group.members[m]);
        }
        // The group reserves room for every member, declared or not.
        const int32_t start = i - before;
        // If zorva_SHAb is the first light-probe member found, at 96 in full precision, before is
        // 32, start 64 and size 112, ending at 176. zorva_LODFade found first at 64 gives 64 - 128
        // = -64 and fails.
        if (start < 0 || start + size > bytes)
        {
            SetFailure(kPerDrawOverlap, perdraw::kBufferName);
            return;
        }
        // Room held for undeclared members must not contain another group's declared bytes either.
        for (int32_t b = start; b < start + size; ++b)
        {
            const uint8_t owner = m_ByteMap[size_t(b) * 2];
            if (owner != perdraw::kFreeByte && owner != g)
            {
                SetFailure(kPerDrawOverlap, perdraw::kBufferName);
                return;
            }
        }
        m_GroupMask |= 1u << g;
        m_GroupOffsets[g] = start;
        m_GroupSizes[g] = size;
    }
}

// Copies what was gathered without consulting the failure code; groups not placed keep offset -1
// and size 0.
void PerDrawBufferLayoutBuilder::CopyTo(PerDrawBufferLayout& layout) const
{
    for (int32_t g = 0; g < kBuiltinPerRendererGroupCount; ++g)
    {
        layout.groupOffsets[g] = m_GroupOffsets[g];
        layout.groupSizes[g] = m_GroupSizes[g];
    }
    layout.groupMask = m_GroupMask;
    layout.bufferSize = m_BufferSize;
    layout.usesHalf = m_HalfMembers > 0;
}
