#pragma once
// The built-in per-renderer properties a shader may gather into its "ZorvaPerDraw" constant buffer (object
// matrices, lightmap placement, probe coefficients and the like), in ten fixed groups, and the builder that
// checks one shader's "ZorvaPerDraw" buffers against them: which groups the buffers hold, where each group
// starts, how large it is, and whether its members are in half precision. The first failure is kept as a
// code with the property's name; the loader decides what a failure means for drawing.
//
//   PerDrawBufferLayoutBuilder builder;
//   builder.BeginConstantBuffer(size);          // once per "ZorvaPerDraw" buffer of a program
//   builder.AddMember(member);                  // each member of that buffer
//   builder.Finish();
//   builder.CopyTo(layout);

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum : int32_t
{
    kBuiltinPerRendererGroupCount = 10,
    // Larger than any constant buffer a device binds: a bigger "ZorvaPerDraw" gets no byte map.
    kMaxPerDrawBufferSize = 65536,
};

// Failure codes of the per-draw check.
enum PerDrawLayoutFailure : int32_t
{
    kPerDrawOK = 0,
    kPerDrawFewColumns = 3,
    kPerDrawMisalignedFull = 4,
    kPerDrawMisalignedHalf = 5,
    kPerDrawPastBufferEnd = 6,
    kPerDrawOverlap = 7,
    kPerDrawSizeMismatch = 8,
    kPerDrawNotFloat = 13,
    kPerDrawHalfNotAllowed = 17,
    kPerDrawMixedPrecision = 18,
};

struct BuiltinPerRendererProperty
{
    const char* name;
    // Four-component registers the property takes.
    int32_t registers;
    bool allowsHalf;
};

struct BuiltinPerRendererGroup
{
    int32_t id;
    const BuiltinPerRendererProperty* members;
    int32_t memberCount;
};

// Whether a name is any member of the table (ASCII case ignored).
bool IsBuiltinPerRendererProperty(const char* name);
// The group holding the property, with the member's position in it; null when the name is not in the table.
const BuiltinPerRendererGroup* FindBuiltinPerRendererProperty(const char* name, int32_t& memberIndex);

// One member of a "ZorvaPerDraw" buffer as a program declares it.
struct PerDrawBufferMember
{
    // FastPropertyName id.
    int32_t name;
    int32_t offset;
    int32_t arraySize;
    // 0 float, 3 half; other codes are other component types.
    int32_t dataType;
    int32_t rows;
    int32_t columns;
};

// What the shader keeps of the check.
struct PerDrawBufferLayout
{
    uint32_t groupMask;
    int32_t bufferSize;
    int32_t groupOffsets[kBuiltinPerRendererGroupCount];
    int32_t groupSizes[kBuiltinPerRendererGroupCount];
    bool usesHalf;

    PerDrawBufferLayout() { Reset(); }
    // No groups, no buffer (-1), offsets -1, sizes 0, no half.
    void Reset();
};

class PerDrawBufferLayoutBuilder
{
public:
    PerDrawBufferLayoutBuilder();
    ~PerDrawBufferLayoutBuilder() = default;
    PerDrawBufferLayoutBuilder(const PerDrawBufferLayoutBuilder&) = delete;
    PerDrawBufferLayoutBuilder& operator=(const PerDrawBufferLayoutBuilder&) = delete;

    // The first buffer sets the size; a later one of another size fails with 8.
    void BeginConstantBuffer(int32_t size);
    // Ignored once a failure is recorded.
    void AddMember(const PerDrawBufferMember& member);
    // Places the groups; fails with 18 or 7.
    void Finish();
    void CopyTo(PerDrawBufferLayout& layout) const;

    int32_t GetFailureCode() const { return m_FailureCode; }
    const core::string& GetFailureName() const { return m_FailureName; }
    // The shader's batching analysis keeps its own findings here, the last one winning.
    void SetFailure(int32_t code, const char* name);
    uint32_t GetGroupMask() const { return m_GroupMask; }
    int32_t GetBufferSize() const { return m_BufferSize; }

private:
    bool MemberFails(int32_t code, int32_t name);
    int32_t MemberSize(const BuiltinPerRendererProperty& property) const;

    uint32_t m_GroupMask = 0;
    int32_t m_FailureCode = kPerDrawOK;
    core::string m_FailureName;
    int32_t m_BufferSize = 0;
    bool m_SeenBuffer = false;
    int32_t m_HalfMembers = 0;
    int32_t m_FullMembers = 0;
    // Two bytes per buffer byte: the owning group (255 free), then the member's position in its group.
    dynamic_array<uint8_t> m_ByteMap;
    int32_t m_GroupOffsets[kBuiltinPerRendererGroupCount];
    int32_t m_GroupSizes[kBuiltinPerRendererGroupCount];
};
