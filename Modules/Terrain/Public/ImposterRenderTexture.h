#pragma once
// The billboard atlas of a terrain's trees: every prototype drawn side by side, seen from the camera's current
// pitch and yaw, by a hidden orthographic camera. While the view keeps turning it draws into a plain texture;
// once the angles have stayed within 0.1 degree for 16 frames it draws once more into a mip-mapped one.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class GameObject;
class RenderTexture;
class TreeDatabase;

class ImposterRenderTexture
{
public:
    static constexpr int kCellHeight = 256;
    static constexpr int kMaxAtlasWidth = 2048;
    static constexpr int kStableFrames = 16;

    explicit ImposterRenderTexture(TreeDatabase& database);
    virtual ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    virtual void CreateTextures(int width, int height);

    // The atlas width for the summed cell widths: the nearest power of two (the upper one on a tie), at most
    // the maximum.
    static int AtlasWidthFor(float sum);
    // One cell (u offset, 0, u width, 1) per aspect ratio, with a one-texel margin on each side.
    static void LayOutCells(const float* aspects, size_t count, dynamic_array<Vector4f>& cells, int& width);
    // (1 - cos(pitch), tilt factor) for a pitch in radians.
    static Vector2f TiltFactorsFor(float pitch);

    RenderTexture* GetCurrentTexture() const;
    // Pitch and yaw in radians; true when the current texture changed or was redrawn.
    bool Update(const Vector2f& angles);
    Vector2f GetTiltFactors() const { return TiltFactorsFor(m_Angles.x); }
    const Vector4f& GetCell(size_t prototype) const { return m_Cells[prototype]; }
    size_t GetCellCount() const { return m_Cells.size(); }
    int GetAtlasWidth() const { return m_AtlasWidth; }
    // Null once its game object is gone (the engine destroys every root object at shutdown).
    Camera* GetCamera() const;
    RenderTexture* GetPlainTexture() const { return m_Texture; }
    RenderTexture* GetMipMappedTexture() const { return m_MipMappedTexture; }
    // Of the imposter camera at the last drawing: its first three columns face the billboards to the view.
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }

private:
    void Draw(const Vector2f& angles);
    void DrawPrototypes(Camera& camera);
    void SetCurrent(bool mipMapped);

    TreeDatabase& m_Database;
    dynamic_array<Vector4f> m_Cells;
    // The instance ID of the camera component.
    int32_t m_Camera = 0;
    RenderTexture* m_Texture = nullptr;
    RenderTexture* m_MipMappedTexture = nullptr;
    int m_StableFrames = 0;
    bool m_MipMappedCurrent = true;
    Vector2f m_Angles;
    int m_AtlasWidth = 1;
    Matrix4x4f m_CameraToWorld = Matrix4x4f::identity;
};
