#include "Runtime/Serialize/SerializeTransfer.h"

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

void WriteObjectToArray(Object& object, dynamic_array<uint8_t>& bytes, TransferInstructionFlags flags)
{
    bytes.clear();
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write(flags);
    write.GetCachedWriter().InitWrite(cache);
    object.TransferFastBinaryWrite(write);
    write.GetCachedWriter().FinishWriting();
}

size_t ReadObjectFast(Object& object, CacheReaderBase& cache, size_t position, size_t size,
                      TransferInstructionFlags flags)
{
    FastBinaryRead read(flags, object.GetMemoryLabel());
    read.GetCachedReader().InitRead(cache, position, size);
    object.TransferFastBinaryRead(read);
    return read.GetCachedReader().End();
}
