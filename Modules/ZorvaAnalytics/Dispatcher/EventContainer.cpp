/*
 * Keeps a batch of event texts in memory and mirrors it in a folder of one-letter files below the
 * archive folder. Archive writes the session header, group key, position, count and events, and
 * Load rebuilds a container from that folder in a later run. The folder name carries the id and a
 * hash of the session header, so the static functions can sort, date and match containers by name
 * alone, without opening a file. An id is given once, at the first event or the first Archive, and
 * holds until Clear.
 */
#include "Modules/ZorvaAnalytics/Dispatcher/EventContainer.h"

#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <xxhash.h>

namespace
{
// Shared by every container of the process; wraps at 65536, so it stays below the id's five digits.
std::atomic<uint16_t> s_Counter{0};

// On iOS these flags include the do-not-back-up attribute.
constexpr uint32_t kContainerFileFlags = 10;

core::string Join(const core::string& folder, const char* name)
{
    core::string path(folder);
    path += '/';
    path += name;
    return path;
}

// Stops at the first character that is not a digit, so "170000000000042.0000001f" gives
// 170000000000042 and a text without a leading digit gives 0. The length bounds the scan because
// AddLoadedLine passes pieces of a read buffer, which have no terminating null.
uint64_t LeadingDecimal(const char* text, size_t length)
{
    uint64_t value = 0;
    for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + (uint64_t)(text[i] - '0');
    return value;
}
} // namespace

bool WriteAnalyticsFile(const core::string& path, const char* data, size_t size)
{
    if (!CreateFile(path))
        return false;
    SetFileFlags(path, kContainerFileFlags, kContainerFileFlags);
    FileAccessor file;
    if (!file.Open(GetFileSystemResolvedPath(path).c_str(), kFileOpenReadWrite))
        return false;
    uint64_t written = 0;
    // A size of zero skips the write and still succeeds, which is how MarkDispatched leaves an
    // empty file. A short write counts as a failure.
    bool ok = size == 0 || (file.WriteAt(0, size, data, written) && written == size);
    file.Close();
    return ok;
}

EventContainer::EventContainer()
    : archiveFolder(kMemCloudService), name(kMemCloudService), groupKey(kMemCloudService),
      sessionHeader(kMemCloudService), events(kMemCloudService), flags(kMemCloudService)
{
}

// Packs the second and the counter into one number: second 1700000000 with counter 42 gives
// 170000000000042. Numeric order is therefore the order of creation seconds, and Load takes the
// two apart again with / and % by 100000.
void EventContainer::AssignId()
{
    creationSecond = dispatcherclock::WallSeconds();
    counter = s_Counter.fetch_add(1, std::memory_order_relaxed);
    id = (uint64_t)creationSecond * 100000u + counter;
}

void EventContainer::AddEvent(const core::string& text, uint32_t eventFlags)
{
    events.push_back(text);
    flags.push_back(eventFlags);
    if (eventFlags & 1u)
        ++flaggedCount;
    // The id is taken at the first event, so the creation second is the time of that event and not
    // of the first Archive.
    if (id == 0)
        AssignId();
    dirty = 1;
}

// Keeps archiveFolder and owner and resets the rest. The name has to go with the id: if it stayed,
// the next Archive would write the new batch into the previous folder.
void EventContainer::Clear()
{
    events.clear();
    flags.clear();
    sessionHeader.clear();
    groupKey.clear();
    name.clear();
    flaggedCount = 0;
    id = 0;
    creationSecond = 0;
    counter = 0;
    dispatchPosition = 0;
    inUse = dirty = headerDirty = kept = 0;
}

core::string EventContainer::FolderPath() const
{
    return Join(archiveFolder, name.c_str());
}

// Equal headers give equal keys, while two different headers can share one, as the key has only 32
// bits. Archived names carry the key, so with another seed the folders of an earlier run would no
// longer match their headers.
uint32_t EventContainer::SessionKeyOf(const core::string& header)
{
    return XXH32(header.data(), header.size(), kSessionKeySeed);
}

