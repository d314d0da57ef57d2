#pragma once
// A count of the object registry's removals: it grows whenever an instance ID stops naming the object
// registered under it (unregistered or replaced). While it stands still, pointers taken when a batch of
// objects was registered still answer for the batch's IDs, without a lookup each.

#include <cstdint>

uint64_t GetObjectRegistryRemovalCount();
