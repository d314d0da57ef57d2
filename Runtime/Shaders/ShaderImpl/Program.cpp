/*
 * Chooses and creates the GPU program for a set of shader keywords. A Program owns the variants of
 * one stage as SubPrograms, and GetMatchingSubProgram looks in a hash cache, then scores the
 * variants, creates the winner's GPU program on first need and caches the answer. Variants whose
 * creation fails go on a failed list, which later searches skip and RemoveVariants can be given to
 * delete them. The cache and the failed list each have their own lock, and a lock must be released
 * before a step that takes it again for writing.
 */
#include "Runtime/Shaders/ShaderImpl/Program.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <xxhash.h>

#include <cstring>

namespace
{
namespace runtimeprogram
{
constexpr uint32_t kKeywordHashSeed = 0x8F37154Bu;
constexpr size_t kFirstBucketCount = 32;

// A set with every bit on marks a free cache bucket, so no request may have all keywords enabled:
// its entry would read as free.
ShaderKeywordSet EmptyBucketMark()
{
    ShaderKeywordSet all;
    for (int word = 0; word < ShaderKeywordSet::kWordCount; ++word)
        all.SetWord(word, ~uint64_t(0));
    return all;
}

int32_t CountBits(const ShaderKeywordSet& set)
{
    int32_t count = 0;
    for (int word = 0; word < ShaderKeywordSet::kWordCount; ++word)
        count += __builtin_popcountll(set.GetWord(word));
    return count;
}

ShaderKeywordSet Intersect(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
{
    ShaderKeywordSet both;
    for (int word = 0; word < ShaderKeywordSet::kWordCount; ++word)
        both.SetWord(word, a.GetWord(word) & b.GetWord(word));
    return both;
}

ShaderKeywordSet Without(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
{
    ShaderKeywordSet rest;
    for (int word = 0; word < ShaderKeywordSet::kWordCount; ++word)
        rest.SetWord(word, a.GetWord(word) & ~b.GetWord(word));
    return rest;
}

// Null once the device is gone. The release paths then delete their objects directly.
GfxDevice* DeviceForPrograms()
{
    return HasGfxDevice() ? &GetGfxDevice() : nullptr;
}

// The keywords the instanced draws switch on.
bool HasInstancingKeyword(const ShaderKeywordSet& set)
{
    return set.IsEnabled(kKeywordInstancingOn) || set.IsEnabled(kKeywordProceduralInstancingOn);
}

// Program types that draw instanced on this device: every type but OpenGL ES 2's, while the device instances.
bool IsInstancedProgramType(int32_t programType)
{
    return programType != kGpuProgramGLES && IsInstancingSupported();
}
} // namespace runtimeprogram
} // namespace

uint32_t HashKeywordSet(const ShaderKeywordSet& keywords)
{
    // Hashes the raw bytes of the set, so sets that compare equal must also be equal byte for
    // byte, or the cache would miss them.
    return XXH32(&keywords, sizeof(keywords), runtimeprogram::kKeywordHashSeed);
}

// SubProgram -------------------------------------------------------------------------------------------

SubProgram::SubProgram(const char* shaderName, int32_t programType, const ShaderKeywordSet& keywords,
                       const uint8_t* blob, size_t blobSize)
    : m_Parameters(new GpuProgramParameters()), m_ProgramType(programType), m_Blob(kMemShader),
      m_Name(shaderName != nullptr ? shaderName : "", kMemString), m_Keywords(keywords),
      m_PropertyNames(kMemShader)
{
    if (blobSize > 0)
        m_Blob.assign(blob, blob + blobSize);
    for (int32_t& binding : m_ChannelBindings)
        binding = -1;
}

SubProgram::~SubProgram()
{
    ReleaseGpuProgram();
    if (m_Parameters != nullptr)
    {
        if (GfxDevice* device = runtimeprogram::DeviceForPrograms())
            device->DestroyGpuProgramParameters(m_Parameters);
        else
            delete m_Parameters;
    }
}

bool SubProgram::EnsureGpuProgram()
{
    if (m_GpuProgram != nullptr)
        return true;
    // A failed creation is remembered and not tried again. A missing device is not a failure, so
    // the next call after the device appears still tries.
    if (m_CreationFailed)
        return false;
    GfxDevice* device = runtimeprogram::DeviceForPrograms();
    if (device == nullptr)
        return false;
    // The name and blob stay owned by this object; the device gets pointers to them for the call.
    GpuProgramCreationParameters info;
    info.shaderName = m_Name.c_str();
    info.sourceMap = m_SourceMap;
    for (int i = 0; i < kVertexChannelCount; ++i)
        info.channelBindings[i] = m_ChannelBindings[i];
    GpuProgram* program = device->CreateGpuProgram(m_ProgramType, m_Blob.data(), m_Blob.size(), info);
    if (program == nullptr || !program->IsSupported())
    {
        if (program != nullptr)
            device->DestroyGpuProgram(program);
        m_CreationFailed = true;
        return false;
    }
    // Back ends that reflect their programs bring their own parameter layout.
    if (GpuProgramParameters* reflected = info.TakeParameters())
    {
        // The reflected layout replaces the one made in the constructor, and this object now owns
        // it.
        delete m_Parameters;
        m_Parameters = reflected;
        for (int32_t name : info.propertyNames)
            m_PropertyNames.push_back(name);
    }
    m_GpuProgram = program;
    m_DeviceChannels = program->GetSourceMap();
    return true;
}

void SubProgram::ReleaseGpuProgram()
{
    if (m_GpuProgram == nullptr)
        return;
    if (GfxDevice* device = runtimeprogram::DeviceForPrograms())
        device->DestroyGpuProgram(m_GpuProgram);
    else
        delete m_GpuProgram;
    // Clearing the pointer lets EnsureGpuProgram build the program again from the blob, which is
    // kept.
    m_GpuProgram = nullptr;
}

// Program ----------------------------------------------------------------------------------------------

Program::Program(int32_t stage, int32_t gpuProgramID, size_t capacity)
    : m_Stage(stage), m_GpuProgramID(gpuProgramID), m_SubPrograms(kMemDynamicArray),
      m_KeywordSets(kMemDynamicArray), m_CacheBuckets(kMemSTL), m_Failed(kMemShader)
{
    m_SubPrograms.reserve(capacity);
    m_KeywordSets.reserve(capacity);
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        ZORVA_DELETE(subProgram, kMemShader);
}

// Takes ownership of the variant; the destructor and RemoveVariants delete it. Its keywords are
// copied so that entry i of both arrays describes the same variant, and the two must always change
// together.
void Program::AddSubProgram(SubProgram* subProgram)
{
    m_SubPrograms.push_back(subProgram);
    m_KeywordSets.push_back(subProgram->GetKeywords());
    UpdateShadowVariantFlag();
}

void Program::UpdateShadowVariantFlag()
{
    // Recomputed from nothing, so the flag also goes back to false when the last shadow variant is
    // removed.
    m_HasShadowVariant = false;
    for (const ShaderKeywordSet& set : m_KeywordSets)
        if (set.IsEnabled(kKeywordShadowsDepth) || set.IsEnabled(kKeywordShadowsScreen) ||
            set.IsEnabled(kKeywordShadowsCube))
            m_HasShadowVariant = true;
}

// The caller holds m_CacheLock. Cache must use the same probe sequence, or entries it stored would
// not be found here.
SubProgram* Program::FindCached(const ShaderKeywordSet& wanted, uint32_t hash) const
{
    if (m_CacheBuckets.empty())
        return nullptr;
    // The bucket count is a power of two (32, then doubled), so the mask replaces a modulo. With
    // 32 buckets a hash of 37 starts at 5 and goes on to 6, 8 and 11, as the step grows by one
    // each time; over a power of two this sequence reaches every bucket.
    const size_t mask = m_CacheBuckets.size() - 1;
    const ShaderKeywordSet empty = runtimeprogram::EmptyBucketMark();
    size_t index = hash & mask;
    for (size_t step = 1; step <= m_CacheBuckets.size(); ++step)
    {
        const CacheEntry& entry = m_CacheBuckets[index];
        // Entries are never removed singly, so a free bucket proves that the set was not stored
        // further along.
        if (entry.keywords == empty)
            return nullptr;
        if (entry.hash == hash && entry.keywords == wanted)
            return entry.subProgram;
        index = (index + step) & mask;
    }
    return nullptr;
}

void Program::Cache(const ShaderKeywordSet& wanted, uint32_t hash, SubProgram* subProgram)
{
    const ShaderKeywordSet empty = runtimeprogram::EmptyBucketMark();
    // Keeps the table at most half full, so the endless probe loop below is sure to meet a free
    // bucket. With 32 buckets the 16th entry still fits (16 * 2 = 32) and the 17th doubles the
    // table to 64.
    if (m_CacheBuckets.empty() || (m_CacheCount + 1) * 2 > m_CacheBuckets.size())
    {
        dynamic_array<CacheEntry> old(kMemSTL);
        old.swap(m_CacheBuckets);
        const size_t buckets = old.empty() ? runtimeprogram::kFirstBucketCount : old.size() * 2;
        m_CacheBuckets.resize_initialized(buckets, CacheEntry{empty, 0, nullptr});
        // The count restarts because the nested calls count every moved entry again. They cannot
        // grow the table in turn, as the old entries fill at most a quarter of the new one.
        m_CacheCount = 0;
        for (const CacheEntry& entry : old)
            if (entry.keywords != empty)
                Cache(entry.keywords, entry.hash, entry.subProgram);
    }
    const size_t mask = m_CacheBuckets.size() - 1;
    size_t index = hash & mask;
    for (size_t step = 1;; ++step)
    {
        CacheEntry& entry = m_CacheBuckets[index];
        if (entry.keywords == empty)
        {
            entry = CacheEntry{wanted, hash, subProgram};
            ++m_CacheCount;
            return;
        }
        if (entry.hash == hash && entry.keywords == wanted)
        {
            // Reached when the set is already cached, for instance after another thread stored it
            // first or when an instanced request passed over the old entry.
            entry.subProgram = subProgram;
            return;
        }
        index = (index + step) & mask;
    }
}

void Program::ClearCache()
{
    // With no buckets left, the next Cache call starts again at the first size.
    m_CacheBuckets.clear();
    m_CacheCount = 0;
}

// Takes no lock itself: the caller must hold m_FailedLock, for reading or writing. Locking here
// would block AddFailed, which calls it with the write lock held.
bool Program::IsFailed(const ShaderKeywordSet& keywords) const
{
    for (const ShaderKeywordSet& failed : m_Failed)
        if (failed == keywords)
            return true;
    return false;
}

void Program::AddFailed(const ShaderKeywordSet& keywords)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_FailedLock);
    if (!IsFailed(keywords))
        m_Failed.push_back(keywords);
}

