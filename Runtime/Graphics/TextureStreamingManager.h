#pragma once
// Texture mip streaming: the manager knows every 2D texture (streamed ones by a record of their level sizes,
// requested and resident levels; the others by the memory they take) and every renderer in the scene. Each
// frame it applies the previous job's results (asking a bounded number of textures to load or drop levels)
// and schedules a job that measures one slice of renderers from the frame's cameras, merges all slices,
// cuts the wanted levels down to the budget and lists the next changes. The job reads and writes
// reference-counted records; the main thread copies a record before changing one the job still holds.
//
// Mip level numbers: 0 is the full-resolution level; level m means levels m and smaller are on the device.
// Level sizes are tracked for levels 0 to 8.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Camera;
class Material;
class Renderer;
class Texture2D;

// A camera as streaming measures from it.
struct StreamingCameraRecord
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float fieldOfView = 60.0f;
    int32_t pixelHeight = 0;
    float mipBias = 0.0f;
};

// The camera's position, field of view and viewport pixel height; mip bias 0.
StreamingCameraRecord StreamingCameraRecordOf(Camera& camera);

struct TextureStreamingData
{
    static constexpr int kTrackedLevels = 9;
    static constexpr int kBlockSizeClasses = 32;

    struct TextureRecord
    {
        // Width x height of level 0; -1 marks a free record.
        float texelCount = -1.0f;
        int8_t priority = 0;
        uint8_t reserved = 255;
        uint8_t requestedLevel = 0;
        uint8_t residentLevel = 0;
        // Entry m: bytes of levels m to 8 together.
        int32_t levelSizes[kTrackedLevels] = {};
        // The next free record while this one is free.
        int32_t nextFree = -1;

        int32_t SizeAt(int32_t level) const { return levelSizes[level < kTrackedLevels ? level : kTrackedLevels - 1]; }
    };
    struct RendererRecord
    {
        static constexpr uint32_t kVisible = 1u << 31;
        static constexpr uint32_t kRebuild = 1u << 30;
        static constexpr uint32_t kCountMask = kRebuild - 1;

        Vector3f center = Vector3f(0.0f, 0.0f, 0.0f);
        Vector3f extents = Vector3f(0.0f, 0.0f, 0.0f);
        int32_t firstPair = -1;
        uint32_t countAndFlags = 0;

        uint32_t PairCount() const { return countAndFlags & kCountMask; }
    };
    struct TexturePair
    {
        int32_t textureIndex = -1;
        float density = 1.0f;
    };

    explicit TextureStreamingData(MemLabelId label);
    TextureStreamingData(const TextureStreamingData& other);
    TextureStreamingData& operator=(const TextureStreamingData&) = delete;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    int32_t AddTextureRecord();
    void FreeTextureRecord(int32_t index);
    // A block for `count` pairs: a recycled one of that size class, else appended; -1 for none.
    int32_t AllocatePairs(uint32_t count);
    void FreePairs(int32_t first, uint32_t count);
    // Share of pair slots not in use, 0 to 1.
    float FreePairShare() const;
    // Every renderer gets one new contiguous block; the free lists empty.
    void CompactPairs();
    void RecomputeValid();

    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    dynamic_array<TextureRecord> textures;
    int32_t freeHead = -1;
    int32_t usedRecords = 0;
    int32_t freeRecords = 0;
    dynamic_array<uint8_t> valid;
    dynamic_array<RendererRecord> renderers;
    dynamic_array<TexturePair> pairs;
    int32_t freeBlocks[kBlockSizeClasses];
    uint64_t pairsInUse = 0;
    uint64_t freePairCount = 0;
};

struct TextureStreamingResults
{
    struct SliceEntry
    {
        float distance;
        uint8_t level;
    };
    struct TextureResult
    {
        float distance;
        uint8_t desiredLevel;
        uint8_t budgetedLevel;
        uint32_t sortKey;
    };

    explicit TextureStreamingResults(MemLabelId label);
    TextureStreamingResults(const TextureStreamingResults& other);
    TextureStreamingResults& operator=(const TextureStreamingResults&) = delete;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Grows every per-texture array to `count` textures, filling new slice entries with (largest, default).
    void Resize(int32_t textureCount, int32_t rendererCount);
    void SetRenderersPerSlice(int32_t count);
    SliceEntry* Slice(int32_t slice) { return sliceEntries.data() + size_t(slice) * size_t(textureCapacity); }
    const SliceEntry* Slice(int32_t slice) const
    {
        return sliceEntries.data() + size_t(slice) * size_t(textureCapacity);
    }

    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    uint8_t defaultLevel = 0;
    uint8_t lowestLevel = 0;
    int32_t textureCapacity = 0;
    dynamic_array<SliceEntry> sliceEntries;
    dynamic_array<int32_t> order;
    dynamic_array<TextureResult> textures;
    dynamic_array<int32_t> changes;
    int32_t changeCapacity = 0;
    int32_t changeCount = 0;
    int32_t rendererCount = 0;
    int32_t renderersPerSlice = 512;
    int32_t sliceCount = 1;
};

struct TextureStreamingStatistics
{
    uint64_t nonStreamedMemory = 0;
    uint64_t budget = 0;
    // Unknown (all ones) until a job reports.
    uint64_t currentMemory = ~uint64_t(0);
    uint64_t targetMemory = 0;
    uint64_t desiredMemory = 0;
    uint64_t totalMemory = 0;
    uint64_t levelChangesRequested = 0;
    int32_t pendingLoads = 0;
};

