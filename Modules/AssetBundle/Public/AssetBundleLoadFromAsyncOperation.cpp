/*
 * Carries an archive from opening to a registered bundle, with OpenArchive and Finish as the two
 * halves that derived operations call in that order. Between them m_ArchiveStorage holds the
 * reader, and a null reader makes Finish return false. Failures go through SetResult, whose first
 * code stays and makes Finish give up early. Reader and data folder belong to the operation until
 * CreateAssetBundleObject hands them to the bundle; whatever was not handed over is released by
 * the destructor.
 */
#include "Modules/AssetBundle/Public/AssetBundleLoadFromAsyncOperation.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Modules/AssetBundle/Public/AssetBundleUtility.h"
#include "Runtime/Misc/CachingManager/CachingManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstdio>

namespace
{
// Each text must hold exactly one %s, because SetResult formats it with the bundle name as the
// only argument. kResultInternal and unlisted codes get the default text.
const char* DefaultMessage(int code)
{
    switch (code)
    {
    case AssetBundleLoadFromAsyncOperation::kResultCancelled:
        return "Cancelled loading AssetBundle '%s'.";
    case AssetBundleLoadFromAsyncOperation::kResultCrcMismatch:
        return "AssetBundle '%s' has invalid crc!";
    case AssetBundleLoadFromAsyncOperation::kResultCacheFailed:
        return "Failed to initialize cache for the AssetBundle '%s'.";
    case AssetBundleLoadFromAsyncOperation::kResultNotAnArchive:
        return "The '%s' file is not a valid AssetBundle.";
    case AssetBundleLoadFromAsyncOperation::kResultNoSerializedData:
        return "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
    case AssetBundleLoadFromAsyncOperation::kResultIncompatible:
        return "The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
               "target.";
    case AssetBundleLoadFromAsyncOperation::kResultAlreadyLoaded:
        return "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
               "loaded.";
    case AssetBundleLoadFromAsyncOperation::kResultReadFailed:
        return "Failed to read data for the AssetBundle '%s'.";
    case AssetBundleLoadFromAsyncOperation::kResultDecompressFailed:
        return "Failed to decompress data for the AssetBundle '%s'.";
    case AssetBundleLoadFromAsyncOperation::kResultRecompressionTargetInUse:
        return "Failed to delete the target of a Recompression operation '%s' ahead of swapping temp file (it may "
               "be locked or in use).";
    default:
        return "The AssetBundle '%s' can't be loaded because of internal error.";
    }
}
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(MemLabelId label) : PreloadManagerOperation(label)
{
    // Adds the reference that ReleaseOwnReference later drops, so the object outlives a creator
    // that lets go early.
    AddRef();
}

// Cleans up only what no bundle took over. After a successful load m_DataFolder is empty and the
// early return leaves the folder to the bundle. A cached folder is only unlocked so that it stays
// usable, while any other is deleted and its hold on the memory file system given back.
AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    ReleaseArchiveStorage();
    if (m_DataFolder.empty())
        return;
    if (m_DataFolderInCache)
        GetCachingManager().UnlockEntryInAnyCache(m_DataFolder);
    else
    {
        DeleteFileOrDirectory(m_DataFolder);
        if (VirtualFileSystem* vfs = GetVirtualFileSystem())
            vfs->ReleaseMemoryFileSystem();
    }
}

// Any result code, a cancellation included, ends the wait even if the base operation has not
// completed.
bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    return GetResult() != kResultNone || PreloadManagerOperation::IsDone();
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (!Finish())
        LogResult();
}

void AssetBundleLoadFromAsyncOperation::Cancel()
{
    SetResult(kResultCancelled);
}

// The atomic exchange lets just one caller see false, so two threads ending the operation together
// still release once.
void AssetBundleLoadFromAsyncOperation::ReleaseOwnReference()
{
    if (!m_OwnReferenceReleased.exchange(true, std::memory_order_acq_rel))
        Release();
}

void AssetBundleLoadFromAsyncOperation::SetResult(int code, const char* message)
{
    Mutex::AutoLock lock(m_ResultMutex);
    // The exchange succeeds only while the code is still kResultNone, so a cancel followed by a
    // read failure stays a cancel and keeps its message. The code becomes visible before the text
    // is written, but GetResultMessage waits on the same mutex and so gets the finished text.
    int expected = kResultNone;
    if (code == kResultNone || !m_Result.compare_exchange_strong(expected, code, std::memory_order_acq_rel))
        return;
    if (message != nullptr)
    {
        m_ResultMessage = message;
        return;
    }
    char text[1024];
    snprintf(text, sizeof(text), DefaultMessage(code), m_AssetBundleName.c_str());
    m_ResultMessage = text;
}

