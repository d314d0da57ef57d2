#pragma once
// Copying and moving files and whole folders between any two entries, whatever handlers own them. Within
// one handler its own Copy and Move run (a rename for local files, shared contents for memory files);
// otherwise the bytes go through FileAccessors and a move deletes the source afterwards, with a backup of
// the destination and a rollback when a step fails. A move is not atomic for other threads.

#include <cstdint>

class FileAccessor;
class FilePathEntry;

enum FileTransferOptions
{
    kFileTransferNone = 0,
    // Delete the destination first.
    kFileTransferReplaceDestination = 1,
    // Move only, without ReplaceDestination: keep an existing destination as "<path>.bak" until the move
    // has succeeded.
    kFileTransferBackupDestination = 2,
    // A file whose destination exists is left untouched and counts as copied.
    kFileTransferKeepExistingDestination = 4,
};

bool CopyFileOrDirectory(FilePathEntry& source, FilePathEntry& destination, uint32_t options);
// On failure the source's status tells why (for example CrossDevice, NotFound).
bool MoveFileOrDirectory(FilePathEntry& source, FilePathEntry& destination, uint32_t options);
// The copy-then-delete part of a move.
bool MoveFileOrDirectoryByCopy(FilePathEntry& source, FilePathEntry& destination, uint32_t options);
// Copies the source's Size bytes from its current place to the destination's, through one buffer of at
// most 64 KiB; false when a read or write fails.
bool CopyFileContents(FileAccessor& source, FileAccessor& destination);
