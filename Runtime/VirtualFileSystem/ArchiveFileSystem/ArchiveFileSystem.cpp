/*
 * Serves the contents of archives as read-only files of the virtual file system. Registering a
 * reader enters its node paths into m_Nodes, which maps a path to a reader and a node index;
 * lookups strip the known root from a path and search there. Open hands out an ArchiveReadFile
 * that reads its own slice through the shared reader. m_Mutex guards the tables, and the helpers
 * that register, strip or find without locking are called with it held. The end of the code
 * installs this handler as the player-data archive's factory.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>
#include <strings.h>

// Tells whether a node path is relative and has no component that is exactly "..". "a/../b" is
// refused, while "a/..b" passes because that component has three characters. The terminating zero
// closes the last component like a slash does, so "a/.." is refused too. An empty path passes.
bool IsContainedArchivePath(const char* path)
{
    if (path[0] == '/' || path[0] == '\\')
        return false;
    const char* component = path;
    for (const char* p = path;; ++p)
    {
        if (*p == '/' || *p == '\\' || *p == '\0')
        {
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (*p == '\0')
                return true;
            component = p + 1;
        }
    }
}

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode& node)
    : m_Reader(reader), m_Offset(node.offset), m_Size(node.size), m_Position(0)
{
    // Each open file holds its own reference, so the reader stays alive for it even after leaving
    // the file system's tables.
    m_Reader->AddRef();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        // Pairs with the OpenArchiveFile call in ArchiveFileSystem::Open, as Release pairs with
        // AddRef. Release comes last because it may end the reader's life. With the pointer
        // cleared, a second Close does nothing and later reads fail.
        m_Reader->CloseArchiveFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    // A position equal to the size is allowed: it is the end of the file, where a read succeeds
    // with 0 bytes.
    if (m_Reader == nullptr || position > m_Size)
        return false;
    const uint64_t left = m_Size - position;
    // Cuts the request at the node's end: at position 90 of a 100-byte file, a request for 50
    // bytes reads 10.
    const uint64_t want = size < left ? size : left;
    if (want == 0)
    {
        m_Position = position;
        return true;
    }
    // A node range that runs past the archive's data is cut by the reader, never read beyond.
    if (m_Offset + position < m_Offset)
        return false;
    const bool ok = m_Reader->Read(m_Offset + position, want, buffer, bytesRead);
    // After a failed read the position is the requested start, whatever count the reader gave.
    m_Position = ok ? position + bytesRead : position;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    int64_t target;
    if (!ComputeSeekTarget(offset, origin, m_Position, m_Size, target))
        return false;
    // The end itself is refused as well: in a 100-byte file 99 is the last accepted target, and an
    // empty file accepts none. A refused seek leaves the position alone.
    if (target < 0 || (uint64_t)target >= m_Size)
        return false;
    m_Position = (uint64_t)target;
    return true;
}

ArchiveFileSystem::ArchiveFileSystem(MemLabelId label, const char* prefix)
    : m_Label(label), m_Prefix(label), m_Readers(label)
{
    // Stores "data/" as "data". The slash then stays with the rest of a path, where StripPrefix
    // drops it.
    size_t length = strlen(prefix);
    if (length > 0 && prefix[length - 1] == '/')
        --length;
    m_Prefix.assign(prefix, length);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Releases only the archives MountArchive created; AddReader takes no reference, so its
    // readers are not released here.
    for (auto& archive : m_ArchivesByPath)
        archive.second->Release();
}

bool ArchiveFileSystem::MountArchive(const char* path, const char* mountPrefix)
{
    ArchiveStorageReader* reader = ZORVA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    FilePathEntry entry(path);
    // Opening happens before the lock is taken, so lookups in other archives need not wait for it.
    if (reader->Open(entry, 0, true, true) != kArchiveOpenSuccess)
    {
        reader->Release();
        return false;
    }
    reader->SetMountPrefix(core::string(mountPrefix != nullptr ? mountPrefix : "", kMemFile));
    {
        Mutex::AutoLock lock(m_Mutex);
        // An already mounted path leaves the table unchanged: the first reader stays, and the new
        // one is closed and released.
        if (!m_ArchivesByPath.emplace(path, reader).second)
        {
            reader->CloseArchiveFile();
            reader->Release();
            return false;
        }
        // Set under the same lock as the registration, so no lookup meets the reader without its
        // folder.
        reader->SetArchiveDirectory(DeleteLastPathNameComponent(core::string(path)));
        RegisterReader(reader);
    }
    // The nodes are registered by now; Open asks for the archive file again each time a file is
    // opened.
    reader->CloseArchiveFile();
    return true;
}

bool ArchiveFileSystem::AddReader(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    RegisterReader(reader);
    return true;
}

void ArchiveFileSystem::RegisterReader(ArchiveStorageReader* reader)
{
    m_Readers.push_back(reader);
    const dynamic_array<ArchiveNode>& nodes = reader->GetNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // A skipped node stays in the reader's table but gets no key, so no path leads to it.
        if (!IsContainedArchivePath(nodes[i].path.c_str()))
            continue;
        std::string key = std::string(reader->GetMountPrefix().c_str()) + nodes[i].path.c_str();
        // A key that exists already now points to this reader. The index counts in the reader's
        // full node table, skipped nodes included.
        m_Nodes[key] = NodeRef{reader, i};
    }
}

bool ArchiveFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Readers.size(); ++i)
    {
        if (m_Readers[i] != reader)
            continue;
        // The keys are rebuilt from the mount prefix, so the prefix must not change between
        // registering and removing.
        for (const ArchiveNode& node : reader->GetNodes())
            m_Nodes.erase(std::string(reader->GetMountPrefix().c_str()) + node.path.c_str());
        m_Readers.erase(m_Readers.begin() + i);
        break;
    }
    return true;
}

bool ArchiveFileSystem::HasReaders()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Readers.empty();
}

// Turns a caller's path into a key of m_Nodes. The own prefix is tried first, then the readers'
// folders in the order they were added; a path under none of them is taken as relative already.
// With the prefix "data", "data/a/b" becomes "a/b".
std::string ArchiveFileSystem::StripPrefix(const char* path) const
{
    const char* rest = path;
    if (strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0)
    {
        rest = path + m_Prefix.size();
    }
    else
    {
        for (ArchiveStorageReader* reader : m_Readers)
        {
            const core::string& directory = reader->GetArchiveDirectory();
            if (strncmp(path, directory.c_str(), directory.size()) == 0)
            {
                rest = path + directory.size();
                break;
            }
        }
    }
    if (*rest == '/')
        ++rest;
    return std::string(rest);
}

// The answer points into m_Nodes, so it is good only while the caller holds the lock and the entry
// stays in place.
const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path) const
{
    auto found = m_Nodes.find(StripPrefix(path));
    return found != m_Nodes.end() ? &found->second : nullptr;
}

bool ArchiveFileSystem::StartsWithKnownRoot(const char* path) const
{
    if (strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0)
        return true;
    // A reader without a folder (a bundle's, or an archive given by a bare file name) claims no paths:
    // the empty text would begin every path.
    for (ArchiveStorageReader* reader : m_Readers)
    {
        const core::string& directory = reader->GetArchiveDirectory();
        if (!directory.empty() && strncmp(path, directory.c_str(), directory.size()) == 0)
            return true;
    }
    return false;
}

bool ArchiveFileSystem::Open(FilePathEntry& entry, FileOpenMode mode)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveReadFile* file;
    ArchiveStorageReader* reader;
    {
        Mutex::AutoLock lock(m_Mutex);
        const NodeRef* found = FindNode(entry.GetPath());
        if (found == nullptr)
            return false;
        reader = found->reader;
        // Built under the lock: the constructor takes a reference, which keeps the reader valid
        // once the lock is gone.
        file = ZORVA_NEW(ArchiveReadFile, kMemFile)(reader, reader->GetNodes()[found->node]);
    }
    // A file that cannot be reopened still opens; its reads fail.
    reader->OpenArchiveFile(true);
    if (!file->IsValid())
    {
        ZORVA_DELETE(file, kMemFile);
        entry.SetStatus(kFileSystemErrorFailed);
        return false;
    }
    // From here the entry carries the file object, and Close deletes it.
    entry.SetHandler(this, this);
    entry.SetFile(static_cast<IFile*>(file));
    return true;
}

bool ArchiveFileSystem::Close(FilePathEntry& entry)
{
    IFile* file = GetIFile(entry);
    if (file == nullptr)
        return false;
    ZORVA_DELETE(file, kMemFile);
    entry.SetFile(nullptr);
    entry.SetStatus(kFileSystemErrorNone);
    return true;
}

uint64_t ArchiveFileSystem::Size(FilePathEntry& entry)
{
    // An open file answers without lock or lookup. Otherwise the node tells the size, and 0 also
    // stands for an unknown path.
    IFile* file = GetIFile(entry);
    if (file != nullptr)
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    const NodeRef* found = FindNode(entry.GetPath());
    return found != nullptr ? found->reader->GetNodes()[found->node].size : 0;
}

bool ArchiveFileSystem::IsHandled(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    return StartsWithKnownRoot(path);
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_Prefix, core::string(path));
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    return IsHandled(path);
}

void ArchiveFileSystem::Bind(FilePathEntry& entry)
{
    entry.SetHandler(this, this);
}

bool ArchiveFileSystem::GetParentPath(const char* path, core::string& parent)
{
    // The parent is filled in even when the answer is false, which means that the folder has no
    // node of its own.
    parent = DeleteLastPathNameComponent(core::string(path));
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FilePathEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const NodeRef* found = FindNode(entry.GetPath());
    return found != nullptr && (found->reader->GetNodes()[found->node].flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FilePathEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.GetPath()) != nullptr;
}

// Finds where a node's bytes lie in the file that holds the archive, so they can be read there
// directly. This works only when the archive itself has such a location and each block the node
// touches is stored uncompressed.
bool ArchiveFileSystem::GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    Mutex::AutoLock lock(m_Mutex);
    const NodeRef* found = FindNode(entry.GetPath());
    if (found == nullptr)
        return false;
    ArchiveStorageReader* reader = found->reader;
    const ArchiveNode& node = reader->GetNodes()[found->node];
    core::string archivePath;
    uint64_t archiveOffset = 0, archiveSize = 0;
    if (!reader->GetArchiveEntry().GetFileLocation(archivePath, archiveOffset, archiveSize))
        return false;
    // An empty node has no last byte, so the offset + size - 1 used for the last block would point
    // in front of it.
    if (node.size == 0)
        return false;
    const uint32_t first = reader->FindBlock(node.offset);
    const uint32_t last = reader->FindBlock(node.offset + node.size - 1);
    if (first == ArchiveStorageReader::kNoBlock || last == ArchiveStorageReader::kNoBlock)
        return false;
    for (uint32_t block = first; block <= last; ++block)
    {
        if (reader->GetBlocks()[block].GetCompressionKind() != kCompressionKindNone)
            return false;
    }
    path = archivePath;
    // node.offset counts in uncompressed data, so the first block's uncompressed start is
    // exchanged for its stored start. A node at 1000 in a block that starts at 800 uncompressed
    // and 500 stored lies at 700 in the stored data; the archive's offset and its data offset are
    // then added.
    offset = archiveOffset + reader->GetAbsoluteDataOffset() + node.offset + reader->GetStoredStarts()[first] -
             reader->GetUncompressedStarts()[first];
    size = node.size;
    return true;
}

// Lists what lies below a directory by walking the keys onward from the directory's own entry,
// which relies on m_Nodes being sorted. Answers false when the directory has no node or, for the
// root, when there are no nodes at all.
bool ArchiveFileSystem::Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t*,
                                  uint32_t flags)
{
    Mutex::AutoLock lock(m_Mutex);
    std::string directory = StripPrefix(path);
    if (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    // Records follow the form of the question: a path under a known root gets full paths back,
    // another gets bare keys.
    const bool absolute = StartsWithKnownRoot(path);

    auto it = m_Nodes.begin();
    if (directory.empty())
    {
        if (it == m_Nodes.end())
            return false;
    }
    else
    {
        it = m_Nodes.find(directory);
        if (it == m_Nodes.end())
            return false;
        // Steps past the directory's own entry, which is not listed among its contents.
        ++it;
    }
    for (; it != m_Nodes.end() && it->first.compare(0, directory.size(), directory) == 0; ++it)
    {
        const std::string& key = it->first;
        size_t below = 0;
        if (!directory.empty())
        {
            // Keys like "a-b" share the text "a" without lying below it. They can sort before
            // "a/c", so they are skipped and do not end the walk.
            if (key.size() <= directory.size() || key[directory.size()] != '/')
                continue;
            below = directory.size() + 1;
        }
        // A further slash means a deeper level: for "a", "a/b" is listed either way and "a/b/c"
        // only when recursive.
        if (!recursive && key.find('/', below) != std::string::npos)
            continue;
        const ArchiveNode& node = it->second.reader->GetNodes()[it->second.node];
        const bool isDirectory = (node.flags & kArchiveNodeDirectory) != 0;
        std::string listed = absolute ? std::string(it->second.reader->GetArchiveDirectory().c_str()) + "/" + key : key;
        const size_t slash = listed.rfind('/');
        // Points into the listed text, so the name filters have to run before that text is cut to
        // the maximum length.
        const char* name = listed.c_str() + (slash == std::string::npos ? 0 : slash + 1);
        const size_t nameLength = strlen(name);
        if (flags != 0)
        {
            if ((flags & kEnumerateSkipFiles) && !isDirectory)
                continue;
            if ((flags & kEnumerateSkipDirectories) && isDirectory)
                continue;
            if ((flags & kEnumerateSkipClutter) && IsClutterName(name, nameLength))
                continue;
            if ((flags & kEnumerateSkipTemporaryFiles) && !isDirectory && IsTemporaryFileName(name, nameLength))
                continue;
        }
        if (listed.size() > kFilePathMaxLength)
            listed.resize(kFilePathMaxLength);
        records.Add(listed.c_str(), listed.size(), DateTime(), isDirectory, false, false);
    }
    return true;
}

// The player-data archive: a handler owning the data folder, in front of the local files.
namespace
{
FileSystemHandler* CreatePlayerDataArchive(MemLabelId label, const char* dataFolder)
{
    // The data folder becomes the prefix that marks paths as this handler's.
    return ZORVA_NEW(ArchiveFileSystem, label)(label, dataFolder);
}

bool MountPlayerDataArchive(FileSystemHandler* handler, const char* archivePath)
{
    // The cast is unchecked, so the handler must come from CreatePlayerDataArchive. Without a
    // mount prefix the node paths lie directly under the data folder.
    return static_cast<ArchiveFileSystem*>(handler)->MountArchive(archivePath, nullptr);
}

void DestroyPlayerDataArchive(FileSystemHandler* handler, MemLabelId label)
{
    ZORVA_DELETE(static_cast<ArchiveFileSystem*>(handler), label);
}

// Has static lifetime because only its address is handed over when the factory is set.
const PlayerDataArchiveFactory s_ArchivePlayerDataFactory = {CreatePlayerDataArchive, MountPlayerDataArchive,
                                                             DestroyPlayerDataArchive};

void RegisterPlayerDataArchive(void*)
{
    SetPlayerDataArchiveFactory(&s_ArchivePlayerDataFactory);
}

void UnregisterPlayerDataArchive(void*)
{
    SetPlayerDataArchiveFactory(nullptr);
}

// Its constructor receives both callbacks during static initialisation, so no other code has to
// name them to install or clear the factory.
RuntimeInitCallbackRegistration s_PlayerDataArchiveRegistration(RegisterPlayerDataArchive, UnregisterPlayerDataArchive,
                                                                0);
} // namespace
