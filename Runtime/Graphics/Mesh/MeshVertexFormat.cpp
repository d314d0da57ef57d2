/*
 * Builds vertex declarations that match what a shader requests with what a mesh stores, and
 * supplies substitutes for missing channels. A format object exists once per distinct channel
 * layout and caches its declarations by request class, so similar requests share one. A missing
 * texture coordinate can borrow an earlier one, while other gaps read a default stream placed
 * after the mesh's own. The functions that append default streams have to be given the same masks
 * as the ones that build the table, or stream numbers and buffers no longer agree.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace
{
namespace meshvertexformat_detail
{
RuntimeStatic<MeshVertexFormatManager> s_MeshVertexFormatManager(kMemManager, alignof(MeshVertexFormatManager),
                                                                 "Managers", "MeshVertexFormatManager");

constexpr uint32_t kNormalTangentColor =
    (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent) | (1u << kVertexChannelColor);
constexpr uint32_t kTexCoords01 = (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTexCoord1);
constexpr uint32_t kTexCoords0123 = 0xFu << kVertexChannelTexCoord0;
constexpr uint32_t kTexCoords4567 = 0xF0u << kVertexChannelTexCoord0;

// Relies on the eight texture coordinate channels having consecutive numbers.
bool IsTexCoord(int channel)
{
    return channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord7;
}

// Where a channel reads the kind-0 default stream: white colour at 4, normal at 8, tangent at 12, blend
// weights at 16, zeros at 0 for the rest; the blend indices as integers.
ChannelInfo DefaultStreamChannel(int channel, uint8_t stream, uint8_t highDimension)
{
    uint8_t offset = 0;
    switch (channel)
    {
    case kVertexChannelNormal:
        offset = 8;
        break;
    case kVertexChannelTangent:
        offset = 12;
        break;
    case kVertexChannelColor:
        offset = 4;
        break;
    case kVertexChannelBlendWeights:
        offset = 16;
        break;
    default:
        break;
    }
    const uint8_t format = channel == kVertexChannelBlendIndices ? kVertexFormatUInt8 : kVertexFormatUNorm8;
    // The low four bits set the dimension to 4 while the high four are carried over: 0x32 becomes
    // 0x34.
    return ChannelInfo{stream, offset, format, uint8_t((highDimension & 0xF0) | 4)};
}

// The kind a missing channel reads in the bare-table variant.
int DefaultKindFor(int channel, bool floatNormals)
{
    // The result also indexes the two-element table of stream numbers, so the kinds must stay 0
    // and 1.
    return floatNormals && (channel == kVertexChannelNormal || channel == kVertexChannelTangent)
               ? kDefaultVertexStreamFloatNormals
               : kDefaultVertexStreamBytes;
}

// The stream of each default kind as BuildChannelsWithDefaults numbers them (-1: not used), and how many.
int NumberDefaultStreams(uint32_t requested, uint32_t available, bool floatNormals, int firstFreeStream,
                         int streamOfKind[2])
{
    // Numbers are given in the order in which the kinds first turn up, from the lowest missing
    // channel upwards. With 2 as the first free stream, the first kind met gets 2, the other gets
    // 3, and the function returns 2.
    streamOfKind[0] = streamOfKind[1] = -1;
    int used = 0;
    for (uint32_t missing = requested & ~available & kVertexChannelMaskAll; missing != 0; missing &= missing - 1)
    {
        const int kind = DefaultKindFor(__builtin_ctz(missing), floatNormals);
        if (streamOfKind[kind] < 0)
            streamOfKind[kind] = firstFreeStream + used++;
    }
    return used;
}
} // namespace meshvertexformat_detail
} // namespace

using namespace meshvertexformat_detail;

MeshVertexFormat::MeshVertexFormat(const VertexChannelsInfo& channels)
    : m_Channels(channels), m_Declarations(), m_ChannelMask(0), m_StreamCount(0), m_DeclarationDevice(nullptr)
{
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = channels.channels[channel];
        if (!info.IsValid())
            continue;
        m_ChannelMask |= 1u << channel;
        // This is the highest stream index plus one, not the number of streams in use: channels in
        // streams 0 and 2 give 3.
        m_StreamCount = std::max<uint8_t>(m_StreamCount, uint8_t(info.stream + 1));
    }
}

// Packs a request into four bits that index the declaration cache: bit 0 for a missing normal,
// tangent or colour, bits 1 and 2 for the range of missing texture coordinates, bit 3 for
// skinning. A missing colour and second texture coordinate without skinning give 1 + 2 = 3.
int MeshVertexFormat::GetRequestClass(uint32_t requested, uint32_t available)
{
    const uint32_t missing = requested & ~available;
    int requestClass = (missing & kNormalTangentColor) != 0 ? 1 : 0;
    const uint32_t missingTexCoords = missing & kVertexChannelMaskTexCoords;
    if (missingTexCoords != 0)
    {
        // The widest range is tested first: one missing coordinate among 4 to 7 selects range 3,
        // whatever else is missing.
        if (missingTexCoords & kTexCoords4567)
            requestClass |= 3 << 1;
        else if ((missingTexCoords & ~kTexCoords01) == 0)
            requestClass |= 1 << 1;
        else
            requestClass |= 2 << 1;
    }
    // Looks at the requested channels, not the missing ones, because skin channels are left out of
    // the declaration when nobody asks for them.
    if (requested & kVertexChannelMaskSkin)
        requestClass |= 1 << 3;
    return requestClass;
}

// Turns a class back into channels by adding whole groups to what the mesh has. Class 3 adds
// normal, tangent, colour and the first two texture coordinates, so one declaration serves every
// request of that class. It must stay in step with GetRequestClass.
uint32_t MeshVertexFormat::GetRequestClassChannels(int requestClass, uint32_t available)
{
    uint32_t channels = available;
    if (requestClass & 1)
        channels |= kNormalTangentColor;
    static constexpr uint32_t kTexCoordsOfClass[4] = {0, kTexCoords01, kTexCoords0123, kVertexChannelMaskTexCoords};
    channels |= kTexCoordsOfClass[(requestClass >> 1) & 3];
    if (requestClass & 8)
        channels |= kVertexChannelMaskSkin;
    else
        channels &= ~kVertexChannelMaskSkin;
    return channels;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t requested,
                                                          const MeshVertexFormat* additional)
{
    // Cache slots know nothing of a second format, so these declarations are built on each call
    // and not stored.
    if (additional != nullptr)
        return BuildDeclaration(device, requested, additional);
    // Cached declarations belong to one device; a different device empties the cache before it is
    // used.
    if (m_DeclarationDevice != &device)
    {
        std::fill(std::begin(m_Declarations), std::end(m_Declarations), nullptr);
        m_DeclarationDevice = &device;
    }
    const int requestClass = GetRequestClass(requested, m_ChannelMask);
    VertexDeclaration*& slot = m_Declarations[requestClass];
    // A null result leaves the slot empty, so the next request tries again.
    if (slot == nullptr)
        slot = BuildDeclaration(device, GetRequestClassChannels(requestClass, m_ChannelMask), nullptr);
    return slot;
}

// Drops the pointers without destroying the declarations. A format last used with another device
// is left alone.
void MeshVertexFormat::ForgetDeclarations(const GfxDevice& device)
{
    if (m_DeclarationDevice != &device)
        return;
    std::fill(std::begin(m_Declarations), std::end(m_Declarations), nullptr);
    m_DeclarationDevice = nullptr;
}

// Returns the highest stream read by the requested channels plus one. A mesh with streams 0 and 2
// gives 1 when the request touches only stream 0.
int MeshVertexFormat::GetStreamCountFor(uint32_t requested) const
{
    int count = 0;
    for (uint32_t mask = requested & m_ChannelMask; mask != 0; mask &= mask - 1)
        count = std::max(count, m_Channels.channels[__builtin_ctz(mask)].stream + 1);
    return count;
}

// Fills a channel table in three steps of preference: a stored channel, the nearest lower texture
// coordinate, then the default stream. Channels of the additional format replace the mesh's own.
VertexDeclaration* MeshVertexFormat::BuildDeclaration(GfxDevice& device, uint32_t requested,
                                                      const MeshVertexFormat* additional) const
{
    VertexChannelsInfo table = {};
    int streamBase = m_StreamCount;
    VertexChannelsInfo raised = {};
    uint32_t raisedMask = 0;
    if (additional != nullptr)
    {
        // The additional streams follow directly after those the request uses, so the caller must
        // bind them at that position.
        streamBase = GetStreamCountFor(requested);
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            ChannelInfo info = additional->m_Channels.channels[channel];
            // A channel whose shifted stream would pass the last slot is ignored, and the mesh's
            // own channel is used instead.
            if (!info.IsValid() || info.stream + streamBase > kMaxVertexStreams - 1)
                continue;
            info.stream = uint8_t(info.stream + streamBase);
            raised.channels[channel] = info;
            raisedMask |= 1u << channel;
        }
        // The default stream comes after both sets: base 2 and one additional stream put it at 3.
        streamBase += additional->m_StreamCount;
    }
    const ChannelInfo* lastTexCoord = nullptr;
    int defaultStream = -1;
    // Stops after the highest requested bit: for a mask of 5, channels 0 to 2 are visited and
    // channel 3 (8 > 5) ends the loop.
    for (int channel = 0; channel < kVertexChannelCount && (1u << channel) <= requested; ++channel)
    {
        const bool fromAdditional = (raisedMask >> channel) & 1u;
        const ChannelInfo& info = fromAdditional ? raised.channels[channel] : m_Channels.channels[channel];
        const bool present = info.IsValid();
        // Noted before the request is tested, so a coordinate nobody asked for can still stand in
        // for a later missing one. The pointer stays valid because it refers to tables that
        // outlive the loop.
        if (present && IsTexCoord(channel))
            lastTexCoord = &info;
        if (((requested >> channel) & 1u) == 0)
            continue;
        if (present)
            table.channels[channel] = info;
        else if (IsTexCoord(channel) && lastTexCoord != nullptr)
            table.channels[channel] = *lastTexCoord;
        else
        {
            // Chosen at the first gap and shared by all later ones; the limit keeps the index
            // within the stream slots.
            if (defaultStream < 0)
                defaultStream = std::min(streamBase, kMaxVertexStreams - 1);
            table.channels[channel] = DefaultStreamChannel(channel, uint8_t(defaultStream), info.dimension);
        }
    }
    return device.GetVertexDeclaration(table, 0);
}

// ---- Manager

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    // The manager owns the formats, so pointers it has handed out end with it.
    for (auto& entry : m_Formats)
        ZORVA_DELETE(entry.second, kMemManager);
}

// Equal channel tables give the same object, which lets its cached declarations be shared between
// meshes.
MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelsInfo& channels)
{
    auto found = m_Formats.find(channels);
    if (found != m_Formats.end())
        return found->second;
    MeshVertexFormat* format = ZORVA_NEW(MeshVertexFormat, kMemManager)(channels);
    m_Formats.emplace(channels, format);
    return format;
}

void MeshVertexFormatManager::ForgetDeclarations(const GfxDevice& device)
{
    for (auto& entry : m_Formats)
        entry.second->ForgetDeclarations(device);
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    return *s_MeshVertexFormatManager;
}

void ForgetMeshVertexFormatDeclarations(const GfxDevice& device)
{
    // Leaves early when no manager exists, since there are then no cached declarations to forget.
    if (MeshVertexFormatManager* manager = s_MeshVertexFormatManager.GetIfExists())
        manager->ForgetDeclarations(device);
}

// ---- Default streams

bool NeedsDefaultStream(uint32_t requested, uint32_t available)
{
    // Follows the borrowing rule of BuildDeclaration: a missing texture coordinate needs the
    // default stream only if no lower one is present.
    const uint32_t missing = requested & ~available & kVertexChannelMaskAll;
    if (missing == 0)
        return false;
    if (missing & ~kVertexChannelMaskTexCoords)
        return true;
    if (available & (1u << kVertexChannelTexCoord0))
        return false;
    const uint32_t availableTexCoords = available & kVertexChannelMaskTexCoords;
    if (availableTexCoords == 0)
        return true;
    // Comparing the lowest bits is enough. With only coordinate 2 available, a missing 1 needs the
    // default stream, while a missing 3 borrows from 2.
    return __builtin_ctz(missing) < __builtin_ctz(availableTexCoords);
}

uint32_t GetDefaultChannelsMask(uint32_t requested, uint32_t available)
{
    const uint32_t missing = requested & ~available;
    uint32_t mask = missing & kNormalTangentColor;
    // Any missing texture coordinate is reported as coordinate 0, and only if the mesh lacks that
    // one.
    if ((missing & kVertexChannelMaskTexCoords) && !(available & (1u << kVertexChannelTexCoord0)))
        mask |= 1u << kVertexChannelTexCoord0;
    return mask;
}

namespace
{
namespace meshvertexformat_detail
{
void AppendDefaultStream(GfxDevice& device, VertexStreamList& streams, int kind, uint32_t vertexCount)
{
    // A full list is left unchanged; the table builders limit their stream index to the last slot
    // in the same situation.
    if (streams.count >= kMaxVertexStreams)
        return;
    uint32_t stride = 0;
    GfxBuffer* buffer = device.GetDefaultVertexBuffer(kind, int32_t(vertexCount), &stride);
    streams.buffers[streams.count] = buffer;
    streams.strides[streams.count] = stride;
    ++streams.count;
}
} // namespace meshvertexformat_detail
} // namespace

void AddDefaultStream(GfxDevice& device, VertexStreamList& streams, uint32_t vertexCount, uint32_t requested,
                      uint32_t available)
{
    if (NeedsDefaultStream(requested, available))
        AppendDefaultStream(device, streams, kDefaultVertexStreamBytes, vertexCount);
}

// Unlike BuildDeclaration, this never borrows texture coordinates: every missing channel reads a
// default stream. With float normals, normals and tangents use a stream kind of their own.
void BuildChannelsWithDefaults(const VertexChannelsInfo& channels, uint32_t requested, int firstFreeStream,
                               bool floatNormals, VertexChannelsInfo& out)
{
    out = VertexChannelsInfo();
    uint32_t available = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        available |= channels.channels[channel].IsValid() ? 1u << channel : 0;
    int streamOfKind[2];
    NumberDefaultStreams(requested, available, floatNormals, firstFreeStream, streamOfKind);
    for (uint32_t mask = requested & kVertexChannelMaskAll; mask != 0; mask &= mask - 1)
    {
        const int channel = __builtin_ctz(mask);
        const ChannelInfo& info = channels.channels[channel];
        if (info.IsValid())
        {
            out.channels[channel] = info;
            continue;
        }
        const int kind = DefaultKindFor(channel, floatNormals);
        // The number cannot be -1 here, because NumberDefaultStreams went through the same missing
        // channels with the same flag.
        const uint8_t stream = uint8_t(std::min(streamOfKind[kind], kMaxVertexStreams - 1));
        // The normal takes three floats, 12 bytes from offset 0, and the tangent's four floats
        // follow at offset 12.
        if (kind == kDefaultVertexStreamFloatNormals)
            out.channels[channel] = channel == kVertexChannelNormal ? ChannelInfo{stream, 0, kVertexFormatFloat32, 3}
                                                                    : ChannelInfo{stream, 12, kVertexFormatFloat32, 4};
        else
            out.channels[channel] = DefaultStreamChannel(channel, stream, 0);
    }
}

void AddDefaultStreams(GfxDevice& device, VertexStreamList& streams, uint32_t vertexCount, uint32_t requested,
                       uint32_t available, bool floatNormals)
{
    int streamOfKind[2];
    // Numbering starts at 0 because only the order matters here. Appending in that order matches
    // the table, provided the list already holds as many streams as the first free stream given to
    // BuildChannelsWithDefaults.
    const int used = NumberDefaultStreams(requested, available, floatNormals, 0, streamOfKind);
    for (int order = 0; order < used; ++order)
        for (int kind = 0; kind < 2; ++kind)
            if (streamOfKind[kind] == order)
                AppendDefaultStream(device, streams, kind, vertexCount);
}

// Builds the table anew on each call and keeps no declaration itself. The caller appends the
// matching buffers with AddDefaultStreams.
VertexDeclaration* GetDeclarationWithDefaults(const VertexChannelsInfo& channels, GfxDevice& device, uint32_t requested,
                                              int firstFreeStream, bool floatNormals)
{
    VertexChannelsInfo table;
    BuildChannelsWithDefaults(channels, requested, firstFreeStream, floatNormals, table);
    return device.GetVertexDeclaration(table, 2);
}
