#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

uint32_t GfxNameLength(const char* name)
{
    return name != nullptr && name[0] != '\0' ? (uint32_t)strlen(name) + 1 : 1;
}

void GfxWriteNameText(ThreadedStreamBuffer& stream, const char* name, uint32_t length)
{
    char* target = static_cast<char*>(stream.GetWritePointer(length, 4));
    if (length > 1)
        memcpy(target, name, length);
    else
        target[0] = '\0';
}

void GfxWriteDataBlock(ThreadedStreamBuffer& stream, const void* data, uint32_t size, bool pointerForm)
{
    if (pointerForm)
    {
        GfxWriteItem(stream, data);
        return;
    }
    if (size <= stream.GetMaxPacketSize())
    {
        // What precedes the block becomes visible first, so the reader works while the bytes are copied.
        GfxPublish(stream);
        GfxWriteText(stream, data, size);
        GfxPublish(stream);
        return;
    }
    stream.WriteStreamingData(data, size);
}

const void* GfxReadDataBlock(ThreadedStreamBuffer& stream, dynamic_array<uint8_t>& buffer, uint32_t size,
                             bool pointerForm)
{
    if (pointerForm)
    {
        const void* address = GfxReadItem<const void*>(stream);
        stream.ReadReleaseData();
        return address;
    }
    if (size > stream.GetMaxPacketSize())
    {
        buffer.resize_uninitialized(size);
        stream.ReadStreamingData(buffer.data(), size);
        return buffer.data();
    }
    stream.ReadReleaseData();
    return stream.GetReadPointer(size, 4);
}

void GfxReleaseDataBlock(ThreadedStreamBuffer& stream, dynamic_array<uint8_t>& buffer)
{
    stream.ReadReleaseData();
    buffer.clear_dealloc();
}
