/*
 * Supplies the behaviour that devices share: built-in shader values, callback and object lists,
 * lazily made helpers, and defaults for operations a back end may override. Setters write into
 * m_BuiltinParamValues and mark what changed; derived matrices are refreshed either at once, as
 * the view-projection product is in SetViewMatrix, or on the next read, as the world-view product
 * is. Many defaults do nothing or give a neutral answer, such as a fence that has already passed.
 * The default vertex and quad index buffers are given back in ReleaseBaseResources, not in the
 * destructor.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceResourceCallbacks.h"

#include "Runtime/Graphics/AsyncUploadManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeviceProjection.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GfxSharedObjects.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
// Guards the lazy creation of every device's dynamic vertex buffer.
Mutex s_DynamicVBOMutex;
// One counter for all devices, so numbers from the default CreateAsyncFence do not repeat between
// devices until the count wraps.
std::atomic<uint32_t> s_AsyncFenceCounter{0};

// Indexed by operation number. The names come from the operation macro lists, so an operation
// added there gets its name here too, and the two leading destructor entries put the first listed
// operation at number 2. The assertion below catches a table whose length no longer matches the
// operation count.
const char* const kOperationNames[] = {"~GfxDevice", "~GfxDevice",
#define ZORVA_GFX_OPERATION_NAME(kind, ret, name, params, args) #name,
                                       ZORVA_GFX_DEVICE_OPERATIONS(ZORVA_GFX_OPERATION_NAME)
                                           ZORVA_GFX_THREADABLE_DEVICE_OPERATIONS(ZORVA_GFX_OPERATION_NAME)
#undef ZORVA_GFX_OPERATION_NAME
};
static_assert(sizeof(kOperationNames) / sizeof(kOperationNames[0]) == kGfxThreadableDeviceOperationCount);
} // namespace

const char* GetGfxDeviceOperationName(int32_t operation)
{
    return operation >= 0 && operation < kGfxThreadableDeviceOperationCount ? kOperationNames[operation] : nullptr;
}

void BuiltinShaderParamValues::Initialize()
{
    // The bytewise clear covers each field not named below, so it has to come first. It also means
    // that the type must stay free of virtual functions and of members that own memory.
    memset(this, 0, sizeof(*this));
    for (int32_t i = 0; i < 8; ++i)
        vectors[kBuiltinVectorLightPosition0 + i][0] = 1.0f;
    for (BuiltinTexEnvRecord& record : texEnvs)
    {
        record.words[0] = 0;
        record.words[1] = 1;
        record.words[2] = 0xFFFFFFFF00000000ull;
    }
    renderTargetWords[0] = -1;
    singlePassStereo = 0;
    stereoEyeMask = 3;
    forceCullMode = -1;
    stateDirty = true;
}

void BuiltinShaderParamValues::WriteSpans(int32_t firstVector, int32_t vectorCount, const float* vectorValues,
                                          int32_t firstMatrix, int32_t matrixCount, const Matrix4x4f* matrixValues)
{
    // Comparing with the total minus the count avoids forming first + count, which could overflow.
    // If the total were 10, first 8 with count 3 would fail because 8 is above 7. A span that does
    // not fit is dropped whole, and the other one is still written.
    if (firstVector >= 0 && vectorCount > 0 && firstVector <= kBuiltinVectorParamCount - vectorCount)
        memcpy(vectors[firstVector], vectorValues, sizeof(vectors[0]) * size_t(vectorCount));
    if (firstMatrix >= 0 && matrixCount > 0 && firstMatrix <= kBuiltinMatrixParamCount - matrixCount)
        for (int32_t i = 0; i < matrixCount; ++i)
            matrices[firstMatrix + i] = matrixValues[i];
    dirty = 1;
}

GfxDevice::GfxDevice(MemLabelId label)
    : m_MemLabel(label), m_PendingJobFences(label), m_DeviceCallbacks(label), m_DeviceTextureIDs(kMemDynamicArray)
{
    m_BuiltinParamValues.Initialize();
    char name[] = "_ZorvaFBInput0";
    for (int32_t i = 0; i < kGfxFrameBufferInputCount; ++i)
    {
        // sizeof counts the terminating zero, so sizeof(name) - 2 is the index of the last visible
        // character. A single digit is replaced, which works for at most ten inputs.
        name[sizeof(name) - 2] = (char)('0' + i);
        m_FrameBufferInputIDs[i] = GetPropertyID(name);
    }
    m_Stats.ResetFrameStats();
    // An empty list is a head that points to itself, so linking and unlinking never meet a null
    // neighbour.
    m_DeviceObjects.prev = m_DeviceObjects.next = &m_DeviceObjects;
    // The default stereo implementation until the back end attaches its own.
    m_StereoSupport.Attach(nullptr, this);
    m_StereoSupport.SetStereoActive(false);
    // The back end's constructor has not run yet, so a virtual call on the device made from here
    // would reach only the base versions.
    m_ImmediateMode = ZORVA_NEW(GfxImmediateMode, m_MemLabel)(*this);
}

GfxDevice::~GfxDevice()
{
    // ReleaseBaseResources may already have deleted the record and left null here.
    if (m_ImmediateMode != nullptr)
        ZORVA_DELETE(m_ImmediateMode, m_MemLabel);
    m_ImmediateMode = nullptr;
    ForgetMeshVertexFormatDeclarations(*this);
    // The exchange takes the pointer out before the object is deleted. Calling GetDynamicVBO here
    // instead would create a buffer just to destroy it.
    if (DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr))
        ZORVA_DELETE(vbo, m_MemLabel);
    // These IDs come from the global allocator and would stay taken after the device is gone. The
    // leading :: picks the global function that pairs with the one in CreateDeviceTextureID, not
    // the device operation of the same name.
    for (TextureID id : m_DeviceTextureIDs)
        ::FreeTextureID(id);
    m_DeviceTextureIDs.clear();
    DestroyRenderPassState();
}

// ---- Non-virtual base operations

DynamicVBO* GfxDevice::GetDynamicVBO()
{
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo == nullptr)
    {
        Mutex::AutoLock lock(s_DynamicVBOMutex);
        // Read again under the lock, because another thread may have created the buffer while this
        // one waited. The release store below pairs with the acquire load above, so a thread that
        // takes the fast path sees a fully built object.
        vbo = m_DynamicVBO.load(std::memory_order_acquire);
        if (vbo == nullptr)
        {
            vbo = CreateDynamicVBO(*this, m_MemLabel);
            m_DynamicVBO.store(vbo, std::memory_order_release);
        }
    }
    return vbo;
}

void GfxDevice::SetDynamicVBO(DynamicVBO* vbo)
{
    Mutex::AutoLock lock(s_DynamicVBOMutex);
    // The device takes ownership of vbo and later deletes it with m_MemLabel, so it must have been
    // allocated with that label. Setting the current buffer again deletes nothing, and null leaves
    // creation to the next GetDynamicVBO. Pointers to the replaced buffer that were fetched
    // earlier become invalid.
    DynamicVBO* previous = m_DynamicVBO.exchange(vbo, std::memory_order_acq_rel);
    if (previous != nullptr && previous != vbo)
        ZORVA_DELETE(previous, m_MemLabel);
}

void GfxDevice::DrawBuffersFromIndexBuffer(GfxBuffer* indexBuffer, GfxBuffer* const* vertexBuffers,
                                           const uint32_t* strides, int32_t streamCount, const DrawRange* ranges,
                                           int32_t rangeCount, VertexDeclaration* declaration)
{
    // The index size is taken from the buffer's description, so an index buffer needs its stride
    // set at creation. Without an index buffer, 2 is passed on.
    const uint32_t indexSize = indexBuffer != nullptr ? indexBuffer->GetStride() : 2;
    DrawBuffers(indexBuffer, indexSize, vertexBuffers, strides, streamCount, ranges, rangeCount, declaration);
}

void GfxDevice::AddDeviceCallback(GfxDeviceCallback callback)
{
    // Duplicates are not filtered: a callback added twice is called twice in each pass.
    m_DeviceCallbacks.push_back(callback);
}

void GfxDevice::RemoveDeviceCallback(GfxDeviceCallback callback)
{
    // Compacts in place: entries that stay move down in their old order, and the tail is cut off.
    // All copies of the callback go, so with A, B, A in the list, removing A ends with kept at 1
    // and only B left.
    size_t kept = 0;
    for (size_t i = 0; i < m_DeviceCallbacks.size(); ++i)
        if (m_DeviceCallbacks[i] != callback)
            m_DeviceCallbacks[kept++] = m_DeviceCallbacks[i];
    m_DeviceCallbacks.resize_uninitialized(kept);
}

// Puts the node at the front, also when it is already linked further back, so the list runs from
// the most recently linked object to the oldest.
void GfxDevice::LinkDeviceObject(GfxDeviceListNode& node)
{
    if (m_DeviceObjects.next == &node)
        return;
    // The old neighbours are joined first, or they would go on pointing at a node that has moved.
    if (node.IsInList())
    {
        node.prev->next = node.next;
        node.next->prev = node.prev;
    }
    node.prev = &m_DeviceObjects;
    node.next = m_DeviceObjects.next;
    // The old first node has to be updated while m_DeviceObjects.next still names it. With these
    // two lines swapped, the new node would become its own predecessor.
    m_DeviceObjects.next->prev = &node;
    m_DeviceObjects.next = &node;
}

void GfxDevice::UnlinkDeviceObject(GfxDeviceListNode& node)
{
    if (node.IsInList())
    {
        node.prev->next = node.next;
        node.next->prev = node.prev;
    }
    node.prev = node.next = nullptr;
}

TextureID GfxDevice::CreateDeviceTextureID()
{
    const TextureID id = ::CreateTextureID();
    // The device keeps the ID and frees it in its destructor, so the caller must not free it as
    // well.
    m_DeviceTextureIDs.push_back(id);
    return id;
}

bool GfxDevice::ShouldDrawStereoPass(int32_t currentEye, uint32_t eyeMask, int32_t pass) const
{
    if (m_BuiltinParamValues.singlePassStereo != 1)
        return true;
    // Bit 1 stands for the pass of the current eye and bit 2 for the other pass, whatever the
    // eye's number. With currentEye 1 and eyeMask 1, pass 1 is drawn and pass 0 is not. The mask
    // counts only while singlePassStereo is 1.
    const uint32_t bit = pass == currentEye ? 1u : 2u;
    return (eyeMask & bit) != 0;
}

void GfxDevice::SetStereoEyeFlag(bool secondEye)
{
    m_BuiltinParamValues.vectors[kBuiltinVectorStereoEyeIndex][0] = secondEye ? 1.0f : 0.0f;
    m_BuiltinParamValues.dirty = 1;
    m_BuiltinParamValues.stateDirty = true;
}

void GfxDevice::ReloadResources(uint32_t flags)
{
    // Textures reload through the texture lookup once textures exist.
    if (flags & kGfxReloadShaders)
        ErrorString("Cannot reload shaders on this platform");
    if (flags & kGfxReloadRenderTextures)
    {
        // Their surfaces come back on each texture's next use.
        RenderTexture::ReleaseAllRenderTextures();
        // The active target could otherwise still refer to surfaces that were just released. The
        // callbacks come last, so listeners run after both steps.
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        GetGfxDeviceReloadResourcesCallbacks().Invoke();
    }
}

CallbackArray<>& GetGfxDeviceReloadResourcesCallbacks()
{
    // A function-local static is built on the first call, so code that registers during static
    // initialisation in another source file still finds a constructed array.
    static CallbackArray<> callbacks;
    return callbacks;
}

void GfxDevice::ReleaseBaseResources()
{
    if (m_ImmediateMode != nullptr)
        ZORVA_DELETE(m_ImmediateMode, m_MemLabel);
    m_ImmediateMode = nullptr;
    // Taken first: a callback may not outlive the device it was registered with.
    dynamic_array<GfxDeviceCallback> callbacks(kMemTempAlloc);
    // The loop walks the local list, so a callback that adds or removes device callbacks does not
    // disturb it.
    callbacks.swap(m_DeviceCallbacks);
    for (GfxDeviceCallback callback : callbacks)
        callback(this, kGfxDeviceGoing);
    // The thread and standalone dynamic buffers are this device's buffers.
    ReleaseStandaloneDynamicBuffers(*this);
    // Each pointer is taken by reference and cleared after the delete, so a repeated release does
    // not delete the same buffer twice.
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
    for (GfxBuffer** buffer : {&m_QuadIndexBuffer, &m_LargeQuadIndexBuffer})
    {
        if (*buffer != nullptr)
            DeleteBuffer(*buffer);
        *buffer = nullptr;
    }
    m_LargeQuadCapacity = 0;
    ForgetMeshVertexFormatDeclarations(*this);
}

// ---- Lifetime and device queries

void GfxDevice::InvalidateState()
{
    // Runs on both sides of plug-in code, which may change native state unseen by the device.
    // Cached knowledge is marked stale, while the stored matrices and vectors are kept.
    m_BuiltinParamValues.projectionInvertedCached = false;
    m_BuiltinParamValues.forceCullMode = -1;
    m_BuiltinParamValues.stateDirty = true;
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->ResetCurrentVertex();
}

void GfxDevice::BeforePluginRender()
{
    InvalidateState();
}

void GfxDevice::AfterPluginRender()
{
    InvalidateState();
}

int32_t GfxDevice::GetApiLevel()
{
    return 0;
}

void GfxDevice::SetShaderPlatform(int32_t platform)
{
    // Written to the global capabilities rather than to this device, so the change is visible to
    // every reader of them.
    GetGraphicsCaps().activeShaderPlatform = platform;
}

void GfxDevice::SetDeviceOption(int32_t option)
{
    m_DeviceOption = option;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // This return is needed for correctness, not only for speed: the loop below negates in place,
    // so a second run for the same setting would undo the flip.
    if (values.projectionInverted == enable)
        return;
    values.projectionInverted = enable;
    values.vectors[kBuiltinVectorProjectionParams][0] = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = values.matrices[kBuiltinMatrixProjection];
    // Flips clip-space y by negating row 1, columns 1 to 3, of the device matrix. userProjection
    // is left alone, so GetProjectionMatrix answers the same before and after.
    for (int column = 1; column < 4; ++column)
        projection.Get(1, column) = -projection.Get(1, column);
    m_MatrixChangeBits |= kGfxProjectionMatrixChanged;
    values.dirty = 1;
    values.stateDirty = true;
    // The view-projection product still contains the old projection until it is rebuilt here.
    UpdateViewProjectionMatrix();
}

void GfxDevice::SyncDriverState() {}

int32_t GfxDevice::GetRenderJobCount(int32_t)
{
    return 1;
}

int32_t GfxDevice::GetRenderJobBatchSize()
{
    return 128;
}

void GfxDevice::SetStencilRefMask(uint32_t bits)
{
    m_StencilRefMask = bits;
}

// ---- Matrices and stereo

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    // An odd number of negative scale axes mirrors the geometry and reverses its winding, so the
    // back-face mode has to change together with the matrix.
    SetBackfaceMode((transformType & kOddNegativeScaleTransform) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.world = matrix;
    // Only marks the product as stale. GetWorldViewMatrix multiplies on demand, so a run of world
    // changes without a read costs no multiplication.
    m_BuiltinParamValues.worldViewDirty = true;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    values.worldViewDirty = true;
    values.dirty = 1;
    values.matrices[kBuiltinMatrixView] = matrix;
    // The affine inverse holds only for a matrix without a projective part, so a projection must
    // not be folded into the view.
    matrix.InvertAffine(values.matrices[kBuiltinMatrixInverseView]);
    // A new view resets the world matrix to identity, so callers have to set the view first and
    // the world matrix after it.
    values.world.SetIdentity();
    UpdateViewProjectionMatrix();
    m_MatrixChangeBits |= kGfxViewMatrixChanged;
    // While stereo is active, this one matrix overwrites the view of both eyes. Views that differ
    // per eye must therefore be set through SetStereoMatrix after this call.
    if (IsStereoActive())
    {
        SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixView, matrix);
        SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixView, matrix);
    }
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    values.dirty = 1;
    Matrix4x4f& device = values.matrices[kBuiltinMatrixProjection];
    // Two versions are kept: this copy is converted in place to the device's depth range and y
    // direction, and userProjection holds the caller's values. The view-projection product is not
    // rebuilt here; the new projection enters it with the next UpdateViewProjectionMatrix, which
    // SetViewMatrix calls.
    device = matrix;
    // Always the back end's convention, also when this is the recording client.
    GfxDevice* real = GetUncheckedRealGfxDevice();
    (real != nullptr ? real : this)
        ->CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesMinusOneToOneClipDepth,
                                          values.projectionInverted);
    values.userProjection = matrix;
    m_MatrixChangeBits |= kGfxProjectionMatrixChanged;
    if (IsStereoActive())
    {
        SetStereoMatrix(kStereoscopicEyeLeft, kStereoMatrixProjection, matrix);
        SetStereoMatrix(kStereoscopicEyeRight, kStereoMatrixProjection, matrix);
    }
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    // The order of the factors matters: the projection stands on the left and the view on the
    // right, so the view is applied to a column vector first.
    matrices[kBuiltinMatrixViewProjection] = matrices[kBuiltinMatrixProjection];
    matrices[kBuiltinMatrixViewProjection] *= matrices[kBuiltinMatrixView];
}

// The other stereo operations forward to the stereo block (GfxDeviceStereo.cpp).
void GfxDevice::SetStereoConstantBuffers(const char*, const char*, const char*, uint32_t) {}

void GfxDevice::SetStereoActiveEye(uint32_t eyeMask)
{
    m_BuiltinParamValues.stereoEyeMask = eyeMask;
    m_BuiltinParamValues.stateDirty = true;
}

Matrix4x4f GfxDevice::GetWorldViewMatrix()
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // Computed on the first read after the world or view matrix changed. This getter therefore
    // writes to the device and is not meant for several threads reading at once.
    if (values.worldViewDirty)
    {
        values.worldView = values.matrices[kBuiltinMatrixView];
        values.worldView *= values.world;
        values.worldViewDirty = false;
    }
    return values.worldView;
}

Matrix4x4f GfxDevice::GetWorldMatrix()
{
    return m_BuiltinParamValues.world;
}

Matrix4x4f GfxDevice::GetViewMatrix()
{
    return m_BuiltinParamValues.matrices[kBuiltinMatrixView];
}

Matrix4x4f GfxDevice::GetProjectionMatrix()
{
    return m_BuiltinParamValues.userProjection;
}

Matrix4x4f GfxDevice::GetDeviceProjectionMatrix()
{
    return m_BuiltinParamValues.matrices[kBuiltinMatrixProjection];
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool minusOneToOneDepth, bool invertY)
{
    ::CalculateDeviceProjectionMatrix(matrix, minusOneToOneDepth, invertY);
}

RectInt GfxDevice::GetActiveViewport()
{
    return GetViewport();
}

// ---- Textures, shader properties, programs and constant buffers

void GfxDevice::SetSamplers(int32_t, int32_t, const GfxSamplerBinding*) {}

void GfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet* properties)
{
    // The base makes no copy: the caller's own sheet is passed on, and it must stay valid for as
    // long as SetShaderPropertiesShared uses it.
    SetShaderPropertiesShared(properties);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const uint8_t* source, size_t sourceSize,
                                        GpuProgramCreationParameters& parameters)
{
    return ::CreateGpuProgram(programType, source, sourceSize, parameters);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::UpdateConstantBuffer(int32_t, const void*, uint32_t) {}
void GfxDevice::RemapConstantBuffers(const int32_t*, const int32_t*, int32_t, uint32_t) {}

void GfxDevice::AllocateConstantBufferUpdates(void** blocks, const uint32_t* sizes, int32_t count)
{
    // The blocks are filled after this returns and belong to the matching
    // ApplyConstantBufferUpdates call, which frees them under the same label. An allocation
    // without that call is never returned.
    for (int32_t i = 0; i < count; ++i)
        blocks[i] = ZORVA_MALLOC_ALIGNED(kMemTempAlloc, sizes[i], 16);
}

void GfxDevice::ApplyConstantBufferUpdates(JobFence& fence, void** blocks, const int32_t* bufferIDs,
                                           const uint32_t* sizes, int32_t count)
{
    // Jobs behind the fence may still be writing into the blocks, so they have to finish before
    // the first block is read.
    if (!fence.IsEmpty())
        CompleteFence(fence);
    for (int32_t i = 0; i < count; ++i)
    {
        UpdateConstantBuffer(bufferIDs[i], blocks[i], sizes[i]);
        // Freed straight after the update, so an override of UpdateConstantBuffer must have
        // consumed or copied the data by the time it returns.
        ZORVA_FREE(kMemTempAlloc, blocks[i]);
        blocks[i] = nullptr;
    }
}

// ---- Buffers and draws

void GfxDevice::CreateDynamicGeometryBuffer(GfxBuffer*& outBuffer, uint32_t size, int32_t kind)
{
    outBuffer = nullptr;
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kind == int32_t(kDynamicBufferIndex) ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    // Dynamic index buffers hold 2-byte indices, and DrawBuffersFromIndexBuffer reads the size
    // from here. Vertex buffers get 0, since draws pass their vertex strides separately.
    desc.stride = kind == int32_t(kDynamicBufferIndex) ? 2 : 0;
    outBuffer = CreateBuffer(desc);
}

GfxBuffer* GfxDevice::CreateDynamicBuffer(DynamicVBOScratchMemory*& outMemory, uint32_t size, int32_t kind)
{
    // The base provides no scratch memory beside the buffer, so callers have to cope with null
    // here.
    outMemory = nullptr;
    GfxBuffer* buffer = nullptr;
    CreateDynamicGeometryBuffer(buffer, size, kind);
    return buffer;
}

// Dynamic geometry gives its buffers their own update.
void GfxDevice::UpdateDynamicGeometryBuffer(GfxBuffer*, GfxBuffer*, uint32_t) {}

void* GfxDevice::MapDynamicGeometryBuffer(GfxBuffer* buffer)
{
    return BeginBufferWrite(buffer, 0, 0);
}

void GfxDevice::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int32_t count, uint32_t firstByte,
                                   uint32_t endByte)
{
    // Tested before the subtraction, because the unsigned difference would wrap round to a huge
    // span.
    if (endByte < firstByte)
    {
        ErrorString("UpdateBufferRanges: the end lies before the first byte");
        return;
    }
    // Range offsets count from firstByte, not from the start of the buffer, and endByte is
    // exclusive. With firstByte 100 and endByte 160 the span is 60, and a range at offset 20 with
    // size 40 fills bytes 120 to 159; with size 41 it would be skipped.
    const uint32_t span = endByte - firstByte;
    uint8_t* destination = static_cast<uint8_t*>(BeginBufferWrite(buffer, firstByte, span));
    if (destination == nullptr)
        return;
    // The size is compared with what is left after the offset, so offset + size is never formed
    // and cannot overflow. A skipped range does not stop the others from being copied.
    for (int32_t i = 0; i < count; ++i)
    {
        // A range outside the written span would write past the mapping.
        if (ranges[i].offset > span || ranges[i].size > span - ranges[i].offset)
            continue;
        memcpy(destination + ranges[i].offset, ranges[i].source, ranges[i].size);
    }
    // The whole span is reported as written, including gaps between ranges and ranges that were
    // skipped.
    EndBufferWrite(buffer, span);
}

void GfxDevice::DrawBuffersBatch(const GfxDrawBatch&) {}

// Vertex declarations come from the back end's declaration cache.
VertexDeclaration* GfxDevice::CreateVertexDeclaration(const VertexChannelsInfo&)
{
    return nullptr;
}

void GfxDevice::DrawBuffers(GfxBuffer*, uint32_t, GfxBuffer* const*, const uint32_t*, int32_t, const DrawRange*,
                            int32_t, VertexDeclaration*)
{
}

void GfxDevice::DrawBuffersIndirect(GfxBuffer*, GfxBuffer* const*, const uint32_t*, int32_t, const GfxIndirectDrawArgs&,
                                    VertexDeclaration*)
{
}

// Reserving and drawing dynamic geometry: DynamicVBO.cpp and GfxDeviceDynamicBatching.cpp.

// ---- Geometry jobs (GeometryJob.cpp), dynamic batching (GfxDeviceDynamicBatching.cpp) and shared data

void GfxDevice::CompleteAllPendingJobFences()
{
    // The test reads i before the decrement, so the unsigned index stops at 0 and an empty list
    // runs no step. Fences are completed from the last added to the first, and the list is emptied
    // only afterwards.
    for (size_t i = m_PendingJobFences.size(); i-- > 0;)
        CompleteFence(m_PendingJobFences[i]);
    m_PendingJobFences.clear();
    if (GPUFenceList* fences = GetGPUFenceList())
        fences->Poll(*this);
}

void GfxDevice::RecordSetPass()
{
    m_Stats.RecordSetPass();
}

void GfxDevice::ReleaseSharedMeshData(GfxSharedObject* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseSharedArrayData(GfxSharedObject* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseSharedObject(GfxSharedObject* object)
{
    if (object != nullptr)
        object->Release();
}

// ---- Render surfaces: records, creation and passes in GfxDeviceRenderSurfaces.cpp

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDevice::ResetActiveSurfacesState() {}
void GfxDevice::ResetSurfaceState(RenderSurfaceBase*) {}

int32_t GfxDevice::GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase** depth)
{
    const int32_t count = GetActiveRenderTargetCount();
    // No array size is passed in, so colors must have room for as many entries as
    // GetActiveRenderTargetCount reports.
    for (int32_t i = 0; i < count; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    *depth = GetActiveRenderDepthSurface();
    return count;
}

int32_t GfxDevice::GetActiveRenderSurfaceWidth()
{
    return 0;
}

int32_t GfxDevice::GetActiveRenderSurfaceHeight()
{
    return 0;
}

bool GfxDevice::IsActiveRenderSurfaceBackBuffer()
{
    return false;
}

RenderSurfaceBase* GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceBase* GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDevice::UpdateFrameTimingSettings(const FrameTimingSettings&) {}

void GfxDevice::NotifyColorSurfaceReleased(RenderSurfaceBase*, bool) {}
void GfxDevice::NotifyDepthSurfaceReleased(RenderSurfaceBase*, bool) {}
void GfxDevice::NotifyColorSurfaceAcquired(RenderSurfaceBase*, uint32_t, uint32_t, bool, float) {}
void GfxDevice::NotifyDepthSurfaceAcquired(RenderSurfaceBase*, bool, uint32_t, uint32_t, bool, float) {}
void GfxDevice::SetRenderSurfaceScale(RenderSurfaceBase*, float, float) {}

bool GfxDevice::CanCreateTextureAsync(TextureID, int32_t, int32_t, int32_t, uint32_t, uint8_t*)
{
    // The base has no asynchronous texture creation. This answer agrees with the null request and
    // the false result of the next two operations, so a back end that supports the path has to
    // override them together.
    return false;
}
void* GfxDevice::CreateTextureRequest(TextureID, int32_t, const void*, int32_t, int32_t, uint32_t, int32_t, uint32_t)
{
    return nullptr;
}
bool GfxDevice::CreateTextureAsync(void*, void**)
{
    return false;
}
void GfxDevice::UploadTextureAsync(void*) {}
void GfxDevice::ReleaseTextureAsyncHandle(void**) {}
void GfxDevice::FinishTextureAsync(void*) {}
void GfxDevice::RebindRenderSurfaceId(RenderSurfaceBase*, TextureID) {}
void GfxDevice::SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t) {}

// ---- Texture IDs, texture data and uploads

TextureID GfxDevice::CreateTextureID()
{
    return ::CreateTextureID();
}

void GfxDevice::EnsureSurfaceTextureID(RenderSurfaceBase*) {}

void GfxDevice::FreeTextureID(TextureID texture)
{
    ::FreeTextureID(texture);
}

void GfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    GetTextureIDMap().SetResource(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    // Only the resource behind the ID becomes null. The ID itself stays allocated until
    // FreeTextureID.
    GetTextureIDMap().SetResource(texture, nullptr);
}

uint32_t GfxDevice::GetTextureUploadInfo(TextureID, int32_t, int32_t, int32_t, TextureUploadInfo*)
{
    return 0;
}

void* GfxDevice::CreateTextureUploadTarget(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                           uint32_t)
{
    return nullptr;
}

uint32_t GfxDevice::BeginTextureUpload(void*, void** outStaging)
{
    // Cleared in addition to returning 0, so a caller that looks only at the pointer does not read
    // an uninitialised one.
    if (outStaging != nullptr)
        *outStaging = nullptr;
    return 0;
}

void GfxDevice::EndTextureUpload(void*, void*) {}
void GfxDevice::ReleaseTextureUploadBuffer(void*) {}
void GfxDevice::ReleaseTextureUploadData(void*) {}
void GfxDevice::UploadTexture2DArray(TextureID, const TextureUploadDesc&) {}
void GfxDevice::UploadTextureCubeArray(TextureID, const TextureUploadDesc&) {}
void GfxDevice::GenerateMips(RenderSurfaceBase*) {}
void GfxDevice::CopyTexture(TextureID, TextureID) {}
void GfxDevice::CopyTextureElement(TextureID, int32_t, int32_t, TextureID, int32_t, int32_t) {}
void GfxDevice::CopyTextureRegion(TextureID, int32_t, int32_t, const RectInt&, TextureID, int32_t, int32_t, int32_t,
                                  int32_t)
{
}

NativeTextureInfo GfxDevice::QueryNativeTextureInfo(TextureID, int32_t, int32_t, int32_t, int32_t)
{
    return NativeTextureInfo{1, 1};
}

void GfxDevice::UpdateNativeTexture(TextureID, int32_t, int32_t, int32_t, int32_t, const void*) {}

// ---- Frames, fences and thread ownership

void GfxDevice::PrepareFrame() {}

void GfxDevice::InvokeOnRenderThread(GfxDeviceFunction function)
{
    // The base has no render thread to hand over to, so the function runs at once on the calling
    // thread and has finished when this returns.
    if (function != nullptr)
        function(this, 1);
}

void GfxDevice::SubmitPresentFrame(int32_t)
{
    PresentFrame();
}

bool GfxDevice::IsValidState()
{
    return true;
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::FlushCommands() {}

uint32_t GfxDevice::InsertCPUFence()
{
    // GeometryJobTasks::AllocateFence takes 0 as no fence and skips its wait, which fits a device
    // without CPU fences.
    return 0;
}

bool GfxDevice::HasCPUFencePassed(uint32_t)
{
    // Agrees with the 0 from InsertCPUFence: a loop that polls until the fence has passed ends at
    // its first test.
    return true;
}

void GfxDevice::WaitOnCPUFence(uint32_t) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}

// ---- Immediate mode (DrawImmediate.cpp): every device draws through its record

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    // The record is gone after ReleaseBaseResources, and immediate calls then do nothing. The
    // other immediate operations carry the same test for the same reason.
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateBegin(int32_t primitiveType, uint32_t channels)
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->Begin(primitiveType, channels);
}

void GfxDevice::ImmediateEnd()
{
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->End();
}

// ---- Readback, draw-call hooks and statistics

void GfxDevice::AfterDrawCall() {}
void GfxDevice::RestoreDeviceState(void*) {}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrameStats();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameStats();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndFrameStats();
}

void GfxDevice::SaveDrawStats()
{
    m_Stats.SaveDrawStats();
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.RestoreDrawStats();
}

void GfxDevice::FlushFrameStats() {}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_BuiltinParamValues.depthBias = bias;
    m_BuiltinParamValues.slopeDepthBias = slopeBias;
    m_BuiltinParamValues.stateDirty = true;
}

void GfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias)
{
    bias = m_BuiltinParamValues.depthBias;
    slopeBias = m_BuiltinParamValues.slopeDepthBias;
}

void GfxDevice::BeginProfileEvent(const ProfilerMarker*) {}
void GfxDevice::EndProfileEvent(const ProfilerMarker*) {}
void GfxDevice::GpuProfilerHookA() {}
void GfxDevice::GpuProfilerHookB() {}

int32_t GfxDevice::GpuProfilerHookC()
{
    return 0;
}

void GfxDevice::GpuProfilerHookD() {}
void GfxDevice::GpuProfilerHookE() {}
void GfxDevice::GpuProfilerHookF() {}

int32_t GfxDevice::GpuProfilerHookG()
{
    return 0;
}

void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}

void* GfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexturePointer(TextureID)
{
    return nullptr;
}

void* GfxDevice::GetNativeBufferPointer(GfxBuffer*)
{
    return nullptr;
}

// ---- Plug-in events and asynchronous fences

void GfxDevice::InsertPluginEventAndData(GfxPluginEventCallback callback, int32_t first, int32_t second, void*)
{
    // The callback receives the two integers only; the data pointer is not forwarded by the base.
    if (callback != nullptr)
        callback(first, second);
}

void GfxDevice::InsertPluginEvent(GfxPluginEventCallback callback, int32_t eventID)
{
    InsertPluginEventAndData(callback, 6, eventID, nullptr);
}

void GfxDevice::IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateCallback, void*)
{
    ErrorString("IssuePluginCustomTextureUpdate is not supported by this GfxDevice");
}

void GfxDevice::SendPluginDeviceEvent(void*)
{
    // Each native plug-in with a device-event callback hears the record between BeforePluginRender and
    // AfterPluginRender on the real device; no plug-in record carries such a callback yet (GetPluginCount).
}

void GfxDevice::InvokePluginCallbackWithState(GfxPluginStateCallback callback, void* userData)
{
    // Invalidated before and after the callback, because it may change native state that the
    // cached values describe. Both steps run even when there is no callback.
    BeforePluginRender();
    if (callback != nullptr)
        callback(userData);
    AfterPluginRender();
}

uint32_t GfxDevice::CreateAsyncFence()
{
    // Adding 1 to the old value makes the first fence 1, so 0 is not handed out until the counter
    // wraps. Relaxed order is enough, since the atomic step alone keeps the numbers distinct and
    // no other data is published with them.
    return s_AsyncFenceCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::ReleaseAsyncFence(uint32_t) {}

// ---- Compute, readback and procedural draws

void GfxDevice::SetComputeBufferData(GfxBuffer*, const void*, size_t, size_t) {}
void GfxDevice::GetComputeBufferData(GfxBuffer*, void*, size_t, size_t) {}
void GfxDevice::SetComputeBufferCounterValue(GfxBuffer*, uint32_t) {}
void GfxDevice::CopyComputeBufferCount(GfxBuffer*, GfxBuffer*, uint32_t) {}

void GfxDevice::CopyBuffer(GfxBuffer*, GfxBuffer*)
{
    ErrorString("CopyBuffer is not supported by this GfxDevice");
}

GfxAsyncReadbackData* GfxDevice::CreateAsyncReadbackData()
{
    // The status starts as kStatusNone, so polling before the first request does not read as done.
    // The object goes back through DeleteAsyncReadbackData, which frees it under the same label.
    return ZORVA_NEW(GfxAsyncReadbackData, m_MemLabel)();
}

void GfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data != nullptr)
        ZORVA_DELETE(data, m_MemLabel);
}

void GfxDevice::RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest&)
{
    if (data == nullptr)
        return;
    ErrorString("This GfxDevice does not support asynchronous readback");
    // Overwrites the status of an earlier request, so a poller cannot take that one's success for
    // the result of this call.
    data->SetStatus(GfxAsyncReadbackData::kStatusNone);
}

void GfxDevice::UpdateAsyncReadbackData(GfxAsyncReadbackData*, bool) {}

bool IsValidReadbackRegion(const AsyncReadbackDescription& d, uint32_t sourceWidth, uint32_t sourceHeight,
                           uint32_t sourceDepth, uint32_t mipCount)
{
    if (d.source == 0 || d.destination == nullptr || (d.format == 0) != (d.dimension == 0))
        return false;
    if (d.format != 0 && IsCompressedFormat(d.format))
        return false;
    // The second test keeps the shifts below defined: shifting a 32-bit value by 32 or more is
    // undefined, whatever mipCount says.
    if (d.mip >= mipCount || d.mip >= 32)
        return false;
    // Each mip halves the size but never goes below 1: a width of 100 is 12 at mip 3, and a width
    // of 5 would be 0 there and is raised to 1.
    const uint64_t width = std::max<uint64_t>(sourceWidth >> d.mip, 1);
    const uint64_t height = std::max<uint64_t>(sourceHeight >> d.mip, 1);
    // With a source depth of 8 at mip 1, dimension 2 leaves 4 slices, while any other dimension
    // keeps 8 layers.
    const uint64_t depth = d.dimension == 2 ? std::max<uint64_t>(sourceDepth >> d.mip, 1) : sourceDepth;
    // Summed in 64 bits, because a 32-bit sum could wrap and pass: 0xFFFFFFFF + 2 would come out
    // as 1. A region may end exactly at the edge, and one of size 0 passes if its corner is not
    // beyond it.
    return width >= uint64_t(d.x) + d.width && height >= uint64_t(d.y) + d.height && depth >= uint64_t(d.z) + d.depth;
}
void GfxDevice::SetRandomWriteTargetTexture(int32_t, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int32_t, GfxBuffer*) {}
void GfxDevice::ClearRandomWriteTargets() {}

bool GfxDevice::HasActiveRandomWriteTargets()
{
    return false;
}

void* GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return nullptr;
}

void GfxDevice::DestroyComputeProgram(void*&) {}
void GfxDevice::ResolveComputeProgramResources(void*, void*, void*, void*, bool) {}
void GfxDevice::CreateComputeConstantBuffers(int32_t, const uint32_t*, void**) {}
void GfxDevice::DestroyComputeConstantBuffers(int32_t, void**) {}
void GfxDevice::SetComputeUniform(void*, const void*, uint32_t, const void*) {}
void GfxDevice::SetComputeResourceBindings(int32_t, const GfxComputeResourceBinding*, int32_t, uint32_t, const void*) {}
void GfxDevice::UpdateComputeResources(const void*) {}
void GfxDevice::SetComputeProgram(void*) {}
void GfxDevice::DispatchComputeProgram(void*, uint32_t, uint32_t, uint32_t) {}
void GfxDevice::DispatchComputeProgramIndirect(void*, GfxBuffer*, uint32_t) {}
void GfxDevice::SetActiveQueueType(int32_t) {}
void GfxDevice::DrawProcedural(int32_t, int32_t, int32_t) {}
void GfxDevice::DrawProceduralIndirect(int32_t, GfxBuffer*, uint32_t) {}
void GfxDevice::DrawProceduralIndexed(GfxBuffer*, int32_t, int32_t, int32_t) {}
void GfxDevice::DrawProceduralIndexedIndirect(GfxBuffer*, int32_t, GfxBuffer*, uint32_t) {}
void GfxDevice::SetDisplayTarget(void*, bool) {}
void GfxDevice::RestoreDisplayTarget(void*) {}

// ---- Stereo, uploads, state transfer, jobs, fences and passes

void GfxDevice::SendVRDeviceEvent(int32_t eventCode, void* data)
{
    // Without a VR device the event is dropped. The pointer travels as an integer wide enough to
    // hold it, so the handler can turn it back.
    if (IVRDevice* vr = GetIVRDevice())
        vr->OnRenderThreadEvent(eventCode, reinterpret_cast<intptr_t>(data));
}

bool GfxDevice::GetStereoSupportFlag()
{
    return true;
}

uint32_t GfxDevice::GetDeviceInstanceKey()
{
    return 0;
}

int32_t GfxDevice::QueryDisplayValue()
{
    return 0;
}

int32_t GfxDevice::EndDisplayFrame(void*)
{
    return 0;
}

// The asynchronous upload queue runs on the thread that owns the real device (the worker's calls arrive here).
void GfxDevice::ProcessAsyncResourceUploads(int32_t timeBudgetMs, void* state)
{
    AsyncUploadSettings settings;
    DecodeAsyncUploadSettings(state, settings);
    GetAsyncUploadManager().AsyncResourceUpload(*this, timeBudgetMs, settings);
}

// A wait request (no texture) completes its handle before returning.
void GfxDevice::ScheduleAsyncResourceUpload(void* texture, void* data, void** outState)
{
    if (outState != nullptr)
        *outState = nullptr;
    // With no texture, data must point to an AsyncUploadWaitRequest, as the cast does not check
    // it. With a texture the base only clears outState.
    if (texture == nullptr && data != nullptr)
    {
        const AsyncUploadWaitRequest& request = *static_cast<const AsyncUploadWaitRequest*>(data);
        GetAsyncUploadManager().SyncAssetUpload(*this, request.handle, request.settings);
    }
}

void GfxDevice::GetBuiltinParamState(BuiltinShaderParamValues& out)
{
    out = m_BuiltinParamValues;
}

void GfxDevice::SetBuiltinParamState(const BuiltinShaderParamValues& state)
{
    m_BuiltinParamValues = state;
}

void GfxDevice::CopyBuiltinParamStateFrom(GfxDevice& other)
{
    // Both ends go through operations that a device may override, so the values pass through a
    // temporary block rather than straight between the members. The block is raw memory in which
    // no constructor runs, so the type has to consist of plain values.
    BuiltinShaderParamValues* state = static_cast<BuiltinShaderParamValues*>(
        ZORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(BuiltinShaderParamValues), 16));
    other.GetBuiltinParamState(*state);
    SetBuiltinParamState(*state);
    ZORVA_FREE(kMemTempAlloc, state);
}

void GfxDevice::OnOwnerThreadChanged(ThreadId) {}

void GfxDevice::ExecuteAsync(int32_t count, GfxAsyncCommandFunction function,
                             GfxDeviceAsyncCommand::ArgScratch** scratches, const GfxDeviceAsyncCommand::Arg* arg,
                             JobFence& fence)
{
    // The commands run right here, one after another on the calling thread, so the work they
    // depend on must be complete first.
    if (!fence.IsEmpty())
        CompleteFence(fence);
    for (int32_t i = 0; i < count; ++i)
    {
        // Set before the call so that the command can reach the device through its scratch.
        // Cleanup follows each command, before the next one starts.
        scratches[i]->device = this;
        function(scratches[i], arg);
        scratches[i]->ThreadedCleanup();
    }
}

void GfxDevice::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg)
{
    // Commands are replayed before this returns on every device here, so the argument can go at once.
    if (arg != nullptr)
        arg->Release();
}

int32_t GfxDevice::GetDefaultGraphicsJobsSyncPoint()
{
    return kGraphicsJobsSyncEndOfFrame;
}

RenderSurfaceBase* GfxDevice::CreateRenderSurfaceProxy()
{
    return nullptr;
}

void GfxDevice::InitRenderSurfaceProxy(RenderSurfaceBase*& out, RenderSurfaceBase* surface, int32_t)
{
    // Without proxies the surface stands for itself, so users of the proxy pointer work on the
    // real surface.
    out = surface;
}

void GfxDevice::DeleteRenderSurfaceProxy(RenderSurfaceBase*& surface)
{
    // Only the pointer is forgotten. It may name the real surface handed out by
    // InitRenderSurfaceProxy, which must not be destroyed here.
    surface = nullptr;
}

void GfxDevice::InsertGPUFence(GPUFence*, int32_t) {}
void GfxDevice::WaitOnGPUFence(GPUFence*, int32_t) {}

void GfxDevice::InvokeDeviceCallbacks()
{
    // Two full passes, so every callback has seen 0 before the first one sees 1. The member list
    // is walked directly, so unlike in ReleaseBaseResources a callback must not add or remove
    // callbacks here.
    for (GfxDeviceCallback callback : m_DeviceCallbacks)
        callback(this, 0);
    for (GfxDeviceCallback callback : m_DeviceCallbacks)
        callback(this, 1);
}

bool GfxDevice::HasGPUFencePassed(uint64_t)
{
    // Without GPU fences everything counts as passed, so code that polls one does not wait for
    // ever.
    return true;
}

void GfxDevice::ReleaseGPUFence(uint64_t) {}

// ---- GfxThreadableDevice

GfxThreadableDevice::GfxThreadableDevice(MemLabelId label) : GfxDevice(label)
{
    m_IsThreadable = true;
}

void GfxThreadableDevice::SetShadersMainThread(const GfxShaderStageBinding*, const ShaderPropertySheet*,
                                               const ShaderPropertySheet*)
{
    // Reports a wrong call path instead of doing nothing silently: the bindings passed in are
    // ignored and no shader is set.
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::SetRunningOnRenderThread(bool) {}
void GfxThreadableDevice::SetShadersThreadable(GpuProgram* const*, const GpuProgramParameters* const*,
                                               const uint8_t* const*)
{
}

void* GfxThreadableDevice::BeginBufferWriteThreadable(GfxBuffer*, size_t, size_t)
{
    // Looks like a failed mapping to the caller, who must test for null before writing.
    return nullptr;
}

void GfxThreadableDevice::EndBufferWriteThreadable(GfxBuffer*, size_t) {}
