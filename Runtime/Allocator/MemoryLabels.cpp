/*
 * Turns a label into printable text by indexing a table of names generated from the built-in list.
 */
#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
// Filled by position, so the list must stay in identifier order without gaps: row 25 has to be the
// one numbered 25.
const char* const kBuiltinLabelNames[kMemLabelBuiltinCount] = {
#define ZORVA_MEM_LABEL_NAME(name, id) #name,
    ZORVA_BUILTIN_MEM_LABELS(ZORVA_MEM_LABEL_NAME)
#undef ZORVA_MEM_LABEL_NAME
};
} // namespace

const char* GetMemLabelName(MemLabelId label)
{
    // Negative identifiers fail here too and are reported as "Custom".
    if (label.identifier >= 0 && label.identifier < kMemLabelBuiltinCount)
        return kBuiltinLabelNames[label.identifier];
    return "Custom";
}
