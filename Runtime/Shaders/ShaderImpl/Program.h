#pragma once
// The runtime programs of a pass: one Program per stage, holding the compiled keyword variants
// (SubProgram) that this device can run. A variant's device program is made on first use. Programs answer
// "which variant for these keywords" through a small hash cache; a variant whose device program cannot be
// made is put on the failed list and never chosen again.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Shaders/ShaderBatchingData.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GpuProgram;
class GpuProgramParameters;
class SerializedSubProgram;
class Shader;

// Answers of Program::GetMatchingSubProgram.
enum SubProgramMatchStatus : int32_t
{
    kSubProgramMatchNone = 0,
    kSubProgramMatchFound = 1,
    // The best variant's device program could not be made: it is on the failed list now.
    kSubProgramMatchFailedVariant = 2,
};

class SubProgram
{
public:
    SubProgram(const char* shaderName, int32_t programType, const ShaderKeywordSet& keywords,
               const uint8_t* blob, size_t blobSize);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // The variant of one serialized sub-program for the running device, or null (wrong tier, missing
    // features or program type, limits exceeded). A sub-program with a blob index is read from the owner's
    // platform blob.
    static SubProgram* CreateFromSerialized(const SerializedSubProgram& serialized, Shader* owner);

    // Makes the device program when there is none; false when it cannot be made or does not run.
    bool EnsureGpuProgram();
    // Releases the device program (a failed variant).
    void ReleaseGpuProgram();

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    const GpuProgramParameters* GetParameters() const { return m_Parameters; }
    int32_t GetProgramType() const { return m_ProgramType; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    const core::string& GetName() const { return m_Name; }
    // The vertex channels the device program reads; -1 until the device reports them.
    int32_t GetDeviceChannels() const { return m_DeviceChannels; }
    int32_t GetSourceMap() const { return m_SourceMap; }
    const int32_t* GetChannelBindings() const { return m_ChannelBindings; }
    // Plain property ids the parameters read.
    const dynamic_array<int32_t>& GetPropertyNames() const { return m_PropertyNames; }
    // Where the batched path binds this variant's textures and buffers.
    SubProgramBatchingData& GetBatching() { return m_Batching; }
    const SubProgramBatchingData& GetBatching() const { return m_Batching; }

private:
    friend class SubProgramBuilder;

    GpuProgramParameters* m_Parameters;
    int32_t m_DeviceChannels = -1;
    GpuProgram* m_GpuProgram = nullptr;
    int32_t m_ProgramType;
    dynamic_array<uint8_t> m_Blob;
    core::string m_Name;
    ShaderKeywordSet m_Keywords;
    int32_t m_SourceMap = -1;
    int32_t m_ChannelBindings[kVertexChannelCount];
    // Plain property ids the parameters read.
    dynamic_array<int32_t> m_PropertyNames;
    bool m_CreationFailed = false;
    SubProgramBatchingData m_Batching;
};

class Program
{
public:
    Program(int32_t stage, int32_t gpuProgramID, size_t capacity);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The variants of one stored program that this device can run; the first one gets its device program at
    // once.
    static Program* BuildFromSerialized(int32_t stage, int32_t gpuProgramID, const SerializedSubProgram* serialized,
                                        size_t count, Shader* owner);

    // Takes ownership of the variant.
    void AddSubProgram(SubProgram* subProgram);

    // The best variant for the wanted keywords: the cache first; else the highest score among the variants
    // not on the failed list (+1 per shared keyword, -16 per keyword the wanted set lacks; the first on a
    // tie), whose device program is then made. Null when there is none or its device program failed.
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& wanted, ShaderKeywordSet& chosen, int32_t& status);

    // Failed lists.
    void AddFailed(const ShaderKeywordSet& keywords);
    void CopyFailed(dynamic_array<ShaderKeywordSet>& into);
    // Removes (and frees) every variant whose set is in the list; answers how many went.
    size_t RemoveVariants(const dynamic_array<ShaderKeywordSet>& failed);

    int32_t GetStage() const { return m_Stage; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    size_t GetSubProgramCount() const { return m_SubPrograms.size(); }
    SubProgram* GetSubProgram(size_t index) const { return m_SubPrograms[index]; }
    bool HasShadowVariant() const { return m_HasShadowVariant; }
    bool IsBroken() const { return m_Broken; }
    void SetBroken() { m_Broken = true; }

private:
    struct CacheEntry
    {
        ShaderKeywordSet keywords;
        uint32_t hash;
        SubProgram* subProgram;
    };

    SubProgram* FindCached(const ShaderKeywordSet& wanted, uint32_t hash) const;
    void Cache(const ShaderKeywordSet& wanted, uint32_t hash, SubProgram* subProgram);
    void ClearCache();
    void UpdateShadowVariantFlag();
    bool IsFailed(const ShaderKeywordSet& keywords) const;

    int32_t m_Stage;
    int32_t m_GpuProgramID;
    dynamic_array<SubProgram*> m_SubPrograms;
    dynamic_array<ShaderKeywordSet> m_KeywordSets;
    // Open addressing: the all-ones set marks an empty bucket.
    dynamic_array<CacheEntry> m_CacheBuckets;
    size_t m_CacheCount = 0;
    mutable ReadWriteSpinLock m_CacheLock;
    dynamic_array<ShaderKeywordSet> m_Failed;
    mutable ReadWriteSpinLock m_FailedLock;
    bool m_HasShadowVariant = false;
    bool m_Broken = false;
};

// xxHash32 of the set's 40 bytes with the engine's seed.
uint32_t HashKeywordSet(const ShaderKeywordSet& keywords);