bool EventContainer::Archive()
{
    // The first Archive fixes the name and later calls rewrite the same folder. The session header
    // must be set before that, because its key becomes part of the name.
    if (name.empty())
    {
        if (id == 0)
            AssignId();
        name = Format("%llu.%08x", (unsigned long long)id, SessionKeyOf(sessionHeader));
    }
    if (archiveFolder.empty())
        return false;
    const core::string folder = FolderPath();
    if (!IsDirectoryCreated(folder) && !CreateDirectoryAtPath(folder, false))
        return false;

    bool headerResult = true;
    if (headerDirty)
    {
        headerResult = WriteAnalyticsFile(Join(folder, "s"), sessionHeader.data(), sessionHeader.size());
        if (!groupKey.empty())
            WriteAnalyticsFile(Join(folder, "g"), groupKey.data(), groupKey.size());
    }
    // Position 0 needs no file, since Load takes a missing "p" as 0.
    if (dispatchPosition != 0)
        WritePosition();
    const core::string count = Format("%lu", (unsigned long)events.size());
    WriteAnalyticsFile(Join(folder, "c"), count.data(), count.size());

    // One line per event, with nonzero flags in front: {"a":1} with flags 1 becomes (1){"a":1}. An
    // event text must not contain a newline, or Load would read it as two events.
    core::string lines(kMemCloudService);
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (flags[i] != 0)
            lines += Format("(%u)", flags[i]);
        lines += events[i];
        lines += '\n';
    }
    bool eventsResult = WriteAnalyticsFile(Join(folder, "e"), lines.data(), lines.size()) && !events.empty();

    if (headerResult || eventsResult)
    {
        dirty = 0;
        headerDirty = 0;
        return true;
    }
    return false;
}

// Stores the progress alone, without rewriting the events. The number may only grow: 5 written
// over 12 would leave the old second digit and read back as 52.
bool EventContainer::WritePosition()
{
    if (archiveFolder.empty() || name.empty())
        return false;
    const core::string text = Format("%lu", (unsigned long)dispatchPosition);
    return WriteAnalyticsFile(Join(FolderPath(), "p"), text.data(), text.size());
}

// Reverses one line of Archive: "(5){}" gives flags 5 and the text "{}". A line with "(" but no
// digit after it stays whole, with flags 0.
void EventContainer::AddLoadedLine(const char* line, size_t length)
{
    if (length == 0)
        return;
    uint32_t lineFlags = 0;
    const char* text = line;
    size_t textLength = length;
    // "(<decimal>" then anything up to the first ")": the flags, and the text after that ")".
    const char* close = line[0] == '(' ? (const char*)memchr(line, ')', length) : nullptr;
    if (close != nullptr && length > 1 && line[1] >= '0' && line[1] <= '9')
    {
        lineFlags = (uint32_t)LeadingDecimal(line + 1, (size_t)(close - line - 1));
        text = close + 1;
        textLength = (size_t)(line + length - text);
    }
    events.push_back(core::string(text, textLength, kMemCloudService));
    flags.push_back(lineFlags);
    if (lineFlags & 1u)
        ++flaggedCount;
    dirty = 1;
}

