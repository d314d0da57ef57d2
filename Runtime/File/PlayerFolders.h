#pragma once
// The player's well-known folders. The documents and caches folders come from the host; the persistent
// data and temporary cache folders are created when they do not exist yet.

#include "Runtime/Core/Containers/String.h"

// The application's contents folder joined with "Data".
core::string GetDataFolder();
// The data folder joined with "Raw".
core::string GetStreamingAssetsFolder();
// The host's documents folder; empty when the host has none or it cannot be created.
core::string GetPersistentDataFolder();
// The host's caches folder; empty when the host has none or it cannot be created.
core::string GetTemporaryCacheFolder();
// "Shared".
const char* GetSharedFolderName();
