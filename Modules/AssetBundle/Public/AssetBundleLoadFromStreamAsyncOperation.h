#pragma once
// A bundle whose archive cannot be read in place (stream-compressed blocks, legacy layouts) is fed piece by
// piece into the archive converter, which writes an archive that can: into a cache entry when the operation
// names one, otherwise into a folder of the memory file system. The output folder stays locked ("__lock")
// while it is written; the CRC of the converted data is checked once; cached output then moves into its
// entry folder, and the converted archive is opened for the base operation to load.

#include "Modules/AssetBundle/Public/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

class Cache;

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    static constexpr uint32_t kConvertedBlockSize = 131072;

    explicit AssetBundleLoadFromStreamAsyncOperation(MemLabelId label);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    float GetProgress() override;
    void SetPriority(int32_t priority) override;
    void Cancel() override;

    // False once the operation has a result or an archive, or when the converter refuses the piece.
    bool FeedData(const void* data, size_t size);
    bool FinishFeeding();

    bool CreateOutput(ArchiveStorageConverter* converter, ArchiveStorageReader* source) override;
    bool ValidateDirectory(ArchiveStorageConverter* converter, ArchiveStorageReader* source) override;

    // An empty name keeps the converted data in memory.
    void SetCacheName(const core::string& name) { m_CacheName = name; }
    const core::string& GetCacheName() const { return m_CacheName; }
    void SetConvertOnThread(bool onThread) { m_ConvertOnThread = onThread; }

private:
    bool PrepareCacheOutput(ArchiveStorageConverter& converter);
    bool PrepareMemoryOutput(ArchiveStorageConverter& converter);
    core::string MakeMemoryOutputFolder(ArchiveStorageConverter& converter);
    bool FinishConversion();
    bool MoveIntoCache();
    void DestroyConverter();
    void ReleaseCache();

    Cache* m_Cache = nullptr;
    ArchiveStorageConverter* m_Converter = nullptr;
    float m_ConversionProgress = 0.0f;
    File m_LockFile;
    core::string m_CacheName;
    bool m_ConvertOnThread = false;
};

// The entry folder name that a cache name stands for: the last two components of a URL, else the name.
// Empty when the result could leave the cache folder (absolute, or with "." or ".." components).
core::string GetCacheEntryName(const core::string& cacheName);
