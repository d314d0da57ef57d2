/*
 * Swaps a recording graphics device in for the length of a test, builds textures and sprites in
 * code, and reads finished meshes back as plain vectors. The textures and sprites made through the
 * helpers go into one list, which TearDown empties by deleting them while the recording device is
 * still current; only then does the earlier device return. The mesh readers copy values out of the
 * shared mesh data, so their results stay valid after the mesh is released.
 */
#pragma once
// Sprites on textures made in the test: RGBA32 textures whose alpha comes from a function of the pixel,
// readable or not, and sprites created from them; everything made is destroyed after each test.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace spritetest
{
class SpriteTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Runs in creation order, so a texture goes before the sprites cut from it, and before the
        // device is switched back, so whatever the objects release reaches m_Device.
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        m_Objects.clear();
        SetGfxDevice(m_PreviousDevice);
        EngineTest::TearDown();
    }

    // alpha(x, y) per pixel, rows from the bottom of the image data.
    Texture2D* NewTexture(int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& alpha,
                          bool readable = true)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, 4, 0));
        ImageReference level;
        EXPECT_TRUE(texture->GetWritableImageData(level, 0, 0));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                // Asking the image for the start of each row avoids assuming that rows are packed
                // without padding.
                uint8_t* pixel = level.GetRowPtr(y) + size_t(x) * 4;
                // Red and green vary with the position and wrap at 256: x = 40 gives 280, stored
                // as 24.
                pixel[0] = uint8_t(x * 7);
                pixel[1] = uint8_t(y * 5);
                pixel[2] = 128;
                pixel[3] = alpha(x, y);
            }
        // Comes after the writes, so a texture asked for as not readable still gets its pixels.
        texture->SetIsReadable(readable);
        return texture;
    }
    Texture2D* NewOpaqueTexture(int32_t width, int32_t height, bool readable = true)
    {
        return NewTexture(
            width, height, [](int32_t, int32_t) { return uint8_t(255); }, readable);
    }
    Sprite* NewSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                      int32_t meshType = Sprite::kMeshFullRect, const Vector4f& border = Vector4f(0, 0, 0, 0))
    {
        Sprite* sprite = Sprite::CreateSprite(texture, rect, pivot, pixelsPerUnit, 0, meshType, border, false);
        // A failed creation is handed back as null but kept out of the list that TearDown deletes.
        if (sprite != nullptr)
            m_Objects.push_back(sprite);
        return sprite;
    }
    // For sprites a test makes without NewSprite. From here on TearDown deletes the sprite, so the
    // test must not.
    Sprite* Track(Sprite* sprite)
    {
        m_Objects.push_back(sprite);
        return sprite;
    }

    // T must match the stored layout of the channel, as the bytes are copied without conversion. A
    // channel without data gives an empty vector.
    template <class T> static std::vector<T> ReadChannel(const SharedMeshData& data, int32_t channel)
    {
        std::vector<T> out;
        const VertexChannelPointer p = data.m_VertexData.GetChannelPointer(channel);
        for (uint32_t i = 0; p.data != nullptr && i < data.GetVertexCount(); ++i)
        {
            T v;
            std::memcpy(&v, p.data + size_t(i) * p.stride, sizeof(v));
            out.push_back(v);
        }
        return out;
    }
    static std::vector<Vector3f> Positions(const SharedMeshData& data)
    {
        return ReadChannel<Vector3f>(data, kVertexChannelPosition);
    }
    static std::vector<Vector2f> UVs(const SharedMeshData& data)
    {
        return ReadChannel<Vector2f>(data, kVertexChannelTexCoord0);
    }
    static std::vector<uint16_t> Indices(const SharedMeshData& data)
    {
        // The index buffer is sized in bytes and an index takes two, so 12 bytes give 6 indices.
        std::vector<uint16_t> out(data.m_IndexBuffer.size() / 2);
        if (!out.empty())
            std::memcpy(out.data(), data.m_IndexBuffer.data(), out.size() * 2);
        return out;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    // Owning list: a pointer may stand in it only once, or it would be deleted twice.
    std::vector<Object*> m_Objects;
};
} // namespace spritetest
