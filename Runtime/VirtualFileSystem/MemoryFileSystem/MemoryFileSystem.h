#pragma once
// Files and folders in memory under a path prefix ("mem:"), so that code which only reads and writes files
// can work on data that never touches the disk. Keys ignore letter case: mem:/Data/A.bin and
// mem:/data/a.bin name the same file. Folders exist only through their keys. A recursive mutex guards the
// node map and every node; open files and their contents are used outside it.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/IFileForwarding.h"

#include <map>

class MemoryFileData;

struct MemoryFileNode
{
    enum State
    {
        kReading = 1,
        kWriting = 2,
        kClosed = 8,
    };

    // Null for a folder.
    MemoryFileData* contents = nullptr;
    DateTime modificationTime;
    State state = kClosed;
    uint32_t attributes = 0;
    // The contents are shared with another node; the node takes its own copy before it is written.
    bool shared = false;
    // The path as first given, when it differs from the key.
    core::string givenPath;
};

class MemoryFileSystem : public IFileForwarding<FileSystemHandler>
{
public:
    // The prefix is kept without one trailing "/".
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    bool Open(FilePathEntry& entry, FileOpenMode mode) override;
    bool Close(FilePathEntry& entry) override;
    uint64_t Size(FilePathEntry& entry) override;

    // Only paths that begin with the prefix.
    bool IsHandled(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FilePathEntry& entry) override;
    void Release(FilePathEntry&) override {}
    const char* GetName() override { return "Memory"; }
    bool GetParentPath(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FilePathEntry& entry) override;
    bool HasMarkAttribute(FilePathEntry& entry) override;
    bool IsSymbolicLink(FilePathEntry&) override { return false; }
    DateTime GetLastModificationTime(FilePathEntry& entry) override;
    bool IsLocked(FilePathEntry& entry) override;
    bool SetAttributes(FilePathEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FilePathEntry& entry) override;
    bool CreateAsDirectory(FilePathEntry& entry) override;
    bool Delete(FilePathEntry& entry, bool recursive) override;
    bool DeleteRecursively(FilePathEntry&) override { return false; }
    bool ResolveRealPath(FilePathEntry&, FilePathEntry&) override { return false; }
    bool Lock(FilePathEntry& entry, FileLockMode mode) override;
    // Shares the contents instead of copying bytes; each side takes its own copy when first written.
    bool Copy(FilePathEntry& source, FilePathEntry& destination) override;
    bool Move(FilePathEntry& source, FilePathEntry& destination) override;
    bool IsPresent(FilePathEntry&, uint32_t) override { return false; }
    bool GetFileLocation(FilePathEntry&, core::string&, uint64_t&, uint64_t&) override { return false; }
    bool Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t* totalSize,
                   uint32_t flags) override;
    bool Touch(FilePathEntry& entry) override;
    bool Exists(FilePathEntry& entry) override;

    const core::string& GetPrefix() const { return m_Prefix; }

private:
    typedef std::pair<const core::string, MemoryFileNode*> NodeMapValue;
    typedef std::map<core::string, MemoryFileNode*, std::less<core::string>, stl_allocator<NodeMapValue, kMemFileId>>
        NodeMap;

    // The path after the prefix and the slashes that follow it, without one trailing "/".
    core::string StripPath(const char* path) const;
    core::string MakeKey(const char* path) const;
    MemoryFileNode* FindNode(const core::string& key);
    MemoryFileNode* GetOrCreateNode(const char* path, bool folder);
    void DestroyNode(NodeMap::iterator it);
    bool IsInsideFolder(const core::string& key, const core::string& folderKey) const;

    core::string m_Prefix;
    NodeMap m_Nodes;
    Mutex m_Mutex;
};

// An entry with no path over the bytes of a buffer (used in place; freed under the label with
// takeOwnership), opened through a FileAccessor in the given mode. Closing it ends the file and its
// contents.
FilePathEntry CreateMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* buffer, uint64_t length,
                                    bool takeOwnership);
