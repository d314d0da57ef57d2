/*
 * Keeps a fixed array of pointers to the declared vertex formats and gives each one a
 * MeshVertexFormat on request. Constructors append to the array or, once it is full, only raise a
 * dropped count; the destructor undoes whichever of the two happened. Resolving hands each listed
 * format's channel table to the format manager. Clearing nulls the results but keeps the
 * registrations, so a later resolve can fill them again.
 */
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"

#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
namespace staticmeshvertexformat_detail
{
// Zero before any static constructor runs, so declarations may come in any order.
StaticMeshVertexFormat* s_Formats[StaticMeshVertexFormat::kMaxFormats];
int s_FormatCount;
int s_DroppedCount;

enum : uint8_t
{
    kKindChannelMask = 0,
    kKindChannelTable = 1,
};
} // namespace staticmeshvertexformat_detail
} // namespace

using namespace staticmeshvertexformat_detail;

StaticMeshVertexFormat::StaticMeshVertexFormat(uint32_t channelMask)
    : m_Kind(kKindChannelMask), m_ChannelMask(channelMask), m_Channels(), m_VertexFormat(nullptr)
{
    Register();
}

StaticMeshVertexFormat::StaticMeshVertexFormat(const VertexChannelsInfo& channels)
    : m_Kind(kKindChannelTable), m_ChannelMask(0), m_Channels(channels), m_VertexFormat(nullptr)
{
    Register();
}

StaticMeshVertexFormat::~StaticMeshVertexFormat()
{
    for (int i = 0; i < s_FormatCount; ++i)
    {
        if (s_Formats[i] != this)
            continue;
        // Closing the gap keeps the declaration order and leaves indices 0 to s_FormatCount - 1
        // usable: removing B from A, B, C gives A, C and nulls slot 2.
        for (int j = i + 1; j < s_FormatCount; ++j)
            s_Formats[j - 1] = s_Formats[j];
        s_Formats[--s_FormatCount] = nullptr;
        return;
    }
    // An instance that is not in the list was one Register only counted, so the count goes down
    // instead.
    if (s_DroppedCount > 0)
        --s_DroppedCount;
}

void StaticMeshVertexFormat::Register()
{
    if (s_FormatCount < kMaxFormats)
        s_Formats[s_FormatCount++] = this;
    else
        ++s_DroppedCount;
}

VertexChannelsInfo StaticMeshVertexFormat::GetChannels() const
{
    if (m_Kind == kKindChannelTable)
        return m_Channels;
    VertexChannelsInfo channels;
    // The mask is expanded on each call; the stored table stays default-constructed for this kind.
    MakeDefaultPackedChannelLayout(channels, m_ChannelMask, 0);
    return channels;
}

int StaticMeshVertexFormat::GetFormatCount()
{
    return s_FormatCount;
}

StaticMeshVertexFormat* StaticMeshVertexFormat::GetFormat(int index)
{
    return index >= 0 && index < s_FormatCount ? s_Formats[index] : nullptr;
}

int StaticMeshVertexFormat::GetDroppedFormatCount()
{
    return s_DroppedCount;
}

void ResolveStaticMeshVertexFormats()
{
    if (s_DroppedCount > 0)
        ErrorStringMsg("Too many static mesh vertex formats: %d declared, room for %d", s_FormatCount + s_DroppedCount,
                       int(StaticMeshVertexFormat::kMaxFormats));
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    for (int i = 0; i < s_FormatCount; ++i)
        s_Formats[i]->m_VertexFormat = manager.GetMeshVertexFormat(s_Formats[i]->GetChannels());
}

void ClearStaticMeshVertexFormats()
{
    for (int i = 0; i < s_FormatCount; ++i)
        s_Formats[i]->m_VertexFormat = nullptr;
}
