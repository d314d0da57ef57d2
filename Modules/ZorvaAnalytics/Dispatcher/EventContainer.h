#pragma once
// One batch of analytics event records with the session header they belong to, and its folder in the
// archive. Every container is written to disk before it is sent, so a crash or a stop loses nothing: the
// next run's dispatcher finds the folder and sends it first.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class DataProducer;

class EventContainer
{
public:
    static constexpr uint32_t kSessionKeySeed = 0x8f37154b;

    EventContainer();

    void AddEvent(const core::string& text, uint32_t flags);
    // Frees the container for reuse.
    void Clear();
    bool Archive();
    bool Load(const core::string& name, char* buffer, size_t bufferSize);
    bool WritePosition();

    static bool MarkDispatched(const core::string& archiveFolder, const core::string& name);
    static bool IsMarkedDispatched(const core::string& archiveFolder, const core::string& name);
    // Removes the folder and what it holds; links are removed as links, never followed.
    static bool Delete(const core::string& archiveFolder, const core::string& name);
    // The sub-folders' names, by id ascending, one name per id.
    static dynamic_array<core::string> ListArchive(const core::string& archiveFolder);

    // The decimal number at the start of a name (0 without a leading digit).
    static uint64_t IdFromName(const core::string& name);
    static uint32_t CreationSecondFromName(const core::string& name) { return (uint32_t)(IdFromName(name) / 100000u); }
    // The hexadecimal number after the first "."; 0 without a dot.
    static uint32_t SessionKeyFromName(const core::string& name);
    static uint32_t SessionKeyOf(const core::string& header);

    core::string archiveFolder;
    core::string name;
    DataProducer* owner = nullptr;
    core::string groupKey;
    core::string sessionHeader;
    dynamic_array<core::string> events;
    dynamic_array<uint32_t> flags;
    uint64_t flaggedCount = 0;
    uint8_t inUse = 0;
    uint8_t dirty = 0;
    uint8_t headerDirty = 0;
    uint8_t kept = 0;
    uint64_t id = 0;
    uint32_t creationSecond = 0;
    uint16_t counter = 0;
    uint64_t dispatchPosition = 0;

private:
    void AssignId();
    void AddLoadedLine(const char* line, size_t length);
    core::string FolderPath() const;
};

// Writes the whole text from the file's start, creating the file and giving it the do-not-back-up flags
// first; the file is not truncated (container files only grow between two writes).
bool WriteAnalyticsFile(const core::string& path, const char* data, size_t size);
