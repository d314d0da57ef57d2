/*
 * Keeps stereo matrices in two sets: the local arrays, which GetMatrix reads back, and the two
 * StereoGlobals images, whose changes go to the constant buffers through m_Impl. Setters store a
 * matrix, convert projections to the device's convention and recompute the view-projection when a
 * view changes. Attach has to run first, since the device queries go through m_Device, which is
 * null until then. Around a draw the order is BeforeDraw, Draw, AfterDraw: the first may blank an
 * eye that is not wanted, and the last puts its matrices back.
 */
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"

#include <cstddef>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The stereo buffers' names, resolved once.
struct StereoPropertyNames
{
    // Text and resolved name are both kept because Attach needs both: SetStereoConstantBuffers
    // takes the text, UpdateConstantBuffer the name's index. The size is in bytes: 1088 is
    // sizeof(StereoGlobals), 16 is four integers, 32 is eight floats.
    static StereoBufferKey Key(const char* text, int32_t size) { return {text, FastPropertyName(text), size}; }
    StereoBufferKey globals = Key("ZorvaStereoGlobals", 1088);
    StereoBufferKey globalsLeftRight = Key("ZorvaStereoGlobals_LeftRight", 1088);
    StereoBufferKey eyeIndex = Key("ZorvaStereoEyeIndex", 16);
    StereoBufferKey eyeIndexLeft = Key("ZorvaEyeIndex_Left", 16);
    StereoBufferKey eyeIndexRight = Key("ZorvaEyeIndex_Right", 16);
    StereoBufferKey eyeIndices = Key("ZorvaStereoEyeIndices", 32);
    StereoBufferKey eyeIndicesLeftRight = Key("ZorvaStereoEyeIndices_LeftRight", 32);
};

const StereoPropertyNames& Names()
{
    // Built on the first call, so the names are resolved when Attach first runs, not during static
    // initialisation.
    static const StereoPropertyNames names;
    return names;
}

// Byte offsets of the left entries; the right one lies kMatrixSize or kVectorSize further. With
// pairs of 64-byte matrices, viewProjection starts at 3 * 128 = 384 and its right entry at 448;
// cameraPosition starts at 8 * 128 = 1024 and its right entry at 1040.
constexpr int kOffsetDeviceProjection = offsetof(StereoGlobals, deviceProjection);
constexpr int kOffsetView = offsetof(StereoGlobals, view);
constexpr int kOffsetInverseView = offsetof(StereoGlobals, inverseView);
constexpr int kOffsetViewProjection = offsetof(StereoGlobals, viewProjection);
constexpr int kOffsetMatrix16 = offsetof(StereoGlobals, matrix16);
constexpr int kOffsetMatrix17 = offsetof(StereoGlobals, matrix17);
constexpr int kOffsetMatrix4 = offsetof(StereoGlobals, matrix4);
constexpr int kOffsetMatrix5 = offsetof(StereoGlobals, matrix5);
constexpr int kOffsetCameraPosition = offsetof(StereoGlobals, cameraPosition);
constexpr int kMatrixSize = 64;
constexpr int kVectorSize = 16;

// Multiplies into a copy, so neither input changes.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    MultiplyMatrices4x4InPlace(out, b);
    return out;
}

Matrix4x4f ZeroMatrix()
{
    Matrix4x4f zero;
    std::memset(zero.m_Data, 0, sizeof(zero.m_Data));
    return zero;
}

// Rejects mono too: the viewport and scissor arrays that callers index with the eye have no mono
// entry.
bool IsEye(int eye)
{
    return eye == kStereoscopicEyeLeft || eye == kStereoscopicEyeRight;
}

DefaultGfxDeviceImpl s_DefaultImpl;
} // namespace

DefaultGfxDeviceImpl& DefaultGfxDeviceImpl::Get()
{
    return s_DefaultImpl;
}

