#include "Runtime/Core/Containers/hash_set.h"

namespace core
{
namespace hash_detail
{
alignas(64) const uint32_t g_EmptyBucket[128] = {kEmpty};
} // namespace hash_detail
} // namespace core