core::string AssetBundleLoadFromAsyncOperation::GetResultMessage()
{
    Mutex::AutoLock lock(m_ResultMutex);
    return m_ResultMessage;
}

void AssetBundleLoadFromAsyncOperation::LogResult()
{
    const int result = GetResult();
    if (result == kResultNone || result == kResultCancelled)
        return;
    Mutex::AutoLock lock(m_ResultMutex);
    ErrorString(m_ResultMessage.c_str());
}

// Opening ------------------------------------------------------------------------------------------------------

int AssetBundleLoadFromAsyncOperation::OpenArchive(const FilePathEntry& entry, uint64_t offset)
{
    ReleaseArchiveStorage();
    m_ArchiveStorage = ZORVA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    const int opened = m_ArchiveStorage->Open(entry, offset, true, true);
    if (opened != kArchiveOpenSuccess)
    {
        ReleaseArchiveStorage();
        // The reader reports what it finds wrong with an archive, but not a read that came up short.
        if (opened == kArchiveOpenReadFailed)
            SetResult(kResultReadFailed);
        return kOpenFailed;
    }
    if (!m_ArchiveStorage->IsDirectoryReady() || m_ArchiveStorage->HasStreamedCompressedBlocks())
    {
        ReleaseArchiveStorage();
        return kMustConvert;
    }
    if (!CheckCRC())
    {
        ReleaseArchiveStorage();
        return kOpenFailed;
    }
    // Set only on success; it tells CloseOwnArchiveFile that this operation has an opening of its
    // own to drop.
    m_HoldsArchiveFile = true;
    return kOpenedInPlace;
}

int AssetBundleLoadFromAsyncOperation::OpenArchiveFromPath(const core::string& path, uint64_t offset)
{
    FilePathEntry entry(GetFileSystemResolvedPath(path).c_str());
    return OpenArchive(entry, offset);
}

void AssetBundleLoadFromAsyncOperation::CloseOwnArchiveFile()
{
    if (m_ArchiveStorage != nullptr && m_HoldsArchiveFile)
        m_ArchiveStorage->CloseArchiveFile();
    m_HoldsArchiveFile = false;
}

void AssetBundleLoadFromAsyncOperation::ReleaseArchiveStorage()
{
    // Must run before the release, as it still needs the reader.
    CloseOwnArchiveFile();
    if (m_ArchiveStorage == nullptr)
        return;
    m_ArchiveStorage->Release();
    m_ArchiveStorage = nullptr;
}

// An expected value of 0 turns the check off. Otherwise the uncompressed data is summed in pieces:
// 70000 bytes are read as 32768, 32768 and 4464.
bool AssetBundleLoadFromAsyncOperation::CheckCRC()
{
    if (m_ExpectedCRC == 0)
        return true;
    dynamic_array<uint8_t> piece(kMemTempAlloc);
    piece.resize_uninitialized(kCrcPieceSize);
    const uint64_t total = m_ArchiveStorage->GetTotalUncompressedSize();
    uint32_t crc = Crc32Begin();
    for (uint64_t offset = 0; offset < total;)
    {
        const uint64_t want = total - offset < kCrcPieceSize ? total - offset : kCrcPieceSize;
        uint64_t read = 0;
        // A failed or empty read ends the loop, which could otherwise never advance. The sum then
        // covers only part of the data and is compared as it stands.
        if (!m_ArchiveStorage->Read(offset, want, piece.data(), read) || read == 0)
            break;
        crc = Crc32Append(crc, piece.data(), static_cast<size_t>(read));
        offset += read;
    }
    crc = Crc32End(crc);
    if (crc == m_ExpectedCRC)
        return true;
    char message[1024];
    snprintf(message, sizeof(message),
             "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", m_ExpectedCRC, crc,
             m_AssetBundleName.c_str());
    SetResult(kResultCrcMismatch, message);
    return false;
}

// Loading the bundle ----------------------------------------------------------------------------------------------

