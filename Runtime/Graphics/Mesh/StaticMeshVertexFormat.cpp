#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"

namespace
{
// Zero before any static constructor runs, so declarations may come in any order.
StaticMeshVertexFormat* s_Formats[StaticMeshVertexFormat::kMaxFormats];
int s_FormatCount;
} // namespace

StaticMeshVertexFormat::StaticMeshVertexFormat(uint32_t channelMask)
    : m_ChannelMask(channelMask), m_VertexFormat(nullptr)
{
    if (s_FormatCount < kMaxFormats)
        s_Formats[s_FormatCount++] = this;
}

int StaticMeshVertexFormat::GetFormatCount()
{
    return s_FormatCount;
}

StaticMeshVertexFormat* StaticMeshVertexFormat::GetFormat(int index)
{
    return index >= 0 && index < s_FormatCount ? s_Formats[index] : nullptr;
}
