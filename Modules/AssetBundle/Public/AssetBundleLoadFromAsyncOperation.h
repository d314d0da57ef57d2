#pragma once
// The base of the operations that turn an asset-bundle archive into a loaded AssetBundle: it opens the
// archive (checking its CRC), mounts it, opens its serialized files, checks their compatibility, finds or
// creates the AssetBundle object and registers it. The first failure is kept as a result code with its
// message and posted once when the operation ends; a cancellation is never posted.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ArchiveStorageReader;
class FilePathEntry;

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    enum Result
    {
        kResultNone = 0,
        kResultCancelled = 1,
        kResultCrcMismatch = 2,
        kResultCacheFailed = 3,
        kResultNotAnArchive = 4,
        kResultNoSerializedData = 5,
        kResultIncompatible = 6,
        kResultAlreadyLoaded = 7,
        kResultReadFailed = 8,
        kResultDecompressFailed = 9,
        kResultInternal = 10,
        kResultRecompressionTargetInUse = 11,
    };
    // Answers of OpenArchive.
    enum
    {
        kOpenedInPlace = 0,
        kMustConvert = 1,
        kOpenFailed = -1,
    };
    // Bytes read per step of the CRC check.
    static constexpr uint64_t kCrcPieceSize = 0x8000;

    // Two references: the creator's and the one the end of the operation drops.
    explicit AssetBundleLoadFromAsyncOperation(MemLabelId label);
    ~AssetBundleLoadFromAsyncOperation() override;

    bool IsDone() override;
    void Perform() override {}
    void IntegrateMainThread() override;
    virtual void Cancel();

    // The first non-zero code wins; without a message the code's default text is used.
    void SetResult(int code, const char* message = nullptr);
    int GetResult() const { return m_Result.load(std::memory_order_acquire); }
    core::string GetResultMessage();
    void LogResult();

    int OpenArchive(const FilePathEntry& entry, uint64_t offset);
    int OpenArchiveFromPath(const core::string& path, uint64_t offset);
    void ReleaseArchiveStorage();
    // An archive opened in place stays open until the bundle's serialized files have opened its nodes, so that
    // one load opens the file once; this drops the load's own opening.
    void CloseOwnArchiveFile();
    bool Finish();
    bool CreateAssetBundleObject(const std::vector<core::string>& paths);

    InstanceID GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID.load(std::memory_order_acquire); }
    ArchiveStorageReader* GetArchiveStorage() const { return m_ArchiveStorage; }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    void SetAssetBundleName(const core::string& name) { m_AssetBundleName = name; }
    const core::string& GetAssetBundleName() const { return m_AssetBundleName; }
    void SetCheckCompatibility(bool check) { m_CheckCompatibility = check; }
    const core::string& GetDataFolder() const { return m_DataFolder; }
    bool IsDataFolderInCache() const { return m_DataFolderInCache; }

protected:
    // Drops the reference the end of the operation owns; a second call does nothing, so that a cancel and
    // the completion together never take the creator's reference too.
    void ReleaseOwnReference();
    // The CRC-32 of the archive's uncompressed data against the expected value.
    bool CheckCRC();

    core::string m_DataFolder;
    bool m_DataFolderInCache = false;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    bool m_HoldsArchiveFile = false;
    std::atomic<InstanceID> m_AssetBundleInstanceID{kInstanceIDNone};
    uint32_t m_ExpectedCRC = 0;
    std::atomic<int> m_Result{kResultNone};
    core::string m_ResultMessage;
    Mutex m_ResultMutex;
    core::string m_AssetBundleName{"<no name>"};
    bool m_CheckCompatibility = true;

private:
    std::atomic<bool> m_OwnReferenceReleased{false};
};
