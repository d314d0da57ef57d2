#pragma once
// Plain values shared by every file system handler: status codes, open, seek and lock modes, attribute
// bits, listing filters and the file time.

#include "Runtime/Utilities/DateTime.h"

#include <cstdint>

// Paths live in fixed buffers so that entries can sit on the stack; a longer path is refused, never cut.
enum
{
    kFilePathBufferSize = 1040,
    kFilePathMaxLength = kFilePathBufferSize - 1,
};

// Status of the last failing operation on an entry; no other values are used.
enum FileSystemError
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAlreadyExists = 7,
    kFileSystemErrorAccessDenied = 9,
    kFileSystemErrorCrossDevice = 10,
    kFileSystemErrorFailed = 14,
    kFileSystemErrorNotSupported = 15,
};

// Any other value opens for reading.
enum FileOpenMode
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1, // create, truncate
    kFileOpenReadWrite = 2,
    kFileOpenAppend = 3,
};

// With End the offset counts backwards from the end.
enum FileSeekOrigin
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

// The position a seek asks for, before the file's own bounds are checked; false for an unknown origin, and for a
// target past the signed range (a node size read from a damaged archive can be any 64-bit value).
inline bool ComputeSeekTarget(int64_t offset, FileSeekOrigin origin, uint64_t position, uint64_t size,
                              int64_t& target)
{
    constexpr uint64_t kLargest = static_cast<uint64_t>(INT64_MAX);
    switch (origin)
    {
    case kFileSeekBegin:
        target = offset;
        return true;
    case kFileSeekCurrent:
        return position <= kLargest && !__builtin_add_overflow(static_cast<int64_t>(position), offset, &target);
    case kFileSeekEnd:
        return size <= kLargest && !__builtin_sub_overflow(static_cast<int64_t>(size), offset, &target);
    }
    return false;
}

// The values of the platform's advisory-lock call; handlers add the non-blocking bit themselves.
enum FileLockMode
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// Mask and value bits of SetAttributes. Bits 1 and 8 drive the backup-exclusion mark, bit 4 is the mark
// that HasMarkAttribute reports, bit 2 is only stored.
enum FileAttributes
{
    kFileAttributeExcludeFromBackup = 1,
    kFileAttributeStored = 2,
    kFileAttributeMark = 4,
    kFileAttributeBackupMark = 8,
};

// Listing filter; 0 lists everything. "Hidden" means the name starts with ".".
enum FileEnumerationFlags
{
    kEnumerateAll = 0,
    kEnumerateSkipHiddenFiles = 0x2,
    kEnumerateSkipHiddenDirectories = 0x4,
    kEnumerateSkipFiles = 0x8,
    kEnumerateSkipDirectories = 0x10,
    kEnumerateSkipClutter = 0x20,
    kEnumerateSkipTemporaryFiles = 0x40,
    kEnumerateSizeOnly = 0x80,
};

// 100-nanosecond ticks since 0001-01-01; 0 is the empty time.
struct DateTime
{
    int64_t ticks = 0;

    static DateTime FromUnixSeconds(int64_t seconds)
    {
        DateTime t;
        t.ticks = UnixSecondsToTicks(seconds);
        return t;
    }
    bool IsEmpty() const { return ticks == 0; }
    bool operator==(const DateTime& o) const { return ticks == o.ticks; }
    bool operator!=(const DateTime& o) const { return ticks != o.ticks; }
};
