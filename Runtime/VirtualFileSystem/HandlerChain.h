#pragma once
// Several handlers answering for the same paths, asked newest first: the player-data archive in front of
// the local files. The chain does not own its handlers. An entry that one of them opens is bound to that
// handler, so the chain's own file I/O is only reached through entries that never opened.

#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();

    void AddHandler(FileSystemHandler* handler);
    size_t GetHandlerCount() const { return m_Handlers.size(); }

    bool Open(FilePathEntry& entry, FileOpenMode mode) override;
    bool ReadAt(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FilePathEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FilePathEntry& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t& bytesWritten) override;
    bool Write(FilePathEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FilePathEntry& entry) override;
    bool Seek(FilePathEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    int64_t Position(FilePathEntry& entry) override;
    bool SetLength(FilePathEntry& entry, uint64_t length) override;
    uint64_t Size(FilePathEntry& entry) override;

    bool IsHandled(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FilePathEntry& entry) override;
    void Release(FilePathEntry& entry) override;
    const char* GetName() override { return "Chain"; }
    bool GetParentPath(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FilePathEntry& entry) override;
    bool HasMarkAttribute(FilePathEntry& entry) override;
    bool IsSymbolicLink(FilePathEntry& entry) override;
    DateTime GetLastModificationTime(FilePathEntry& entry) override;
    bool IsLocked(FilePathEntry& entry) override;
    bool SetAttributes(FilePathEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FilePathEntry& entry) override;
    bool CreateAsDirectory(FilePathEntry& entry) override;
    bool Delete(FilePathEntry& entry, bool recursive) override;
    bool DeleteRecursively(FilePathEntry& entry) override;
    bool ResolveRealPath(FilePathEntry& entry, FilePathEntry& resolved) override;
    bool Lock(FilePathEntry& entry, FileLockMode mode) override;
    bool Copy(FilePathEntry& source, FilePathEntry& destination) override;
    bool Move(FilePathEntry& source, FilePathEntry& destination) override;
    bool IsPresent(FilePathEntry& entry, uint32_t options) override;
    bool GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t* totalSize,
                   uint32_t flags) override;
    bool Touch(FilePathEntry&) override { return false; }
    bool Exists(FilePathEntry& entry) override;
    bool IsLocal() override { return false; }

private:
    // The first handler, newest first, whose Exists is true; null when none.
    FileSystemHandler* FindExisting(FilePathEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers;
};