StereoSupport::StereoSupport()
    : m_SavedStates(kMemDynamicArray), m_CurrentEye(0), m_Impl(&DefaultGfxDeviceImpl::Get()), m_Device(nullptr),
      m_StereoActive(false), m_DoubleInstances(true)
{
    // Attach fills only scaleOffset before it passes the images to CreateConstantBuffer, so the
    // rest must already be zero.
    std::memset(static_cast<void*>(m_Globals), 0, sizeof(m_Globals));
    std::memset(static_cast<void*>(m_ViewportRects), 0, sizeof(m_ViewportRects));
    std::memset(static_cast<void*>(m_ScissorRects), 0, sizeof(m_ScissorRects));
    for (Matrix4x4f* set :
         {m_DeviceProjection, m_View, m_ViewProjection, m_Matrix16, m_Matrix17, m_Matrix4, m_Matrix5, m_Projection})
        set[0] = set[1] = ZeroMatrix();
}

void StereoSupport::Attach(ISinglePassStereoImpl* impl, GfxDevice* device)
{
    if (impl != nullptr)
        m_Impl = impl;
    m_Device = device;
    const StereoPropertyNames& names = Names();
    // Indexed by image, then eye, as x scale, y scale, x offset, y offset. Mono covers the full
    // width. In the left/right image x = 1 maps to 0.5 for the left eye and to 0.5 + 0.5 = 1 for
    // the right.
    static const float kScaleOffsets[2][2][4] = {{{1, 1, 0, 0}, {1, 1, 0, 0}}, {{0.5f, 1, 0, 0}, {0.5f, 1, 0.5f, 0}}};
    for (int i = 0; i < 2; ++i)
    {
        std::memcpy(m_Globals[i].scaleOffset, kScaleOffsets[i], sizeof(kScaleOffsets[i]));
        m_Impl->CreateConstantBuffer(i, i == 0 ? names.globals : names.globalsLeftRight, sizeof(StereoGlobals),
                                     &m_Globals[i]);
    }
    // Both eyes name the same buffer because one image holds both slots; the separate eye-index
    // buffers below differ per eye.
    device->SetStereoConstantBuffers(names.globalsLeftRight.text, names.globalsLeftRight.text, names.globals.text,
                                     sizeof(StereoGlobals));
    if (m_Impl->UsesInstancedEyeIndices)
    {
        float indices[8] = {};
        device->UpdateConstantBuffer(names.eyeIndices.name.index, indices, sizeof(indices));
        // The upload sits inside the loop: the first pass sends eight zeros, the second 0, 0, 0,
        // 0, 1, 1, 1, 1, which is what the buffer ends up with.
        for (int v = 0; v < 2; ++v)
        {
            for (int c = 0; c < 4; ++c)
                indices[v * 4 + c] = float(v);
            device->UpdateConstantBuffer(names.eyeIndicesLeftRight.name.index, indices, sizeof(indices));
        }
        device->SetStereoConstantBuffers(names.eyeIndicesLeftRight.text, names.eyeIndicesLeftRight.text,
                                         names.eyeIndices.text, 32);
    }
    else
    {
        if (int32_t(device->GetRenderer()) != 21)
        {
            int32_t index[4] = {};
            device->UpdateConstantBuffer(names.eyeIndex.name.index, index, sizeof(index));
            device->UpdateConstantBuffer(names.eyeIndexLeft.name.index, index, sizeof(index));
            index[0] = 1;
            device->UpdateConstantBuffer(names.eyeIndexRight.name.index, index, sizeof(index));
        }
        device->SetStereoConstantBuffers(names.eyeIndexLeft.text, names.eyeIndexRight.text, names.eyeIndex.text, 16);
    }
    // The starting state is mono with both eyes enabled: in the mask, 1 stands for left, 2 for
    // right and 3 for both.
    device->SetSinglePassStereo(kSinglePassStereoNone);
    m_CurrentEye = kMonoOrStereoscopicEyeMono;
    device->SetStereoActiveEye(3);
}

void StereoSupport::UpdateMatrices(int eye, bool localOnly)
{
    // Mono and left share entry 0 of the local arrays, so the later of the two overwrites the
    // other. In the images they stay apart, because ImageOf picks image 0 for mono and image 1 for
    // an eye.
    const int e = Entry(eye);
    m_ViewProjection[e] = Product(m_DeviceProjection[e], m_View[e]);
    if (localOnly)
        return;
    StereoGlobals& image = ImageOf(eye);
    // Built from the image's own projection and view, which can differ from the local ones because
    // they are set separately.
    image.viewProjection[e] = Product(image.deviceProjection[e], image.view[e]);
    m_Impl->UploadMatrix(SlotOf(eye), kOffsetViewProjection + e * kMatrixSize, image.viewProjection[e]);
}

