#pragma once
// The nodes of opened archives as read-only files of the virtual file system. A node's key is its
// reader's mount prefix followed by the node's path; when two readers give the same key the later one
// wins. Node paths that would leave the mount point (absolute paths, ".." components) are not registered.
// The handler mutex guards the readers and the node map; open node files read through their reader.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/IFileForwarding.h"

#include <map>
#include <string>
#include <unordered_map>

class ArchiveStorageReader;
struct ArchiveNode;

// An open archive node: a position over the node's bytes, read through the archive's reader.
class ArchiveReadFile : public IFile
{
public:
    // Takes one reader reference.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode& node);
    ~ArchiveReadFile() override;

    bool IsValid() override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t& bytesWritten) override
    {
        bytesWritten = 0;
        return false;
    }
    bool Write(uint64_t, const void*, uint64_t& bytesWritten) override
    {
        bytesWritten = 0;
        return false;
    }
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    int64_t Position() override { return (int64_t)m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override { return m_Size; }

private:
    ArchiveStorageReader* m_Reader;
    uint64_t m_Offset;
    uint64_t m_Size;
    uint64_t m_Position;
};

class ArchiveFileSystem : public IFileForwarding<FileSystemHandler>
{
public:
    // The prefix is kept without one trailing "/".
    ArchiveFileSystem(MemLabelId label, const char* prefix);
    ~ArchiveFileSystem() override;

    // Opens the archive file and registers its nodes under the mount prefix; the archive file is closed
    // again until a node is opened. The same path twice answers false.
    bool MountArchive(const char* path, const char* mountPrefix);
    // The caller keeps the reader and removes it before releasing it.
    bool AddReader(ArchiveStorageReader* reader);
    bool RemoveReader(ArchiveStorageReader* reader);
    bool HasReaders();

    bool Open(FilePathEntry& entry, FileOpenMode mode) override;
    bool Close(FilePathEntry& entry) override;
    bool SetLength(FilePathEntry&, uint64_t) override { return false; }
    uint64_t Size(FilePathEntry& entry) override;

    bool IsHandled(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FilePathEntry& entry) override;
    void Release(FilePathEntry&) override {}
    const char* GetName() override { return "Archive"; }
    bool GetParentPath(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FilePathEntry& entry) override;
    bool HasMarkAttribute(FilePathEntry&) override { return false; }
    bool IsSymbolicLink(FilePathEntry&) override { return false; }
    DateTime GetLastModificationTime(FilePathEntry&) override { return DateTime(); }
    bool IsLocked(FilePathEntry&) override { return false; }
    bool SetAttributes(FilePathEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FilePathEntry&) override { return false; }
    bool CreateAsDirectory(FilePathEntry&) override { return false; }
    bool Delete(FilePathEntry&, bool) override { return false; }
    bool DeleteRecursively(FilePathEntry&) override { return false; }
    bool ResolveRealPath(FilePathEntry&, FilePathEntry&) override { return false; }
    bool Lock(FilePathEntry&, FileLockMode) override { return false; }
    bool Copy(FilePathEntry&, FilePathEntry&) override { return false; }
    bool IsPresent(FilePathEntry&, uint32_t) override { return false; }
    bool GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t* totalSize,
                   uint32_t flags) override;
    bool Exists(FilePathEntry& entry) override;

    const core::string& GetPrefix() const { return m_Prefix; }

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        size_t node;
    };

    std::string StripPrefix(const char* path) const;
    // Under the handler mutex.
    const NodeRef* FindNode(const char* path) const;
    void RegisterReader(ArchiveStorageReader* reader);
    bool StartsWithKnownRoot(const char* path) const;

    MemLabelId m_Label;
    core::string m_Prefix;
    dynamic_array<ArchiveStorageReader*> m_Readers;
    std::unordered_map<std::string, ArchiveStorageReader*> m_ArchivesByPath;
    Mutex m_Mutex;
    std::map<std::string, NodeRef> m_Nodes;
};

// A node path that stays below its mount point: relative, without ".." components.
bool IsContainedArchivePath(const char* path);
