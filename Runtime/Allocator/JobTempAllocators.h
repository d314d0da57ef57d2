#pragma once
// Where the memory manager's default set-up places the job temporaries (labels 3 to 8).
//
// Called once, right after ALLOC_DEFAULT exists and is bound to every label, with the block size chosen
// from the device's memory. The job-temporary allocators are created here through
// MemoryManager::CreateAllocator, which appends them to the manager's list: the manager's FrameUpdate ages
// them and its shutdown destroys them from there. Until they exist the default allocator serves labels 3 to
// 8.

//
// For the process's memory manager they are also published to the allocation entry points, which then call
// them without the manager; binding another allocator to one of these labels withdraws it from there.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>

class MemoryManager;

void SetupJobTempAllocators(MemoryManager& manager, size_t blockSize);
// Labels 3 to 8: the entry points no longer call a job-temporary allocator directly for the label.
void ClearJobTempFastPath(MemLabelId label);
