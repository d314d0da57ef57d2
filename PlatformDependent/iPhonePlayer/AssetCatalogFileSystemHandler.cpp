/*
 * Serves reads of catalog data assets to the virtual file system. Open turns the entry's path into
 * an asset name, loads the asset and hangs an OpenAsset on the entry; reads, seeks and position
 * queries work from that state until Close frees it. Size and Exists also work on an entry that is
 * not open, by loading the asset for that one call. Calls that would write, resize, delete or list
 * report failure.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystemHandler.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "iOS/DataAsset.h"

namespace
{
// The open file: the asset stays loaded while the file is open, so repeated reads do not look it up.
struct OpenAsset
{
    std::unique_ptr<ios::DataAsset> asset;
    uint64_t length = 0;
    uint64_t position = 0;
};

// Close puts null back, so the calls that go through here fail or fall back to a default on a
// closed entry.
OpenAsset* GetOpen(FilePathEntry& entry)
{
    return static_cast<OpenAsset*>(entry.GetFile());
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix) : m_Prefix(prefix)
{
}

core::string AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    size_t i = 0;
    while (i < m_Prefix.size() && path[i] != 0 && path[i] == m_Prefix.c_str()[i])
        ++i;
    while (path[i] == '/')
        ++i;
    return core::string(path + i);
}

bool AssetCatalogFileSystemHandler::Open(FilePathEntry& entry, FileOpenMode mode)
{
    if (mode != kFileOpenRead)
        return false;
    std::unique_ptr<ios::DataAsset> asset = ios::DataAsset::Create(AssetName(entry.GetPath()).c_str());
    // An empty asset is refused just like a missing one, in step with Exists.
    if (asset == nullptr || asset->GetData().empty())
        return false;
    OpenAsset* open = ZORVA_NEW(OpenAsset, kMemFile)();
    // Taken before the move below, which leaves the local pointer null.
    open->length = asset->GetData().size();
    open->asset = std::move(asset);
    entry.SetFile(open);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t& bytesRead)
{
    OpenAsset* open = GetOpen(entry);
    if (open == nullptr)
        return false;
    // The end test comes first so that the subtraction cannot wrap. With length 10, position 8 and
    // size 5 the count is 2; at position 10 it is 0 and the call still succeeds.
    const uint64_t count = position >= open->length ? 0 : std::min(size, open->length - position);
    if (count > 0)
        std::memcpy(buffer, open->asset->GetData().data() + position, count);
    bytesRead = count;
    // A read at a given position moves the stored one too; Read relies on this to advance.
    open->position = position + count;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FilePathEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    OpenAsset* open = GetOpen(entry);
    return open != nullptr && ReadAt(entry, open->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::WriteAt(FilePathEntry&, uint64_t, uint64_t, const void*, uint64_t&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Write(FilePathEntry&, uint64_t, const void*, uint64_t&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Close(FilePathEntry& entry)
{
    OpenAsset* open = GetOpen(entry);
    if (open == nullptr)
        return false;
    ZORVA_DELETE(open, kMemFile);
    // Without this a second Close would delete the same object again.
    entry.SetFile(nullptr);
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FilePathEntry& entry, int64_t offset, FileSeekOrigin origin)
{
    OpenAsset* open = GetOpen(entry);
    if (open == nullptr)
        return false;
    int64_t position = 0;
    if (!ComputeSeekTarget(offset, origin, open->position, open->length, position))
    {
        // An unknown origin rewinds.
        open->position = 0;
        return true;
    }
    // A position before the start is refused as one past the end is.
    if (position < 0 || static_cast<uint64_t>(position) > open->length)
        return false;
    // The length itself is a valid target: in a file of 10 bytes, 10 is accepted, while 11 is
    // refused and the old position stays.
    open->position = static_cast<uint64_t>(position);
    return true;
}

int64_t AssetCatalogFileSystemHandler::Position(FilePathEntry& entry)
{
    OpenAsset* open = GetOpen(entry);
    return open != nullptr ? static_cast<int64_t>(open->position) : 0;
}

bool AssetCatalogFileSystemHandler::SetLength(FilePathEntry&, uint64_t)
{
    return false;
}

uint64_t AssetCatalogFileSystemHandler::Size(FilePathEntry& entry)
{
    if (OpenAsset* open = GetOpen(entry))
        return open->length;
    // Not open, so the asset is loaded just to be measured; a missing one counts as 0 bytes.
    std::unique_ptr<ios::DataAsset> asset = ios::DataAsset::Create(AssetName(entry.GetPath()).c_str());
    return asset != nullptr ? asset->GetData().size() : 0;
}

bool AssetCatalogFileSystemHandler::IsHandled(const char* path)
{
    return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    // "Foo/bar" becomes "res:/Foo/bar", and AssetName takes the added slash off again.
    return m_Prefix + "/" + path;
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return IsHandled(path);
}

void AssetCatalogFileSystemHandler::Bind(FilePathEntry& entry)
{
    entry.SetHandler(this, this);
}

void AssetCatalogFileSystemHandler::Release(FilePathEntry&)
{
}

bool AssetCatalogFileSystemHandler::IsDirectory(FilePathEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsDirectory(FilePathEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FilePathEntry&, bool)
{
    return false;
}

bool AssetCatalogFileSystemHandler::GetFileLocation(FilePathEntry&, core::string&, uint64_t&, uint64_t&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Enumerate(const char*, FileEnumerationList&, bool, uint64_t*, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Exists(FilePathEntry& entry)
{
    std::unique_ptr<ios::DataAsset> asset = ios::DataAsset::Create(AssetName(entry.GetPath()).c_str());
    return asset != nullptr && !asset->GetData().empty();
}

bool AssetCatalogFileSystemHandler::Lock(FilePathEntry&, FileLockMode)
{
    // Succeeds without taking a lock; nothing can be written through this handler.
    return true;
}
