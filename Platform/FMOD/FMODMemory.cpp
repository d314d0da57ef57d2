// The kit's memory, debug output and result texts.

#include "FMOD/FMODInternal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

namespace FMOD
{
namespace detail
{
namespace
{
// Hands out memory through the program's hooks or the C heap, prints filtered debug lines to
// stderr and turns result codes into text. The hooks and the debug level are process-wide state:
// the exported functions further down set them, and the allocator and the printer read them. The
// hooks can be replaced only while no system exists, but the debug level may change at any time,
// from any thread.
struct MemoryHooks
{
    FMOD_MEMORY_ALLOCCALLBACK alloc = nullptr;
    FMOD_MEMORY_REALLOCCALLBACK realloc = nullptr;
    FMOD_MEMORY_FREECALLBACK free = nullptr;
    // Bit n sends blocks of type n to the hooks. With types = 5, types 0 and 2 use the hooks and
    // type 1 comes from malloc.
    unsigned int types = 0;
};
MemoryHooks s_Hooks;
// Stands alone and guards no other data, so relaxed loads and stores are enough.
std::atomic<unsigned int> s_DebugLevel{0};

// Every block starts with this, so that it is freed the way it was taken even when the hooks change.
struct alignas(16) BlockHeader
{
    // Null marks a block that came from std::malloc.
    FMOD_MEMORY_FREECALLBACK free;
    unsigned int type;
};
const char* const kSourceName = "Platform/FMOD";
} // namespace

void* KitAlloc(size_t size, unsigned int type)
{
    const size_t total = size + sizeof(BlockHeader);
    // The first test catches a size so large that adding the header wrapped round. The second
    // keeps the total within the unsigned int that the alloc hook takes, and holds for malloc
    // blocks too.
    if (total < size || total > 0xFFFFFFFFu)
        return nullptr;
    // The type < 32 test must come before the shift, since shifting a 32-bit value by 32 or more
    // is undefined. Types from 32 up always use malloc.
    const bool hooked = s_Hooks.alloc != nullptr && type < 32 && (s_Hooks.types >> type & 1u) != 0;
    void* block = hooked ? s_Hooks.alloc(static_cast<unsigned int>(total), type, kSourceName) : std::malloc(total);
    if (block == nullptr)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(block);
    header->free = hooked ? s_Hooks.free : nullptr;
    header->type = type;
    // The caller gets the address just past the header. KitFree steps back by one header to find
    // it again, so it must be given exactly this pointer.
    return header + 1;
}

void KitFree(void* p)
{
    if (p == nullptr)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(p) - 1;
    if (header->free != nullptr)
        header->free(header, header->type, kSourceName);
    else
        std::free(header);
}

void KitDebug(unsigned int levelBit, const char* format, ...)
{
    // Read once, so that the filter and the prefix choices below agree even if another thread
    // changes the level meanwhile.
    const unsigned int level = s_DebugLevel.load(std::memory_order_relaxed);
    if ((level & levelBit) == 0)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    // A text longer than 511 characters is cut, and still ends in a zero.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    char prefix[64] = "";
    if ((level & FMOD_DEBUG_DISPLAY_TIMESTAMPS) != 0)
        std::snprintf(prefix, sizeof(prefix), "[%.3f] ", double(std::clock()) / CLOCKS_PER_SEC);
    if ((level & FMOD_DEBUG_DISPLAY_THREAD) != 0)
    {
        char thread[32] = "";
        // A thread id has no printf form, so its hash is shown instead.
        std::snprintf(thread, sizeof(thread), "[%zx] ", std::hash<std::thread::id>()(std::this_thread::get_id()));
        std::snprintf(prefix + std::strlen(prefix), sizeof(prefix) - std::strlen(prefix), "%s", thread);
    }
    std::fprintf(stderr, "%skit: %s\n", prefix, line);
}
} // namespace detail
} // namespace FMOD

FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                                   FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                                   unsigned int memtypeflags)
{
    // There is no fixed pool: a null pool of length 0 is the one accepted form.
    if (poolmem != nullptr || poollen != 0)
        return FMOD_ERR_UNSUPPORTED;
    // Alloc and free come as a pair or not at all, as a hooked block could not be given back
    // without its free. Passing null for both returns to malloc.
    if ((useralloc == nullptr) != (userfree == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    if (FMOD::Host::CountSystems() != 0)
        return FMOD_ERR_INITIALIZED;
    FMOD::detail::s_Hooks = {useralloc, userrealloc, userfree, memtypeflags};
    return FMOD_OK;
}

FMOD_RESULT FMOD_Debug_GetLevel(unsigned int* level)
{
    if (level == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *level = FMOD::detail::s_DebugLevel.load(std::memory_order_relaxed);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Debug_SetLevel(unsigned int level)
{
    FMOD::detail::s_DebugLevel.store(level, std::memory_order_relaxed);
    return FMOD_OK;
}

int FMOD_SpeakerModeChannels(int speakerMode)
{
    // Indexed by speaker mode, so the order must follow the mode values: mode 5 gives 6 channels.
    // Mode 0 gives 0, the same answer as a mode out of range.
    static const int kChannels[FMOD_SPEAKERMODE_MAX] = {0, 1, 2, 4, 5, 6, 8, 2};
    return speakerMode >= 0 && speakerMode < FMOD_SPEAKERMODE_MAX ? kChannels[speakerMode] : 0;
}

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    switch (result)
    {
    case FMOD_OK:
        return "No errors.";
    case FMOD_ERR_CHANNEL_ALLOC:
        return "No voice was free to play on.";
    case FMOD_ERR_DSP_CONNECTION:
        return "The DSP connection would make a loop or joins units of two systems.";
    case FMOD_ERR_DSP_NOTFOUND:
        return "The DSP unit is not connected where it was looked for.";
    case FMOD_ERR_FILE_BAD:
        return "The file could not be read as it should be.";
    case FMOD_ERR_FILE_COULDNOTSEEK:
        return "The file could not be positioned.";
    case FMOD_ERR_FILE_EOF:
        return "The file ended before all was read.";
    case FMOD_ERR_FILE_NOTFOUND:
        return "The file was not found.";
    case FMOD_ERR_FORMAT:
        return "The data is in a format the kit does not play.";
    case FMOD_ERR_HTTP_TIMEOUT:
        return "A download took too long.";
    case FMOD_ERR_INITIALIZATION:
        return "The kit was not set up for this call.";
    case FMOD_ERR_INITIALIZED:
        return "This can only be done before the system is initialised.";
    case FMOD_ERR_INTERNAL:
        return "The kit met a state it cannot handle.";
    case FMOD_ERR_INVALID_FLOAT:
        return "A number given was infinite or not a number.";
    case FMOD_ERR_INVALID_HANDLE:
        return "The handle is no longer or was never valid.";
    case FMOD_ERR_INVALID_PARAM:
        return "An argument was out of range or missing.";
    case FMOD_ERR_INVALID_SPEAKER:
        return "The driver does not take this speaker mode.";
    case FMOD_ERR_MEMORY:
        return "Not enough memory.";
    case FMOD_ERR_NOTREADY:
        return "The item is not ready yet.";
    case FMOD_ERR_OUTPUT_DRIVERCALL:
        return "The output's driver refused a call.";
    case FMOD_ERR_OUTPUT_FORMAT:
        return "The output's driver does not take this format.";
    case FMOD_ERR_OUTPUT_INIT:
        return "The output could not be opened.";
    case FMOD_ERR_UNINITIALIZED:
        return "The system is not initialised.";
    case FMOD_ERR_UNSUPPORTED:
        return "The kit does not do this.";
    default:
        break;
    }
    // Numbers from 1 to 95 with no case above share one text. Negative numbers and those from 96
    // up reach the last line.
    if (result > 0 && result <= 95)
        return "A result this kit does not give.";
    return "Unknown error.";
}