// What one job reads and writes; the manager fills it, tests and benchmarks may run it directly.
struct TextureStreamingJobContext
{
    int32_t slice = 0;
    dynamic_array<StreamingCameraRecord> cameras{kMemTextureStreaming};
    uint64_t budget = 0;
    uint64_t nonStreamedMemory = 0;
    int32_t highestLevel = 0;
    int32_t lowestLevel = 0;
    const TextureStreamingData* data = nullptr;
    TextureStreamingResults* results = nullptr;
    TextureStreamingStatistics statistics;
};

// (pixel height x 0.5 / tan(fov / 2))^2.
float StreamingCameraFactor(const StreamingCameraRecord& camera);
// The level a texture of `texelCount` texels at squared distance `distanceSquared` wants, before clamping.
int32_t StreamingDesiredLevel(float distanceSquared, float texelCount, float cameraFactor, float density,
                              float mipBias);
// Measures the slice, merges, budgets and lists the changes; keeps no references of its own.
void RunTextureStreamingJob(TextureStreamingJobContext& context);

class TextureStreamingManager
{
public:
    static constexpr int kTrackedLevels = TextureStreamingData::kTrackedLevels;
    using TextureRecord = TextureStreamingData::TextureRecord;

    TextureStreamingManager();
    ~TextureStreamingManager();
    TextureStreamingManager(const TextureStreamingManager&) = delete;
    TextureStreamingManager& operator=(const TextureStreamingManager&) = delete;

    // Only once the manager is initialised (its first activation); a texture with an index is not added twice.
    void AddTexture(Texture2D& texture);
    // Nothing for a texture without a streaming index.
    void RemoveTexture(Texture2D& texture);
    // The larger of the quality level's largest level reduction and the master texture limit.
    int32_t GetInitialMipLevel() const;
    // The streamed texture's resident level; 0 for a texture that is not streamed.
    int32_t GetResidentMipLevel(const Texture2D& texture) const;
    // The device streams textures, streaming is active and the budget is not 0.
    bool IsStreamingInForce() const;

    // Only once initialised; then the renderer's record is brought up to date.
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);
    // With material tracking on: the owning renderer's pairs are rebuilt. Nothing turns tracking on.
    void OnMaterialTextureChanged(Material& material);

    // Activating on a device that streams initialises the manager the first time: every live 2D texture
    // is added then; an activation before the device streamed is taken up by the next one after. Deactivating
    // brings every texture back to the mip limit over the next frames.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    bool IsInitialized() const { return m_Initialized; }
    // Megabytes, kept in bytes; 0 restores full quality.
    void SetMemoryBudget(float megabytes);
    uint64_t GetMemoryBudget() const { return m_BudgetBytes; }
    // Only while streaming is active on a device that streams.
    void SetRenderersPerFrame(int32_t count);
    int32_t GetRenderersPerFrame() const { return m_Results->renderersPerSlice; }

    void AddCamera(const StreamingCameraRecord& camera) { m_Cameras.push_back(camera); }
    // The cameras added since the last Update.
    const dynamic_array<StreamingCameraRecord>& GetFrameCameras() const { return m_Cameras; }
    // False while a streaming settings manager gathers the cameras.
    void SetAddsCamerasItself(bool adds) { m_AddsCamerasItself = adds; }
    bool AddsCamerasItself() const { return m_AddsCamerasItself; }
    // Applies the last job's results, measures the next slice on a job; run each frame.
    void Update();
    // Waits for the job in flight.
    void SyncJob();

    const TextureRecord* GetRecord(int32_t index) const;
    const TextureStreamingResults& GetResults() const { return *m_Results; }
    const TextureStreamingStatistics& GetStatistics() const { return m_Statistics; }
    int32_t GetStreamedTextureCount() const { return m_Data->usedRecords; }
    int32_t GetRendererCount() const { return int32_t(m_Renderers.size()); }
    size_t GetNonStreamedTextureCount() const { return m_NonStreamed.size(); }
    uint64_t GetNonStreamedMemory() const { return m_NonStreamedMemory; }
    bool IsRestorePending() const { return m_RestorePending; }

private:
    TextureStreamingData& WritableData();
    TextureStreamingResults& WritableResults();
    void UpdateRenderer(int32_t index, bool forceRebuild);
    void RebuildPairs(int32_t index);
    void ResetStatistics();
    void ApplyResults();
    void RequestFullQuality();
    bool RequestLevel(int32_t textureIndex, int32_t level);
    int32_t FreeRequestSlots() const;
    int32_t HighestLevel() const;
    static int32_t MaxFileIORequests();
    static bool AddsAllCameras();

    TextureStreamingData* m_Data;
    TextureStreamingResults* m_Results;
    dynamic_array<StreamingCameraRecord> m_Cameras;
    // By record index; null for a free record.
    dynamic_array<Texture2D*> m_Streamed;
    dynamic_array<Texture2D*> m_NonStreamed;
    dynamic_array<Renderer*> m_Renderers;
    uint64_t m_NonStreamedMemory = 0;
    uint64_t m_BudgetBytes = 0;
    TextureStreamingJobContext m_Job;
    // The slice of renderers the next job measures.
    int32_t m_NextSlice = 0;
    JobFence m_JobFence;
    bool m_JobHoldsReferences = false;
    // Results to apply exist.
    bool m_JobRan = false;
    TextureStreamingStatistics m_Statistics;
    bool m_Active = false;
    bool m_Initialized = false;
    bool m_StatisticsStale = true;
    bool m_RestorePending = false;
    bool m_AddsCamerasItself = true;
    bool m_TrackMaterialChanges = false;
};

TextureStreamingManager* GetTextureStreamingManagerPtr();
void CreateTextureStreamingManager();
void DestroyTextureStreamingManager();