const Matrix4x4f& StereoSupport::DeviceMatrix(int index) const
{
    return m_Device->GetBuiltinParamValues().matrices[index];
}

// Converts in place. The clip-depth convention comes from the graphics caps and the flip flag from
// m_Device, whichever converter is passed.
void StereoSupport::ToDeviceProjection(Matrix4x4f& matrix, GfxDevice& converter) const
{
    converter.CalculateDeviceProjectionMatrix(matrix, GetGraphicsCaps().usesMinusOneToOneClipDepth,
                                              m_Device->IsInvertProjectionMatrix());
}

void StereoSupport::SetLocalMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    const int e = Entry(eye);
    switch (kind)
    {
    case kStereoMatrixProjection:
        // Kept as given for GetMatrix, with a converted copy beside it. The view-projection is not
        // refreshed here, so set the projection before the view or call UpdateMatrices afterwards.
        m_Projection[e] = matrix;
        m_DeviceProjection[e] = matrix;
        // Always the back end's convention, also behind the recording client.
        ToDeviceProjection(m_DeviceProjection[e],
                           GetUncheckedRealGfxDevice() != nullptr ? *GetUncheckedRealGfxDevice() : *m_Device);
        break;
    case kStereoMatrixView:
        m_View[e] = matrix;
        UpdateMatrices(eye, false);
        break;
    case kStereoMatrix4:
        m_Matrix4[e] = matrix;
        break;
    case kStereoMatrixCameraToWorld:
        m_Matrix5[e] = matrix;
        break;
    case kStereoMatrix16:
        m_Matrix16[e] = matrix;
        break;
    case kStereoMatrix17:
        m_Matrix17[e] = matrix;
        break;
    default:
        ErrorString("Trying to set an unsupported stereo matrix.");
        return;
    }
    // A mono view set while stereo renders reaches both eyes; other mono kinds stay mono.
    if (eye == kMonoOrStereoscopicEyeMono && kind == kStereoMatrixView && m_StereoActive)
    {
        // The nested calls name an eye, so they do not recurse again. They leave the view stored
        // in image 1 as it is; that one is set by SetBufferMatrix.
        SetLocalMatrix(kStereoscopicEyeLeft, kStereoMatrixView, matrix);
        SetLocalMatrix(kStereoscopicEyeRight, kStereoMatrixView, matrix);
    }
}

void StereoSupport::SetBufferMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    const int e = Entry(eye);
    const int slot = SlotOf(eye);
    StereoGlobals& image = ImageOf(eye);
    const int matrixOffset = e * kMatrixSize;
    switch (kind)
    {
    case kStereoMatrixProjection:
        // Converted by m_Device, whereas the local copy prefers the real device. The image's
        // view-projection keeps its old value until UpdateMatrices runs.
        image.deviceProjection[e] = matrix;
        ToDeviceProjection(image.deviceProjection[e], *m_Device);
        m_Impl->UploadMatrix(slot, kOffsetDeviceProjection + matrixOffset, image.deviceProjection[e]);
        break;
    case kStereoMatrixView:
        // The view has to be stored before UpdateMatrices, which reads it back from the image for
        // the product. The inverse is derived here so that the pair cannot drift apart.
        image.view[e] = matrix;
        matrix.InvertAffine(image.inverseView[e]);
        m_Impl->UploadMatrix(slot, kOffsetView + matrixOffset, image.view[e]);
        m_Impl->UploadMatrix(slot, kOffsetInverseView + matrixOffset, image.inverseView[e]);
        UpdateMatrices(eye, false);
        break;
    case kStereoMatrix16:
        image.matrix16[e] = matrix;
        m_Impl->UploadMatrix(slot, kOffsetMatrix16 + matrixOffset, matrix);
        break;
    case kStereoMatrix17:
        image.matrix17[e] = matrix;
        m_Impl->UploadMatrix(slot, kOffsetMatrix17 + matrixOffset, matrix);
        break;
    case kStereoMatrix4:
        image.matrix4[e] = matrix;
        m_Impl->UploadMatrix(slot, kOffsetMatrix4 + matrixOffset, matrix);
        break;
    case kStereoMatrixCameraToWorld:
    {
        image.matrix5[e] = matrix;
        float* position = image.cameraPosition[e];
        // The position is the translation column of the matrix with w = 1: a translation of (2, 5,
        // -1) gives 2, 5, -1, 1.
        position[0] = matrix.Get(0, 3);
        position[1] = matrix.Get(1, 3);
        position[2] = matrix.Get(2, 3);
        position[3] = 1.0f;
        m_Impl->UploadMatrix(slot, kOffsetMatrix5 + matrixOffset, matrix);
        m_Impl->UploadVector(slot, kOffsetCameraPosition + e * kVectorSize, position);
        break;
    }
    default:
        ErrorString("Invalid param to SetStereoMatrix()");
        break;
    }
}

