#pragma once
// A component's property sheet in its binary stored form, for the tests and the fuzz target's seeds.

#include "Modules/VFX/Public/VFXPropertySheetSerializedBase.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

#include <cstdint>
#include <vector>

namespace vfxtest
{
inline std::vector<uint8_t> SheetBytes(VFXPropertySheetExposed& sheet)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(writer);
    sheet.Transfer(write);
    write.GetCachedWriter().FinishWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace vfxtest