void Program::CopyFailed(dynamic_array<ShaderKeywordSet>& into)
{
    // Appends to the list without clearing it, so the failures of several programs can be gathered
    // in one array.
    ReadWriteSpinLock::AutoReadLock lock(m_FailedLock);
    for (const ShaderKeywordSet& failed : m_Failed)
        into.push_back(failed);
}

size_t Program::RemoveVariants(const dynamic_array<ShaderKeywordSet>& failed)
{
    size_t removed = 0;
    ReadWriteSpinLock::AutoWriteLock lock(m_CacheLock);
    // Walks backwards, so erasing entry i only shifts entries that were already visited.
    for (size_t i = m_SubPrograms.size(); i-- > 0;)
    {
        bool listed = false;
        for (const ShaderKeywordSet& set : failed)
            listed = listed || set == m_KeywordSets[i];
        if (!listed)
            continue;
        ZORVA_DELETE(m_SubPrograms[i], kMemShader);
        m_SubPrograms.erase(m_SubPrograms.begin() + i);
        m_KeywordSets.erase(m_KeywordSets.begin() + i);
        ++removed;
    }
    if (removed > 0)
    {
        // Buckets hold bare pointers to variants, and many requested sets may lead to one deleted
        // here. The whole cache is dropped before the lock is released, so no lookup can return a
        // dangling pointer.
        ClearCache();
        UpdateShadowVariantFlag();
    }
    return removed;
}

SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& wanted, ShaderKeywordSet& chosen, int32_t& status)
{
    // With this status the result is null and chosen is left untouched, so callers must check the
    // status before reading it.
    status = kSubProgramMatchNone;
    if (m_SubPrograms.empty())
        return nullptr;
    const uint32_t hash = HashKeywordSet(wanted);
    {
        // The shared lock covers only this block, because storing the result further down takes
        // the same lock for writing.
        ReadWriteSpinLock::AutoReadLock lock(m_CacheLock);
        // An instanced draw takes an instancing variant only: one cached before such a variant was added
        // would draw every instance alike.
        SubProgram* cached = FindCached(wanted, hash);
        // While no instancing variant is available, such a request passes over its cached entry on
        // every call and goes through the scoring again.
        if (cached != nullptr && runtimeprogram::HasInstancingKeyword(wanted) &&
            !runtimeprogram::HasInstancingKeyword(cached->GetKeywords()) &&
            runtimeprogram::IsInstancedProgramType(cached->GetProgramType()))
            cached = nullptr;
        if (cached != nullptr)
        {
            chosen = cached->GetKeywords();
            status = kSubProgramMatchFound;
            return cached;
        }
    }
    SubProgram* best = nullptr;
    {
        // Must end before AddFailed below, which waits for the write side of this lock.
        ReadWriteSpinLock::AutoReadLock lock(m_FailedLock);
        int32_t bestScore = 0;
        for (size_t i = 0; i < m_SubPrograms.size(); ++i)
        {
            const ShaderKeywordSet& set = m_KeywordSets[i];
            if (IsFailed(set))
                continue;
            // A wanted keyword earns 1 and an unwanted one costs 16. For a request of A and B, a
            // variant with A scores 1, one with none scores 0, and one with A, B and C scores 2 -
            // 16 = -14, so the variant with A wins.
            const int32_t score = runtimeprogram::CountBits(runtimeprogram::Intersect(set, wanted)) -
                                  16 * runtimeprogram::CountBits(runtimeprogram::Without(set, wanted));
            // The null test lets the first candidate in even with a negative score, so some
            // variant is found as long as one has not failed. On equal scores the earlier variant
            // stays.
            if (best == nullptr || score > bestScore)
            {
                best = m_SubPrograms[i];
                bestScore = score;
            }
        }
    }
    if (best == nullptr)
        return nullptr;
    // The null renderer has no real programs to create, so there the variant is accepted without
    // one.
    if (!best->EnsureGpuProgram() && GetGfxDeviceRenderer() != kGfxRendererNull)
    {
        // Nothing is cached on this path, so the next request for the same keywords scores again,
        // skips the failed variant and falls back to the next best one. The caller learns from
        // chosen which variant failed.
        AddFailed(best->GetKeywords());
        AddFailed(wanted);
        chosen = best->GetKeywords();
        status = kSubProgramMatchFailedVariant;
        return nullptr;
    }
    {
        // Stored only after creation was dealt with, which is why a cache hit above can return
        // without calling EnsureGpuProgram.
        ReadWriteSpinLock::AutoWriteLock lock(m_CacheLock);
        Cache(wanted, hash, best);
    }
    chosen = best->GetKeywords();
    status = kSubProgramMatchFound;
    return best;
}
