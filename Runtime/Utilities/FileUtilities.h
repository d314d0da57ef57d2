#pragma once
// Files and folders by path. Every path goes through the virtual file system, so the same calls work on
// local files, mounted archives and memory files. "Resolved" means made absolute by the virtual file
// system first. The functions answer false, 0 or an empty text on failure and log only where said.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <set>

// Reads from "/dev/urandom", else "/dev/random" (non-blocking); true only when exactly size bytes came.
bool ReadRandomBytes(void* buffer, size_t size);

core::string GetFileSystemResolvedPath(const core::string& path);
bool IsDirectoryCreated(const core::string& path);
bool IsFileCreated(const core::string& path);
bool FileOrDirectoryExists(const core::string& path);
bool IsAbsoluteFilePath(const core::string& path);
// Whether the file, or any file directly inside the folder, is locked by someone else.
bool IsFileOrDirectoryInUse(const core::string& path);
uint64_t GetFileLength(const core::string& path);
// flags OR (old flags AND NOT mask) where the file system keeps flags; see FileAttributes.
bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags);

// Succeeds for a folder that exists or that another thread or process creates meanwhile.
bool CreateDirectory(const core::string& path);
bool CreateDirectoryAtPath(const core::string& path, bool recursive);
// Creates the missing parents first.
bool CreateDirectoryRecursive(const core::string& path);
// True for an existing file; otherwise creates it empty.
bool CreateFile(const core::string& path);
bool DeleteFile(const core::string& path, bool recursive);
bool DeleteFileOrDirectory(const core::string& path);

// The whole file; on failure the array is left empty.
bool ReadBinaryFile(const core::string& path, dynamic_array<uint8_t>& bytes);
bool ReadTextFile(const core::string& path, core::string& text);
bool ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t size);
bool WriteBytesToFile(const void* data, uint64_t size, const core::string& path);

// Sorted byte-wise, the shorter of two equal starts first.
typedef std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemStringId>> FileNameSet;

enum FolderContentsMode
{
    // Relative to the current directory.
    kFolderContentsRelativeToCurrentDirectory = 0,
    // Relative to the given root.
    kFolderContentsRelativeToRoot = 1,
    kFolderContentsFullPath = 2,
};
// The folder's entries (not recursive), sorted and without duplicates.
bool GetFolderContentsAtPath(const core::string& path, FileNameSet& names, FolderContentsMode mode,
                             const core::string& root);
// The entry paths of the folder as listed (not recursive), filtered by FileEnumerationFlags.
bool GetFolderContents(const core::string& path, dynamic_array<core::string>& paths, uint32_t flags);

core::string GetApplicationContentsPath();
core::string GetApplicationPath();
// False when the path was refused (too long) and the current directory stayed as it was.
bool SetCurrentDirectory(const core::string& path);

// basePath followed directly by a new GUID's text, created as a folder; an empty text after the last
// failing attempt.
core::string CreateTemporaryCacheDirectory(const core::string& basePath, int attempts);