// Needs archiveFolder set beforehand. The name, id, second and counter come from the folder name
// and are set even when loading fails. The buffer is only scratch space, and a line may be longer
// than it; without a buffer no events are read and the header alone decides the result.
bool EventContainer::Load(const core::string& folderName, char* buffer, size_t bufferSize)
{
    id = IdFromName(folderName);
    creationSecond = (uint32_t)(id / 100000u);
    counter = (uint16_t)(id % 100000u);
    name = folderName;
    const core::string folder = FolderPath();
    if (archiveFolder.empty() || folderName.empty())
        return false;

    events.clear();
    flags.clear();
    flaggedCount = 0;
    bool eventsRead = false;
    if (buffer != nullptr && bufferSize != 0)
    {
        FileAccessor file;
        if (file.Open(GetFileSystemResolvedPath(Join(folder, "e")).c_str(), kFileOpenRead))
        {
            // Holds the start of a line that runs past the chunk. With a buffer of 4, "ab\ncd\n"
            // arrives as "ab\nc" and "d\n": "ab" is added at once, "c" waits here and is added as
            // "cd".
            core::string carried(kMemCloudService);
            uint64_t got = 0;
            while (file.Read(bufferSize, buffer, got) && got > 0)
            {
                eventsRead = true;
                const char* chunk = buffer;
                const char* end = buffer + got;
                while (const char* newline = (const char*)memchr(chunk, '\n', (size_t)(end - chunk)))
                {
                    if (carried.empty())
                        AddLoadedLine(chunk, (size_t)(newline - chunk));
                    else
                    {
                        carried.append(chunk, (size_t)(newline - chunk));
                        AddLoadedLine(carried.data(), carried.size());
                        carried.clear();
                    }
                    chunk = newline + 1;
                }
                // Archive ends each event with a newline, so text still carried at the end of the
                // file is an incomplete record and is not added.
                carried.append(chunk, (size_t)(end - chunk));
            }
            file.Close();
        }
    }

    bool headerRead = ReadTextFile(Join(folder, "s"), sessionHeader);
    if (!ReadTextFile(Join(folder, "g"), groupKey))
        groupKey.clear();
    core::string position(kMemCloudService);
    dispatchPosition = ReadTextFile(Join(folder, "p"), position) ? LeadingDecimal(position.data(), position.size()) : 0;

    if (headerRead || eventsRead)
    {
        // Adding the lines raised dirty, but they came from the disk and need no new Archive.
        dirty = 0;
        headerDirty = 0;
        return true;
    }
    return false;
}

// The existence of the empty "d" file is the whole marker, so IsMarkedDispatched can answer
// without loading the container.
bool EventContainer::MarkDispatched(const core::string& archiveFolder, const core::string& name)
{
    if (archiveFolder.empty() || name.empty())
        return false;
    return WriteAnalyticsFile(Join(Join(archiveFolder, name.c_str()), "d"), "", 0);
}

bool EventContainer::IsMarkedDispatched(const core::string& archiveFolder, const core::string& name)
{
    return FileOrDirectoryExists(Join(Join(archiveFolder, name.c_str()), "d"));
}

bool EventContainer::Delete(const core::string& archiveFolder, const core::string& name)
{
    // An empty name would be the archive folder itself.
    if (archiveFolder.empty() || name.empty())
        return false;
    // The local file system removes a link as a link and never walks into it, so nothing outside the archive
    // is touched, whatever another program put into it.
    return DeleteFile(Join(archiveFolder, name.c_str()), true);
}

uint64_t EventContainer::IdFromName(const core::string& name)
{
    return LeadingDecimal(name.data(), name.size());
}

uint32_t EventContainer::SessionKeyFromName(const core::string& name)
{
    size_t dot = name.find('.');
    if (dot == core::string::npos)
        return 0;
    return (uint32_t)strtoul(name.c_str() + dot + 1, nullptr, 16);
}

dynamic_array<core::string> EventContainer::ListArchive(const core::string& archiveFolder)
{
    dynamic_array<core::string> paths(kMemCloudService);
    if (!archiveFolder.empty())
        GetFolderContents(archiveFolder, paths, kEnumerateSkipFiles);
    dynamic_array<core::string> names(kMemCloudService);
    for (const core::string& path : paths)
    {
        size_t slash = path.rfind('/');
        core::string entry = slash == core::string::npos ? path : core::string(path.c_str() + slash + 1);
        if (entry == "." || entry == ".." || entry.empty())
            continue;
        names.push_back(entry);
    }
    // Ids compare as numbers, so "9.x" comes before "10.x". The sort brings equal ids together and
    // keeps their listing order, so the loop below retains the first one listed. Names without a
    // leading digit all have id 0 and collapse into one.
    std::stable_sort(names.begin(), names.end(), [](const core::string& a, const core::string& b)
                     { return IdFromName(a) < IdFromName(b); });
    dynamic_array<core::string> unique(kMemCloudService);
    for (const core::string& entry : names)
        if (unique.empty() || IdFromName(unique.back()) != IdFromName(entry))
            unique.push_back(entry);
    return unique;
}
