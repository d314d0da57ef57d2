/*
 * Declares a file system handler that maps prefixed paths to assets by name alone. The prefix
 * given at construction works in both directions: it decides which paths are handled, is stripped
 * to get an asset name and is put in front to make an absolute path. The state of an open file is
 * kept on its FilePathEntry, so the handler's one field is the prefix.
 */
#pragma once
// The application's catalog data assets, readable through the virtual file system under a path prefix
// ("res:"): "res:Foo/bar" and "res://Foo/bar" both name the asset "Foo/bar". Read only; no folders.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);

    bool Open(FilePathEntry& entry, FileOpenMode mode) override;
    // Asking for more than is left gives a smaller bytesRead, not a failure; false means the entry
    // is not open.
    bool ReadAt(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FilePathEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FilePathEntry& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t& bytesWritten) override;
    bool Write(FilePathEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FilePathEntry& entry) override;
    // When this returns false the position has not moved.
    bool Seek(FilePathEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    int64_t Position(FilePathEntry& entry) override;
    bool SetLength(FilePathEntry& entry, uint64_t length) override;
    uint64_t Size(FilePathEntry& entry) override;

    bool IsHandled(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FilePathEntry& entry) override;
    void Release(FilePathEntry& entry) override;
    const char* GetName() override { return "AssetCatalog"; }
    bool IsDirectory(FilePathEntry& entry) override;
    bool CreateAsDirectory(FilePathEntry& entry) override;
    bool Delete(FilePathEntry& entry, bool recursive) override;
    bool GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t* totalSize,
                   uint32_t flags) override;
    // An asset without data does not exist here, as Open would refuse it.
    bool Exists(FilePathEntry& entry) override;
    bool Lock(FilePathEntry& entry, FileLockMode mode) override;

    // The asset a path names: the prefix and then every leading "/" removed.
    core::string AssetName(const char* path) const;

private:
    core::string m_Prefix;
};
