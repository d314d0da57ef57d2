/*
 * Lends temporary render textures and graphics buffers and takes them back for reuse instead of
 * creating new ones. A request is turned into a key; a free entry under exactly that key is lent
 * again, otherwise a new object is made. Lent textures stay linked in an in-use ring, while a lent
 * buffer belongs to its borrower until released, and may then wait some frames before it is free.
 * RenderBufferManagerFrameMaintenance ages and drops idle entries and moves delayed buffers on.
 * InitializeRenderBufferManager must come before any use, and CleanupRenderBufferManager destroys
 * what the pool still holds.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <xxhash.h>

#include <cstdio>
#include <cstring>

namespace
{
namespace render_buffers
{
constexpr uint32_t kKeySeed = 0x8F37154B;
constexpr size_t kTextureEntryBubble = 1536;
constexpr size_t kBufferEntryBubble = 2048;
// The oldest age a free entry may reach. One released at counter 100 survives the collection that
// raises the counter to 115 and goes at 116.
constexpr int32_t kFrameMaxAge = 15;

struct Globals
{
    MemoryPool* textureEntries = nullptr;
    MemoryPool* bufferEntries = nullptr;
    RenderBufferManager* manager = nullptr;
};
Globals s_Globals;

// Clearing the lowest set bit leaves 0 only for a single bit: 64 & 63 is 0, but 96 & 95 is 64. The
// first test keeps out 0 and negative values.
bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Intrusive circular lists: a lone entry links to itself.
template <class Entry> void MakeLone(Entry* entry)
{
    entry->prev = entry->next = entry;
}

// Harmless on a lone entry, which merely links to itself again. Afterwards the entry is lone,
// ready for LinkBefore.
template <class Entry> void Unlink(Entry* entry)
{
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    MakeLone(entry);
}

// Overwrites the entry's own links without looking at them, so the entry must be lone or new.
// Linking before a ring's sentinel appends at the ring's end.
template <class Entry> void LinkBefore(Entry* entry, Entry* position)
{
    entry->prev = position->prev;
    entry->next = position;
    position->prev->next = entry;
    position->prev = entry;
}

// The entry becomes the head of the key's free list (a new map slot when there is none).
template <class Map, class Key, class Entry> void PushHead(Map& map, const Key& key, Entry* entry)
{
    // Following next from the head leads from the latest release to older ones. TakeHead therefore
    // lends the most recently used entry, and those further back grow old enough to be dropped.
    auto slot = map.find(key);
    if (slot == map.end())
    {
        MakeLone(entry);
        map.insert(key, entry);
        return;
    }
    LinkBefore(entry, slot->second);
    slot->second = entry;
}

// The head of the key's free list, taken off it; the slot goes with its last entry.
template <class Map, class Key> auto TakeHead(Map& map, const Key& key) -> typename Map::mapped_type
{
    auto slot = map.find(key);
    if (slot == map.end())
        return nullptr;
    // Read before the erase, which invalidates the slot. The entry comes back lone in both cases:
    // it was alone in its list or is unlinked here.
    auto* head = slot->second;
    if (head->next == head)
        map.erase(slot);
    else
    {
        slot->second = head->next;
        Unlink(head);
    }
    return head;
}

// Removes the entries of every free list that `expired` accepts, handing each to `drop`; lists that empty
// lose their slots.
template <class Map, class Expired, class Drop> void RemoveExpired(Map& map, Expired expired, Drop drop)
{
    // Keys are collected and erased after the loop, because erasing while the map is being walked
    // could invalidate the iteration. Until then an emptied slot holds null.
    dynamic_array<typename Map::key_type> emptied(kMemTempAlloc);
    for (auto& slot : map)
    {
        auto* entry = slot.second;
        // The length is counted first because the starting entry may itself be dropped, which
        // leaves no fixed end mark for the walk.
        size_t count = 1;
        for (auto* walk = entry->next; walk != entry; walk = walk->next)
            ++count;
        decltype(entry) survivor = nullptr;
        for (size_t i = 0; i < count; ++i)
        {
            // Fetched before the entry can be unlinked and handed to `drop`, after which its links
            // must not be read. With two expired entries A and B, B is fetched, A goes, then B
            // goes, and the count ends the loop.
            auto* next = entry->next;
            if (expired(*entry))
            {
                Unlink(entry);
                drop(entry);
            }
            else if (survivor == nullptr)
                survivor = entry;
            entry = next;
        }
        // The first entry kept becomes the head, so the order from latest to oldest release is
        // preserved.
        slot.second = survivor;
        if (survivor == nullptr)
            emptied.push_back(slot.first);
    }
    for (const auto& key : emptied)
        map.erase(key);
}

template <class Map> size_t CountFree(const Map& map)
{
    size_t count = 0;
    for (const auto& slot : map)
    {
        ++count;
        for (const auto* walk = slot.second->next; walk != slot.second; walk = walk->next)
            ++count;
    }
    return count;
}

// Free entries older than the caller allows (or stamped in the future) go.
inline bool IsExpired(int32_t now, int32_t stamp, int32_t maxAge)
{
    // Collections raise the counter before they compare, so an entry released just before one
    // already has age 1. A maxAge of 0 thus drops all free entries, even those just released.
    const int32_t age = now - stamp;
    return age < 0 || age > maxAge;
}

// Entries hold an instance ID and not a pointer, so a texture destroyed by its borrower shows up
// here as null instead of as a dangling pointer.
RenderTexture* TextureOf(const RenderBufferTextureEntry& entry)
{
    Object* object = Object::IDToPointer(entry.instanceID);
    return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}

void DestroyTemporaryTexture(InstanceID instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || !object->Is<RenderTexture>())
        return;
    // The entry has already gone back to its pool by now, so the texture must not keep pointing at
    // it while it is destroyed.
    static_cast<RenderTexture*>(object)->SetTemporaryEntry(nullptr);
    DestroyObjectHighLevel(object);
}

// An age of 0 empties the free lists after a scene load. Lent textures and buffers still waiting
// out a delay are not touched.
void CollectAfterSceneLoad(ZorvaScene*, int)
{
    if (s_Globals.manager != nullptr)
        s_Globals.manager->GarbageCollect(0);
}
} // namespace render_buffers
} // namespace

// ---- Textures

RenderBufferManager::Textures::Textures(MemoryPool& entries) : m_Entries(entries), m_Free(kMemTexture)
{
    // m_InUse is a sentinel and never a lent texture: the ring is empty when it links to itself.
    // Its other fields are only filled so that they are defined.
    render_buffers::MakeLone(&m_InUse);
    m_InUse.frameStamp = 0;
    m_InUse.instanceID = kInstanceIDNone;
}

RenderBufferManager::Textures::~Textures()
{
    Cleanup();
}

uint32_t RenderBufferManager::Textures::DescHash::operator()(const RenderTextureDesc& desc) const
{
    // Hashes the raw bytes, while DescEqual compares field by field. The two agree only as long as
    // the description has no padding and no field that DescEqual leaves out; otherwise equal
    // requests could miss each other's textures.
    return XXH32(&desc, sizeof(desc), render_buffers::kKeySeed);
}

bool RenderBufferManager::Textures::DescEqual::operator()(const RenderTextureDesc& a, const RenderTextureDesc& b) const
{
    return a.width == b.width && a.height == b.height && a.antiAliasing == b.antiAliasing &&
           a.volumeDepth == b.volumeDepth && a.colorFormat == b.colorFormat && a.depthFormat == b.depthFormat &&
           a.dimension == b.dimension && a.shadowSamplingMode == b.shadowSamplingMode && a.vrUsage == b.vrUsage &&
           a.flags == b.flags && a.memoryless == b.memoryless;
}

// Returns null for a request it cannot meet. The description is taken by value because the steps
// below rewrite it into the key that is looked up and given to a new texture.
RenderTexture* RenderBufferManager::Textures::GetTempBuffer(RenderTextureDesc desc)
{
    using namespace render_buffers;
    // 1.
    if (IsSRGBFormat(desc.colorFormat))
        desc.flags |= kRenderTextureSRGB;
    else
        desc.flags &= ~uint32_t(kRenderTextureSRGB);
    // 2. Sizes relative to the current camera: 0 its size, -n its size divided by n.
    if (desc.width < 1 || desc.height < 1)
    {
        // A cube needs equal power-of-two sides, so sizes taken from the camera are refused
        // outright.
        if (desc.dimension == kTexDimCube)
            return nullptr;
        int32_t cameraWidth = 0, cameraHeight = 0;
        if (!GetCurrentCameraPixelSize(cameraWidth, cameraHeight))
            return nullptr;
        // For a camera of 1920 by 1080, a request of -2 by -2 gives 960 by 540, and 0 by 0 gives
        // the full size. The division drops the remainder.
        desc.width = desc.width < 0 ? cameraWidth / -desc.width : cameraWidth;
        desc.height = desc.height < 0 ? cameraHeight / -desc.height : cameraHeight;
    }
    // 3.
    desc.width = std::max(desc.width, 1);
    // Needed after the division as well: a camera 3 pixels high divided by 4 gives 0, which
    // becomes 1.
    desc.height = std::max(desc.height, 1);
    if (desc.dimension == kTexDimCube && (desc.width != desc.height || !IsPowerOfTwo(desc.width)))
        return nullptr;
    if (desc.antiAliasing < 1)
        return nullptr;
    // 4. Dynamic scale is kept only where the device has it (as a new texture stores it), so that the key
    // of a request is the description its textures are released under.
    RenderTexture::NormalizeDesc(desc);
    if (!GetGraphicsCaps().hasDynamicResolution)
        desc.flags &= ~uint32_t(kRenderTextureDynamicScale);

    // 5. and 7. A free texture of the description; one its user destroyed meanwhile is dropped.
    if (TextureEntry* entry = TakeFree(desc))
    {
        RenderTexture* texture = TextureOf(*entry);
        if (texture != nullptr)
        {
            // Back into the in-use ring, so that Cleanup and GetLentCount find it. The texture
            // still carries its pointer to this entry from when it was created.
            LinkBefore(entry, &m_InUse);
            GLTextureSettings& settings = texture->GetSettings();
            // The last borrower may have changed the sampler settings, so they are set to fixed
            // values before the texture is lent again.
            settings.Reset();
            settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = 1;
            settings.m_Aniso = 0;
            texture->ApplySettings();
            if ((desc.flags & kRenderTextureCreatedFromScript) != 0)
                texture->DiscardContents(true, true);
            texture->SetTexelHeightSign(!RenderTexture::NeedsProjectionInversion(texture));
            return texture;
        }
        // Only one entry is tried. After a dead one a new texture is made, even if more free ones
        // are listed under the key.
        FreeEntry(entry);
    }
    // 6. Validated only here, where its answer is used: a lent texture was made from the same description.
    RenderTextureDesc checked = desc;
    // The check works on a copy, so whatever it does there, `desc` remains the key. A failed check
    // does not refuse the request: the texture object is still made, only without its surfaces.
    // Requests from script also get theirs later.
    const bool valid = RenderTexture::ValidateDesc(checked, GetGraphicsCaps(), nullptr);
    return CreateTexture(desc, valid && (desc.flags & kRenderTextureCreatedFromScript) == 0);
}

RenderTexture* RenderBufferManager::Textures::CreateTexture(const RenderTextureDesc& desc, bool surfacesNow)
{
    // Counts attempts and numbers the names, so the third texture may be called "TempBuffer 3
    // 512x512". Reusing a texture keeps its name and does not count.
    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(
        TypeOf<RenderTexture>(), TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(125);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", int(m_CreatedCount), int(desc.width), int(desc.height));
    texture->SetName(name);
    texture->SetRenderTextureDesc(desc);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (surfacesNow)
        texture->Create();

    TextureEntry* entry = static_cast<TextureEntry*>(m_Entries.Allocate());
    if (entry == nullptr)
        return texture;
    entry->frameStamp = m_FrameCounter;
    entry->instanceID = texture->GetInstanceID();
    render_buffers::LinkBefore(entry, &m_InUse);
    // This back pointer is what ReleaseTempBuffer uses to tell a temporary texture from any other,
    // and it stays set while the texture is free.
    texture->SetTemporaryEntry(entry);
    return texture;
}

void RenderBufferManager::Textures::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    TextureEntry* entry = texture->GetTemporaryEntry();
    if (entry == nullptr)
    {
        ErrorStringObject("Attempting to release a non-temporary RenderTexture as a temporary texture.",
                          texture->GetInstanceID());
        return;
    }
    // Age counts from the release, not from when the texture was created or lent. A repeated
    // release renews the stamp too.
    entry->frameStamp = m_FrameCounter;
    // The texture is filed under the description it has now, which is why GetTempBuffer normalises
    // a request before using it as a key.
    const RenderTextureDesc& desc = texture->GetRenderTextureDesc();
    // An entry that already heads its list must be left alone. Unlinking it would make it lone
    // while the slot still points at it, and linking it before itself would then cut the remaining
    // free entries off from the map.
    const auto slot = m_Free.find(desc);
    if (slot != m_Free.end() && slot->second == entry)
        return;
    // Takes the entry out of the in-use ring and leaves it lone, which is the form a new map slot
    // needs.
    render_buffers::Unlink(entry);
    if (slot == m_Free.end())
        m_Free.insert(desc, entry);
    else
    {
        render_buffers::LinkBefore(entry, slot->second);
        slot->second = entry;
    }
}

RenderBufferManager::Textures::TextureEntry* RenderBufferManager::Textures::TakeFree(const RenderTextureDesc& desc)
{
    return render_buffers::TakeHead(m_Free, desc);
}

void RenderBufferManager::Textures::FreeEntry(TextureEntry* entry)
{
    m_Entries.Deallocate(entry);
}

void RenderBufferManager::Textures::GarbageCollect(int32_t maxAge)
{
    // Raising the counter is part of every collection, so an additional one, as after a scene
    // load, also ages the entries by one step.
    ++m_FrameCounter;
    dynamic_array<InstanceID> doomed(kMemTempAlloc);
    const int32_t now = m_FrameCounter;
    render_buffers::RemoveExpired(
        m_Free,
        [now, maxAge](const TextureEntry& entry) { return render_buffers::IsExpired(now, entry.frameStamp, maxAge); },
        [this, &doomed](TextureEntry* entry)
        {
            doomed.push_back(entry->instanceID);
            FreeEntry(entry);
        });
    // Destroyed once the lists are consistent again.
    for (InstanceID id : doomed)
        render_buffers::DestroyTemporaryTexture(id);
}

// Destroys lent textures too, so borrowers must not use theirs afterwards. The object IDs are
// gathered first and the textures destroyed last, when both lists are already empty. A second call
// finds nothing to do.
void RenderBufferManager::Textures::Cleanup()
{
    dynamic_array<InstanceID> doomed(kMemTempAlloc);
    render_buffers::RemoveExpired(
        m_Free, [](const TextureEntry&) { return true; },
        [this, &doomed](TextureEntry* entry)
        {
            doomed.push_back(entry->instanceID);
            FreeEntry(entry);
        });
    while (m_InUse.next != &m_InUse)
    {
        TextureEntry* entry = m_InUse.next;
        render_buffers::Unlink(entry);
        doomed.push_back(entry->instanceID);
        FreeEntry(entry);
    }
    m_Free.clear();
    for (InstanceID id : doomed)
        render_buffers::DestroyTemporaryTexture(id);
}

size_t RenderBufferManager::Textures::GetFreeCount() const
{
    return render_buffers::CountFree(m_Free);
}

size_t RenderBufferManager::Textures::GetLentCount() const
{
    size_t count = 0;
    for (const TextureEntry* walk = m_InUse.next; walk != &m_InUse; walk = walk->next)
        ++count;
    return count;
}

// ---- Buffers

RenderBufferManager::Buffers::Buffers(MemoryPool& entries) : m_Entries(entries), m_Free(kMemGfxDevice)
{
    // One sentinel for each position of the delay ring; the fields set below are never read as
    // those of a real buffer.
    for (BufferEntry& list : m_Delayed)
    {
        render_buffers::MakeLone(&list);
        list.buffer = nullptr;
        list.frameStamp = 0;
    }
}

RenderBufferManager::Buffers::~Buffers()
{
    Cleanup();
}

uint32_t RenderBufferManager::Buffers::KeyHash::operator()(const Key& key) const
{
    // The three fields are packed into 8 + 4 + 4 bytes, so padding inside Key cannot influence the
    // hash.
    uint8_t bytes[16];
    std::memcpy(bytes, &key.size, 8);
    std::memcpy(bytes + 8, &key.usage, 4);
    std::memcpy(bytes + 12, &key.stride, 4);
    return XXH32(bytes, sizeof(bytes), render_buffers::kKeySeed);
}

RenderBufferManager::Buffers::Key RenderBufferManager::Buffers::KeyOf(const GfxBuffer& buffer)
{
    // Must yield the same three values GetTempBuffer searches with: its `usage` argument is the
    // buffer's target here, not the dynamic usage of the description.
    return Key{buffer.GetSize(), buffer.GetTarget(), buffer.GetStride()};
}

GfxBuffer* RenderBufferManager::Buffers::GetTempBuffer(uint64_t size, uint32_t usage, uint32_t stride)
{
    // Size, target and stride must match exactly: a free buffer of 1024 bytes is not lent for a
    // request of 1000. The entry goes back to its pool at once, so nothing here tracks a lent
    // buffer and Cleanup cannot delete it.
    if (BufferEntry* entry = render_buffers::TakeHead(m_Free, Key{size, usage, stride}))
    {
        GfxBuffer* buffer = entry->buffer;
        m_Entries.Deallocate(entry);
        return buffer;
    }
    // The device's buffers hold at most 4 GiB.
    if (!HasGfxDevice() || size > UINT32_MAX)
        return nullptr;
    GfxBufferDesc desc;
    desc.size = uint32_t(size);
    desc.target = usage;
    desc.usage = kGfxBufferUsageDynamic;
    desc.stride = stride;
    // Compute programs find their buffers by identifier.
    if ((usage & kGfxBufferTargetStructured) != 0)
        desc.fenceID = GetRealGfxDevice().CreateAsyncFence();
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    // The identifier belongs to the buffer once that exists, and DeleteEntry gives it back. If
    // creation fails it has to be released here; 0 means none was taken.
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, nullptr, 0);
    else if (desc.fenceID != 0)
        GetRealGfxDevice().ReleaseAsyncFence(desc.fenceID);
    return buffer;
}

void RenderBufferManager::Buffers::ReleaseTempBuffer(GfxBuffer* buffer, int32_t delayFrames)
{
    if (buffer == nullptr)
        return;
    BufferEntry* entry = static_cast<BufferEntry*>(m_Entries.Allocate());
    if (entry == nullptr)
        return;
    entry->buffer = buffer;
    // Free at once, so the next request with the same key may get this very buffer.
    if (delayFrames <= 0)
    {
        PushFree(entry);
        return;
    }
    // A longer delay than the ring holds would lend the buffer again too soon: it waits the whole ring.
    const int32_t delay = std::min(delayFrames, kDelayedListCount);
    // A delay of 1 selects the current list, which the next flush empties; a delay of 3 selects
    // the list two places on, emptied by the third flush. The remainder wraps the position around
    // the ring.
    render_buffers::LinkBefore(entry, &m_Delayed[(delay + m_CurrentDelayed - 1) % kDelayedListCount]);
}

void RenderBufferManager::Buffers::PushFree(BufferEntry* entry)
{
    // Stamped on entering the free list, so frames spent in the delay ring do not count towards
    // the buffer's age.
    entry->frameStamp = m_FrameCounter;
    render_buffers::PushHead(m_Free, KeyOf(*entry->buffer), entry);
}

// Each call is one step of delay: it frees what waits in the current list and moves on. The
// emptied list then becomes the farthest one and takes the longest delay.
void RenderBufferManager::Buffers::FlushDelayedBuffers()
{
    BufferEntry& list = m_Delayed[m_CurrentDelayed];
    while (list.next != &list)
    {
        BufferEntry* entry = list.next;
        render_buffers::Unlink(entry);
        PushFree(entry);
    }
    m_CurrentDelayed = (m_CurrentDelayed + 1) % kDelayedListCount;
}

void RenderBufferManager::Buffers::DeleteEntry(BufferEntry* entry)
{
    if (HasGfxDevice())
    {
        // Read before the delete, because the buffer's description is gone with it. Without a
        // device only the entry is returned to its pool.
        const uint32_t id = entry->buffer->GetDesc().fenceID;
        GetGfxDevice().DeleteBuffer(entry->buffer);
        if (id != 0)
            GetRealGfxDevice().ReleaseAsyncFence(id);
    }
    m_Entries.Deallocate(entry);
}

void RenderBufferManager::Buffers::GarbageCollect(int32_t maxAge)
{
    ++m_FrameCounter;
    const int32_t now = m_FrameCounter;
    render_buffers::RemoveExpired(
        m_Free,
        [now, maxAge](const BufferEntry& entry) { return render_buffers::IsExpired(now, entry.frameStamp, maxAge); },
        [this](BufferEntry* entry) { DeleteEntry(entry); });
}

void RenderBufferManager::Buffers::Cleanup()
{
    // One flush for each list moves all waiting buffers into the free lists, whatever the current
    // position, and brings that position back to where it was. The removal below then deletes them
    // all.
    for (int32_t i = 0; i < kDelayedListCount; ++i)
        FlushDelayedBuffers();
    render_buffers::RemoveExpired(
        m_Free, [](const BufferEntry&) { return true; }, [this](BufferEntry* entry) { DeleteEntry(entry); });
    m_Free.clear();
}

size_t RenderBufferManager::Buffers::GetFreeCount() const
{
    return render_buffers::CountFree(m_Free);
}

// ---- The manager

RenderBufferManager::RenderBufferManager(MemoryPool& textureEntries, MemoryPool& bufferEntries)
    : m_Textures(textureEntries), m_Buffers(bufferEntries)
{
}

// Sizes below 1 pass through unchanged, since Textures::GetTempBuffer resolves them against the
// camera. Every field has to be set, because all of them take part in the key.
RenderTextureDesc RenderBufferManager::MakeDesc(int32_t width, int32_t height, int32_t depthFormat,
                                                uint32_t colorFormat, uint32_t requestFlags, int32_t samples,
                                                uint32_t memoryless)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = samples;
    desc.volumeDepth = 1;
    desc.colorFormat = colorFormat;
    desc.depthFormat = depthFormat;
    // The cube flag wins when the array flag is set as well.
    desc.dimension = (requestFlags & kRenderBufferCube)      ? int32_t(kTexDimCube)
                     : (requestFlags & kRenderBuffer2DArray) ? int32_t(kTexDim2DArray)
                                                             : int32_t(kTexDim2D);
    desc.shadowSamplingMode = 2;
    desc.vrUsage = 0;
    uint32_t flags = kRenderTextureAllowVerticalFlip;
    if (requestFlags & kRenderBufferCreatedFromScript)
        flags |= kRenderTextureCreatedFromScript;
    if (requestFlags & kRenderBufferDepthSurfaceHint)
        flags |= kRenderTextureDepthSurfaceHint;
    if (requestFlags & kRenderBufferRandomWrite)
        flags |= kRenderTextureRandomWrite;
    if (requestFlags & kRenderBufferDynamicScale)
        flags |= kRenderTextureDynamicScale;
    if (requestFlags & kRenderBufferBindMS)
        flags |= kRenderTextureBindMS;
    if (requestFlags & kRenderBufferMipMap)
        flags |= kRenderTextureMipMap;
    // The one inverted flag: mip generation is on unless the request turns it off.
    if ((requestFlags & kRenderBufferNoGenerateMips) == 0)
        flags |= kRenderTextureGenerateMips;
    if (IsSRGBFormat(colorFormat))
        flags |= kRenderTextureSRGB;
    desc.flags = flags;
    desc.memoryless = memoryless;
    return desc;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat,
                                                  uint32_t colorFormat, uint32_t requestFlags, int32_t samples,
                                                  uint32_t memoryless)
{
    return m_Textures.GetTempBuffer(
        MakeDesc(width, height, depthFormat, colorFormat, requestFlags, samples, memoryless));
}

// Advances the counters of both halves as well as sweeping them, so the age limit is counted in
// calls of this method.
void RenderBufferManager::GarbageCollect(int32_t maxAge)
{
    m_Textures.GarbageCollect(maxAge);
    m_Buffers.GarbageCollect(maxAge);
}

void RenderBufferManager::Cleanup()
{
    m_Textures.Cleanup();
    m_Buffers.Cleanup();
}

void InitializeRenderBufferManager()
{
    using render_buffers::s_Globals;
    // A second call does nothing, so the pools and the callback are set up once until the cleanup.
    if (s_Globals.manager != nullptr)
        return;
    // The entry pools come first because the manager keeps references to them.
    s_Globals.textureEntries = ZORVA_NEW(MemoryPool, kMemTexture)(kMemTexture, sizeof(RenderBufferTextureEntry),
                                                                  render_buffers::kTextureEntryBubble, 8);
    s_Globals.bufferEntries = ZORVA_NEW(MemoryPool, kMemGfxDevice)(
        kMemGfxDevice, sizeof(RenderBufferManager::Buffers::BufferEntry), render_buffers::kBufferEntryBubble, 8);
    s_Globals.manager =
        ZORVA_NEW(RenderBufferManager, kMemTexture)(*s_Globals.textureEntries, *s_Globals.bufferEntries);
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Register(&render_buffers::CollectAfterSceneLoad);
}

void CleanupRenderBufferManager()
{
    using render_buffers::s_Globals;
    if (s_Globals.manager == nullptr)
        return;
    // Taken out first, so that no scene load can start a collection while the manager is being
    // torn down.
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Unregister(&render_buffers::CollectAfterSceneLoad);
    // The grab textures of the frame are the pool's and go with it.
    GrabPasses::Reset();
    s_Globals.manager->Cleanup();
    // The manager goes before the pools, because its destructor runs Cleanup again and refers to
    // them. By then its lists are empty.
    ZORVA_DELETE(s_Globals.manager, kMemTexture);
    ZORVA_DELETE(s_Globals.textureEntries, kMemTexture);
    ZORVA_DELETE(s_Globals.bufferEntries, kMemGfxDevice);
    // Sets the pointers back to null, so GetRenderBufferManagerPtr reports no manager and a later
    // initialisation starts afresh.
    s_Globals = render_buffers::Globals();
}

// Valid only between initialisation and cleanup, as the pointer is not checked. Code that may run
// outside that span uses GetRenderBufferManagerPtr.
RenderBufferManager& GetRenderBufferManager()
{
    return *render_buffers::s_Globals.manager;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return render_buffers::s_Globals.manager;
}

// Meant to run once a frame, since each call is one step for ages and delays alike. The flush
// follows the collection, so buffers it frees are stamped with the new counter and start at age 0.
void RenderBufferManagerFrameMaintenance()
{
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
    {
        manager->GarbageCollect(render_buffers::kFrameMaxAge);
        manager->GetBuffers().FlushDelayedBuffers();
    }
}
