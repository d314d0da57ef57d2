#include "Runtime/Allocator/JobTempAllocators.h"

void SetupJobTempAllocators(MemoryManager&, size_t)
{
    // Labels 3 to 8 stay with the default allocator until the job-temporary allocators are built.
}