// Reads the local set, not the images. The projection comes back as it was passed in, while the
// view-projection was built from the converted one, so multiplying projection and view need not
// reproduce it. An unsupported kind leaves out untouched.
void StereoSupport::GetMatrix(int eye, int kind, Matrix4x4f& out) const
{
    const int e = Entry(eye);
    switch (kind)
    {
    case kStereoMatrixProjection:
        out = m_Projection[e];
        break;
    case kStereoMatrixView:
        out = m_View[e];
        break;
    case kStereoMatrixViewProjection:
        out = m_ViewProjection[e];
        break;
    case kStereoMatrix4:
        out = m_Matrix4[e];
        break;
    case kStereoMatrixCameraToWorld:
        out = m_Matrix5[e];
        break;
    case kStereoMatrix16:
        out = m_Matrix16[e];
        break;
    case kStereoMatrix17:
        out = m_Matrix17[e];
        break;
    default:
        ErrorString("Trying to get an unsupported stereo matrix.");
        break;
    }
}

void StereoSupport::SetEyeViewport(int eye, const RectInt& rect, bool deferred)
{
    if (!IsEye(eye))
    {
        ErrorStringMsg("SetStereoViewport: Invalid eye %d", eye);
        return;
    }
    // Stored in every mode, but applied at once only if side-by-side rendering is on this very
    // eye. Otherwise SetMode, NextEye or the draw hooks take it from the array later.
    m_ViewportRects[eye] = rect;
    if (!deferred && m_Device->GetSinglePassStereo() == kSinglePassStereoSideBySide && eye == m_CurrentEye)
        m_Impl->SetViewport(rect);
}

RectInt StereoSupport::GetEyeViewport(int eye) const
{
    if (!IsEye(eye))
    {
        ErrorStringMsg("GetStereoViewport: Invalid eye %d", eye);
        return RectInt(0, 0, 0, 0);
    }
    return m_ViewportRects[eye];
}

void StereoSupport::SetScissorRects(const RectInt& left, const RectInt& right)
{
    m_Impl->EnableScissor();
    m_ScissorRects[0] = left;
    m_ScissorRects[1] = right;
    // In mono neither rectangle is applied yet; both wait in the array for an eye to become
    // current.
    if (IsEye(m_CurrentEye))
        m_Impl->SetScissorRect(m_ScissorRects[m_CurrentEye]);
}

void StereoSupport::SetMode(int mode)
{
    // Read before the new mode is stored below. Leaving side-by-side has to replace the eye's
    // viewport with the device's own.
    const int previous = m_Device->GetSinglePassStereo();
    switch (mode)
    {
    case kSinglePassStereoNone:
        if (previous == kSinglePassStereoSideBySide)
            m_Impl->SetViewport(m_Device->GetActiveViewport());
        m_CurrentEye = kMonoOrStereoscopicEyeMono;
        break;
    case kSinglePassStereoSideBySide:
        m_Impl->SetViewport(m_ViewportRects[0]);
        m_CurrentEye = kStereoscopicEyeLeft;
        break;
    default:
        m_CurrentEye = kStereoscopicEyeLeft;
        break;
    }
    BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    values.singlePassStereo = mode;
    values.stateDirty = true;
}