bool AssetBundleLoadFromAsyncOperation::Finish()
{
    // A result set earlier, such as a cancel during opening, wins over an archive that opened
    // well.
    if (GetResult() != kResultNone)
    {
        ReleaseArchiveStorage();
        return false;
    }
    if (m_ArchiveStorage == nullptr)
        return false;

    const dynamic_array<ArchiveNode>& nodes = m_ArchiveStorage->GetNodes();
    const core::string firstNode = nodes.empty() ? core::string() : core::string(nodes[0].path.c_str());
    // The mount directory comes from the first node. If that is "CAB-12", the prefix is "CAB-12/"
    // and the node's full path "archive:/CAB-12/CAB-12". The prefix has to be set before
    // AddArchive mounts the reader, so that the paths built below match.
    m_ArchiveStorage->SetMountPrefix(GetAssetBundleMountDirectory(firstNode));
    const core::string mountPoint = GetAssetBundleMountPoint(firstNode);
    std::vector<core::string> paths;
    for (const ArchiveNode& node : nodes)
        if (node.flags & kArchiveNodeSerializedFile)
        {
            core::string path(mountPoint);
            path.append(node.path.c_str());
            paths.push_back(path);
        }
    if (paths.empty())
    {
        SetResult(kResultNoSerializedData);
        return false;
    }

    PersistentManager& manager = GetPersistentManager();
    // Held from the check for open streams until the new ones are open, so two loads of the same
    // files cannot both pass the check.
    manager.Lock(kMutexLock);
    for (const core::string& path : paths)
        if (manager.IsStreamOpen(path))
        {
            manager.Unlock(kMutexLock);
            SetResult(kResultAlreadyLoaded);
            return false;
        }

    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    bool opened = bundles->AddArchive(m_ArchiveStorage);
    // Stops at the first stream that fails to open, which also skips the compatibility checks.
    for (size_t i = 0; opened && i < paths.size(); ++i)
        opened = manager.OpenExternalStream(paths[i], paths[i], 256, 0, 0xFFFFFFFFu);
    core::string message;
    bool compatible = true;
    for (size_t i = 0; opened && m_CheckCompatibility && compatible && i < paths.size(); ++i)
        compatible = CheckTypeCompatibility(paths[i], m_AssetBundleName, message);
    if (!opened || !compatible)
    {
        manager.Unlock(kMutexLock);
        // If a stream failed to open, compatible is still true and the default text is used;
        // otherwise the message from the type check is.
        SetResult(kResultIncompatible, compatible ? nullptr : message.c_str());
        // The streams go before the archive, because their paths lead into it.
        UnloadSerializedFiles(paths);
        bundles->RemoveArchive(m_ArchiveStorage);
        return false;
    }
    manager.Unlock(kMutexLock);
    return CreateAssetBundleObject(paths);
}

bool AssetBundleLoadFromAsyncOperation::CreateAssetBundleObject(const std::vector<core::string>& paths)
{
    PersistentManager& manager = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    // Looks for the bundle object under local identifiers 1 and 2 of the first serialized file.
    // The stored class is compared first, so an object of another class is not loaded just to be
    // rejected.
    for (int64_t localIdentifier = 1; localIdentifier <= 2 && bundle == nullptr; ++localIdentifier)
    {
        if (manager.GetStoredClassAtPath(paths[0], localIdentifier) != TypeOf<AssetBundle>())
            continue;
        const InstanceID id = manager.InstanceIDForPathAndLocalID(paths[0], localIdentifier);
        // An object already in memory is reused instead of loaded again.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            object = manager.LoadByInstanceID(id);
        bundle = object_cast<AssetBundle>(object);
    }
    if (bundle == nullptr)
    {
        // An archive without a bundle object still gets one, marked incompatible.
        bundle = CreateObjectFromCode<AssetBundle>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        bundle->SetRuntimeCompatibility(0);
    }

    // The serialized files hold the archive open from here.
    CloseOwnArchiveFile();
    // The bundle takes over the reader and the folder. Clearing both members keeps the destructor
    // from releasing them a second time.
    bundle->SetArchiveStorage(m_ArchiveStorage);
    m_ArchiveStorage = nullptr;
    bundle->SetDataFolder(m_DataFolder, m_DataFolderInCache);
    m_DataFolder.clear();

    core::string message;
    // Checked after the handover, so that on failure UnloadAssetBundle finds the archive and the
    // folder on the bundle and releases them with it.
    if (m_CheckCompatibility && !CheckRuntimeCompatibility(*bundle, m_AssetBundleName, message))
    {
        SetResult(kResultIncompatible, message.c_str());
        UnloadAssetBundle(bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    // Published last, so a thread that sees the ID finds the bundle already registered.
    m_AssetBundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
    return true;
}
