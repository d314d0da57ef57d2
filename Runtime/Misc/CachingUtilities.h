#pragma once
// Folder and file helpers of the asset cache: creating cache folders (once, under one lock, however many
// loads ask at the same time), moving converted data into place, and the time stamps of cache entries.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// The path when the folder exists or was created with its missing parents; empty when creation failed.
core::string CreateCacheDirectory(const core::string& path);
// Refuses an existing destination; on success the destination loses the backup-exclusion attribute.
bool MoveCacheFile(const core::string& source, const core::string& destination);
// Seconds since 1970 from the system clock, or from the source a test installed.
int64_t GetCurrentTimeSeconds();
// Null restores the system clock.
void SetCurrentTimeSecondsSource(int64_t (*source)());