void StereoSupport::Push()
{
    // Only the left/right image is saved. The mono image, the local arrays and the current eye
    // keep their later changes through a Pop.
    m_SavedStates.push_back(m_Globals[1]);
}

void StereoSupport::Pop()
{
    if (m_SavedStates.empty())
    {
        ErrorString("PopStereoMatrices: No saved stereo matrices to restore");
        return;
    }
    m_Globals[1] = m_SavedStates.back();
    m_SavedStates.pop_back();
    m_Impl->UploadBuffer(1, &m_Globals[1]);
}

void StereoSupport::OnViewMatrixSet()
{
    // These hooks send the device's built-in matrices straight to slot 0 and do not touch
    // m_Globals[0], so GetGlobals(0) does not show them.
    m_Impl->UploadMatrix(0, kOffsetView, DeviceMatrix(kBuiltinMatrixView));
    m_Impl->UploadMatrix(0, kOffsetInverseView, DeviceMatrix(kBuiltinMatrixInverseView));
    m_Impl->UploadMatrix(0, kOffsetViewProjection, DeviceMatrix(kBuiltinMatrixViewProjection));
}

void StereoSupport::OnProjectionMatrixSet()
{
    // The view-projection is not sent here; OnViewProjectionUpdated does that once the device has
    // the new product.
    m_Impl->UploadMatrix(0, kOffsetDeviceProjection, DeviceMatrix(kBuiltinMatrixProjection));
}

void StereoSupport::OnViewProjectionUpdated()
{
    m_Impl->UploadMatrix(0, kOffsetViewProjection, DeviceMatrix(kBuiltinMatrixViewProjection));
}

void StereoSupport::OnProjectionInverted()
{
    m_Impl->UploadMatrix(0, kOffsetDeviceProjection, DeviceMatrix(kBuiltinMatrixProjection));
    m_Impl->UploadMatrix(0, kOffsetViewProjection, DeviceMatrix(kBuiltinMatrixViewProjection));
    if (m_Device->GetSinglePassStereo() == kSinglePassStereoNone)
        return;
    StereoGlobals& image = m_Globals[1];
    for (int e = 0; e < 2; ++e)
    {
        Matrix4x4f& projection = image.deviceProjection[e];
        // In column-major order these are row 1, columns 1 to 3, so their share of the projected y
        // changes sign: 1.5 becomes -1.5. A second call undoes the first, so it must run exactly
        // once per flip.
        for (int element : {5, 9, 13})
            projection[element] = -projection[element];
        image.viewProjection[e] = Product(projection, image.view[e]);
        // The local projection is replaced by the image's flipped one, but its product still uses
        // the local view.
        m_DeviceProjection[e] = projection;
        m_ViewProjection[e] = Product(m_DeviceProjection[e], m_View[e]);
        m_Impl->UploadMatrix(1, kOffsetDeviceProjection + e * kMatrixSize, projection);
        m_Impl->UploadMatrix(1, kOffsetViewProjection + e * kMatrixSize, image.viewProjection[e]);
    }
}

