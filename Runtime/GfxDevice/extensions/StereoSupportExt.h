#pragma once
// The single-pass stereo block every device carries: both eyes' matrices, their viewports and scissor
// rectangles, and two stereo-globals images mirrored into constant buffers laid out for stereo shaders
// (slot 0 mono, slot 1 left/right). The device's stereo operations forward here; back ends attach their
// ISinglePassStereoImpl and call the hooks around their matrix setters and draws.

#include <cstdint>

#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;

enum SinglePassStereoMode
{
    kSinglePassStereoNone = 0,
    kSinglePassStereoSideBySide = 1,
    kSinglePassStereoInstancing = 2,
    kSinglePassStereoMultiview = 3,
};

// One stereo-globals image (1088 bytes); each pair holds the left slot first. The mono image uses the
// left slots only.
struct StereoGlobals
{
    Matrix4x4f deviceProjection[2];
    Matrix4x4f view[2];
    Matrix4x4f inverseView[2];
    Matrix4x4f viewProjection[2];
    Matrix4x4f matrix16[2];
    Matrix4x4f matrix17[2];
    Matrix4x4f matrix4[2];
    Matrix4x4f matrix5[2];
    float cameraPosition[2][4];
    float scaleOffset[2][4];
};
static_assert(sizeof(StereoGlobals) == 1088, "the stereo shaders' buffer layout");

class StereoSupport
{
public:
    StereoSupport();

    // impl may be null (keeps the current implementation).
    void Attach(ISinglePassStereoImpl* impl, GfxDevice* device);
    void SetStereoActive(bool active) { m_StereoActive = active; }
    bool IsStereoActive() const { return m_StereoActive; }

    void UpdateMatrices(int eye, bool localOnly);
    void SetLocalMatrix(int eye, int kind, const Matrix4x4f& matrix);
    void SetBufferMatrix(int eye, int kind, const Matrix4x4f& matrix);
    void GetMatrix(int eye, int kind, Matrix4x4f& out) const;

    void SetEyeViewport(int eye, const RectInt& rect, bool deferred);
    RectInt GetEyeViewport(int eye) const;
    void SetScissorRects(const RectInt& left, const RectInt& right);
    void SetMode(int mode);

    int GetCurrentEye() const { return m_CurrentEye; }
    const StereoGlobals* GetGlobals(int image) const { return &m_Globals[image]; }
    ISinglePassStereoImpl* GetImpl() const { return m_Impl; }

    void Push();
    void Pop();
    size_t GetSavedStateCount() const { return m_SavedStates.size(); }

    void OnViewMatrixSet();
    void OnProjectionMatrixSet();
    void OnViewProjectionUpdated();
    void OnProjectionInverted();

    void BeforeDraw();
    void AfterDraw();
    void Draw(const StereoDrawArguments& arguments);
    void NextEye();

private:
    static int Entry(int eye) { return eye == kMonoOrStereoscopicEyeMono ? 0 : eye; }
    StereoGlobals& ImageOf(int eye) { return m_Globals[eye == kMonoOrStereoscopicEyeMono ? 0 : 1]; }
    static int SlotOf(int eye) { return eye == kMonoOrStereoscopicEyeMono ? 0 : 1; }
    void ToDeviceProjection(Matrix4x4f& matrix, GfxDevice& converter) const;
    const Matrix4x4f& DeviceMatrix(int index) const;

    StereoGlobals m_Globals[2];
    dynamic_array<StereoGlobals> m_SavedStates;
    RectInt m_ViewportRects[2];
    RectInt m_ScissorRects[2];
    Matrix4x4f m_DeviceProjection[2];
    Matrix4x4f m_View[2];
    Matrix4x4f m_ViewProjection[2];
    Matrix4x4f m_Matrix16[2];
    Matrix4x4f m_Matrix17[2];
    Matrix4x4f m_Matrix4[2];
    Matrix4x4f m_Matrix5[2];
    Matrix4x4f m_Projection[2];
    int32_t m_CurrentEye;
    ISinglePassStereoImpl* m_Impl;
    GfxDevice* m_Device;
    bool m_StereoActive;
    bool m_DoubleInstances;
};
