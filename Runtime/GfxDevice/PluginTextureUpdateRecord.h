#pragma once
// The record a native plug-in's texture-update event carries, in its two versions (the first byte tells which).
// The device fills the texture's facts, the callback runs with the data pointer at byte 8 cleared, and the data
// it leaves there is uploaded before the second call. Events 7 and 8 (version 1) or 9 and 10 (version 2).

#include <cstddef>
#include <cstdint>
#include <cstring>

struct PluginTextureUpdateRecord
{
    struct Layout
    {
        size_t id, format, width, height, bytesPerPixel;
    };
    static constexpr Layout kLayout1 = {20, 24, 28, 32, 36};
    static constexpr Layout kLayout2 = {16, 28, 32, 36, 40};
    static constexpr size_t kDataOffset = 8;

    explicit PluginTextureUpdateRecord(void* request)
        : bytes(static_cast<uint8_t*>(request)), second(bytes[0] != 0), layout(second ? kLayout2 : kLayout1)
    {
    }

    uint32_t Read(size_t offset) const
    {
        uint32_t value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return value;
    }
    void Write(size_t offset, uint32_t value) { std::memcpy(bytes + offset, &value, sizeof(value)); }
    uint32_t TextureID() const { return Read(layout.id); }
    void Fill(uint32_t format, uint32_t width, uint32_t height, uint32_t bytesPerPixel)
    {
        Write(layout.format, format);
        Write(layout.width, width);
        Write(layout.height, height);
        Write(layout.bytesPerPixel, bytesPerPixel);
        const void* none = nullptr;
        std::memcpy(bytes + kDataOffset, &none, sizeof(none));
    }
    const void* Data() const
    {
        const void* data = nullptr;
        std::memcpy(&data, bytes + kDataOffset, sizeof(data));
        return data;
    }
    int32_t BeginEvent() const { return second ? 9 : 7; }
    int32_t EndEvent() const { return second ? 10 : 8; }
    void* CallbackData() const { return bytes + kDataOffset; }

    uint8_t* bytes;
    bool second;
    const Layout& layout;
};
