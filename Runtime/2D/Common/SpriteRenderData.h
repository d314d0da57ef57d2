#pragma once
// What a sprite draws with: its textures, where its picture lies in them, and its geometry. The geometry is
// a counted SharedMeshData shared copy-on-write, the device buffers a second counted record (MeshBuffers):
// render jobs and queued draws hold references while the main thread works on copies. Two flags drive the
// lazy main-thread work: texture coordinates are regenerated, and device buffers re-uploaded, only when set.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MeshBuffers;
class SharedMeshData;
class Texture2D;

struct SecondarySpriteTexture
{
    core::string name;
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SecondarySpriteTexture"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SpriteRenderData
{
public:
    // settingsRaw bits.
    enum : uint32_t
    {
        kSettingPacked = 1u << 0,
        kSettingPackingModeShift = 1,
        kSettingPackingRotationShift = 2,
        kSettingPackingRotationMask = 15u << 2,
        kSettingMeshTypeTight = 1u << 6,
        kSettingKeepUVs = 1u << 7,
        kSettingPrepareWithoutTexture = 1u << 8,
    };

    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    // A counted reference the caller releases.
    SharedMeshData* AcquireSharedData() const;
    SharedMeshData* GetWritableSharedData();
    const SharedMeshData* GetSharedData() const { return m_SharedData; }
    MeshBuffers* GetGPUBuffers() const { return m_GPUBuffers; }
    // Copy on write of the geometry and of the device-buffer record.
    void UnshareData();
    void UnshareGPUBuffers();

    void GenerateFullRectMesh(const Rectf& rect, const Vector2f& offset, float pixelsPerUnit);
    // The outline mesh, or the quad when the outline has no triangles; `bounds` gets the outline's rectangle
    // relative to `rect`.
    void GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& bounds,
                           bool keepFractional, const Polygon2DPaths* customOutline, float pixelsPerUnit, float detail);
    void UpdateUVs(const Vector2f& pivot, const Rectf& spriteRect);
    void UploadGPUBuffers();
    void InvalidateGPUBuffers();
    void Release();
    Texture2D* GetTexture() const;

    bool NeedsUVRefresh() const { return m_NeedsUVRefresh; }
    bool NeedsUpload() const { return m_NeedsUpload; }
    void SetDirty()
    {
        m_NeedsUVRefresh = true;
        m_NeedsUpload = true;
    }
    // Geometry written whole, texture coordinates included (sliced and tiled meshes): only the upload waits.
    void MarkGeometryChanged()
    {
        m_NeedsUVRefresh = false;
        m_NeedsUpload = true;
    }
    uint32_t GetPackingRotation() const { return (settingsRaw & kSettingPackingRotationMask) >> 2; }

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    dynamic_array<SecondarySpriteTexture> secondaryTextures;
    Rectf textureRect = Rectf(0, 0, 0, 0);
    Vector2f textureRectOffset = Vector2f(0, 0);
    Vector2f atlasRectOffset = Vector2f(-1, -1);
    Vector4f uvTransform = Vector4f(1, 0, 1, 0);
    float downscaleMultiplier = 1.0f;
    uint32_t settingsRaw = 0;

private:
    SharedMeshData* m_SharedData;
    MeshBuffers* m_GPUBuffers;
    bool m_NeedsUVRefresh = true;
    bool m_NeedsUpload = true;
};