void StereoSupport::BeforeDraw()
{
    const int mode = m_Device->GetSinglePassStereo();
    // Outside single-pass stereo only the eye's constant buffers go in: nothing else here applies.
    if (mode == kSinglePassStereoNone)
    {
        m_Impl->SetStereoEye(m_CurrentEye, false);
        return;
    }
    const int mask = m_Device->GetStereoActiveEye();
    // Instancing and multiview reach both eyes with one draw, so leaving an eye out takes the
    // steps below. Side-by-side handles the mask in Draw.
    if (mask != 3 && (mode == kSinglePassStereoInstancing || mode == kSinglePassStereoMultiview))
    {
        // Mask 1 draws the left eye alone, so doubling goes off and entry 1 is hidden. Mask 2
        // keeps doubling on and hides entry 0.
        m_DoubleInstances = mask != 1;
        const int hidden = mask == 1 ? 1 : 0;
        // A zero matrix sends each vertex to (0, 0, 0, 0), so the hidden eye's triangles collapse.
        // Only the constant buffer is zeroed; m_Globals[1] keeps the real matrices for AfterDraw.
        const Matrix4x4f zero = ZeroMatrix();
        m_Impl->UploadMatrix(1, kOffsetDeviceProjection + hidden * kMatrixSize, zero);
        m_Impl->UploadMatrix(1, kOffsetViewProjection + hidden * kMatrixSize, zero);
        if (mask == 2)
        {
            m_Impl->SetViewport(m_ViewportRects[1]);
            if (m_Device->IsScissorEnabled())
                m_Impl->SetScissorRect(m_ScissorRects[1]);
        }
    }
    const int renderer = int(m_Device->GetRenderer());
    if (mode == kSinglePassStereoSideBySide && (renderer == 16 || renderer == 21) && IsEye(m_CurrentEye))
        m_Impl->SetViewport(m_ViewportRects[m_CurrentEye]);
    m_Impl->SetStereoEye(m_CurrentEye, false);
}

void StereoSupport::AfterDraw()
{
    const int mask = m_Device->GetStereoActiveEye();
    const int mode = m_Device->GetSinglePassStereo();
    // Mirrors the test in BeforeDraw, so mask and mode must not change between the two calls, or
    // the zeroed matrices would stay in the buffer.
    if (mask == 3 || (mode != kSinglePassStereoInstancing && mode != kSinglePassStereoMultiview))
        return;
    m_DoubleInstances = true;
    const int hidden = mask == 1 ? 1 : 0;
    m_Impl->UploadMatrix(1, kOffsetDeviceProjection + hidden * kMatrixSize, m_Globals[1].deviceProjection[hidden]);
    m_Impl->UploadMatrix(1, kOffsetViewProjection + hidden * kMatrixSize, m_Globals[1].viewProjection[hidden]);
    if (mask == 2)
    {
        m_Impl->SetViewport(m_ViewportRects[0]);
        if (m_Device->IsScissorEnabled())
            m_Impl->SetScissorRect(m_ScissorRects[0]);
    }
}

void StereoSupport::NextEye()
{
    // Mono, like right, leads to the left eye.
    m_CurrentEye = m_CurrentEye == kStereoscopicEyeLeft ? kStereoscopicEyeRight : kStereoscopicEyeLeft;
    m_Impl->SetViewport(m_ViewportRects[m_CurrentEye]);
    if (m_Device->IsScissorEnabled())
        m_Impl->SetScissorRect(m_ScissorRects[m_CurrentEye]);
    m_Impl->SetStereoEye(m_CurrentEye, true);
}

void StereoSupport::Draw(const StereoDrawArguments& arguments)
{
    switch (m_Device->GetSinglePassStereo())
    {
    case kSinglePassStereoNone:
    case kSinglePassStereoMultiview:
        m_Impl->DrawStereo(arguments, false);
        break;
    case kSinglePassStereoInstancing:
        m_Impl->DrawStereo(arguments, m_DoubleInstances);
        break;
    case kSinglePassStereoSideBySide:
    {
        const int mask = m_Device->GetStereoActiveEye();
        // If a plugin accepts the event, one draw stands for both eyes and the current eye does
        // not change.
        if (mask == 3 && QueryPluginDeviceEvent(kPluginDeviceEventStereoDrawOnce, 1))
        {
            m_Impl->DrawStereo(arguments, false);
            break;
        }
        // The current eye is drawn first, which saves a switch. On the right eye with mask 3,
        // first is 2: the right is drawn, 2 ^ 3 = 1 selects the left, and NextEye moves there. The
        // eye is not switched back, so the next draw starts on the left. With mask 1 on the right
        // eye, only the second branch draws.
        const int first = m_CurrentEye == kStereoscopicEyeLeft ? 1 : 2;
        if (mask & first)
            m_Impl->DrawStereo(arguments, false);
        if (mask & (first ^ 3))
        {
            NextEye();
            m_Impl->DrawStereo(arguments, false);
        }
        break;
    }
    default:
        break;
    }
}
