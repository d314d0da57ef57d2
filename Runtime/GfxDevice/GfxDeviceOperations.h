/*
 * Turns two macro lists of device operations into consecutive slot numbers at compile time, and
 * declares a lookup from such a number to a name. A list produces nothing by itself: its user
 * passes a macro of five parameters, which is applied to each entry in turn. Parameters and
 * argument names stand in parentheses so that their commas do not split the entry. The enum
 * expands the device list first and the threadable list after it, so one numbering runs through
 * both. Two static asserts pin the totals, and a list that gains or loses an entry does not build
 * until they agree.
 */
#pragma once
// The graphics device's virtual operations, in slot order. This list is the one place that names them:
// GfxDevice declares its virtual functions from it, and the recording client, the command stream and test
// devices name operations by it (GfxDeviceOperation). A device that overrides an operation keeps its slot.
// Never reorder entries; a new operation is appended to the device that introduces it.
//
// X(kind, return type, name, (parameters), (argument names))
//   kind BASE: the base device has a body (possibly empty); ABSTRACT: every concrete device supplies it.
// Slots 0 and 1 are the in-place and deleting destructors, which the list does not name.
//
// Parameter types come from GfxDeviceTypes.h; those that are only passed by pointer or reference are
// declared there and defined by the subsystem that owns them.

#define ZORVA_GFX_DEVICE_OPERATIONS(X)                                                                                \
    /* Lifetime and device queries */                                                                                 \
    X(BASE, void, InvalidateState, (), ())                                                                            \
    X(BASE, void, BeforePluginRender, (), ())                                                                         \
    X(BASE, void, AfterPluginRender, (), ())                                                                          \
    X(BASE, int32_t, GetApiLevel, (), ())                                                                             \
    X(BASE, void, SetShaderPlatform, (int32_t platform), (platform))                                                  \
    X(BASE, void, SetDeviceOption, (int32_t option), (option))                                                        \
    X(ABSTRACT, void, Clear, (uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil),           \
      (clearFlags, color, depth, stencil))                                                                            \
    X(BASE, void, SetInvertProjectionMatrix, (bool enable), (enable))                                                 \
    X(BASE, void, SyncDriverState, (), ())                                                                            \
    X(BASE, int32_t, GetRenderJobCount, (int32_t itemCount), (itemCount))                                             \
    X(BASE, int32_t, GetRenderJobBatchSize, (), ())                                                                   \
    /* Render state */                                                                                                \
    X(ABSTRACT, DeviceBlendState*, CreateBlendState, (const GfxBlendState& state), (state))                           \
    X(ABSTRACT, DeviceDepthState*, CreateDepthState, (const GfxDepthState& state), (state))                           \
    X(ABSTRACT, DeviceStencilState*, CreateStencilState, (const GfxStencilState& state), (state))                     \
    X(ABSTRACT, DeviceRasterState*, CreateRasterState, (const GfxRasterState& state), (state))                        \
    X(ABSTRACT, void, SetBlendState, (const DeviceBlendState* state), (state))                                        \
    X(ABSTRACT, void, SetRasterState, (const DeviceRasterState* state), (state))                                      \
    X(ABSTRACT, void, SetDepthState, (const DeviceDepthState* state), (state))                                        \
    X(ABSTRACT, void, SetStencilState, (const DeviceStencilState* state, int32_t stencilRef), (state, stencilRef))    \
    X(BASE, void, SetStencilRefMask, (uint32_t bits), (bits))                                                         \
    X(ABSTRACT, void, SetSRGBWrite, (bool enable), (enable))                                                          \
    X(ABSTRACT, bool, GetSRGBWrite, (), ())                                                                           \
    X(ABSTRACT, void, SetUserBackfaceMode, (bool enable), (enable))                                                   \
    X(ABSTRACT, void, SetForceCullMode, (int32_t mode), (mode))                                                       \
    X(ABSTRACT, void, SetWireframe, (bool wire), (wire))                                                              \
    X(ABSTRACT, bool, GetWireframe, (), ())                                                                           \
    /* Matrices, stereo, viewport and scissor */                                                                      \
    X(BASE, void, SetWorldMatrixAndType, (const Matrix4x4f& matrix, uint32_t transformType), (matrix, transformType)) \
    X(BASE, void, SetWorldMatrix, (const Matrix4x4f& matrix), (matrix))                                               \
    X(BASE, void, SetViewMatrix, (const Matrix4x4f& matrix), (matrix))                                                \
    X(BASE, void, SetProjectionMatrix, (const Matrix4x4f& matrix), (matrix))                                          \
    X(BASE, void, UpdateViewProjectionMatrix, (), ())                                                                 \
    X(BASE, void, UpdateStereoMatrices, (int32_t eye), (eye))                                                         \
    X(BASE, void, SetStereoMatrix, (int32_t eye, int32_t kind, const Matrix4x4f& matrix), (eye, kind, matrix))        \
    X(BASE, Matrix4x4f, GetStereoMatrix, (int32_t eye, int32_t kind), (eye, kind))                                    \
    X(BASE, void, SetStereoViewport, (int32_t eye, const RectInt& rect), (eye, rect))                                 \
    X(BASE, void, SetStereoScissorRects, (const RectInt& left, const RectInt& right), (left, right))                  \
    X(BASE, void, SetStereoConstantBuffers,                                                                           \
      (const char* leftName, const char* rightName, const char* combinedName, uint32_t size),                         \
      (leftName, rightName, combinedName, size))                                                                      \
    X(BASE, void, SetStereoActiveEye, (uint32_t eyeMask), (eyeMask))                                                  \
    X(BASE, void, PushStereoMatrices, (), ())                                                                         \
    X(BASE, void, PopStereoMatrices, (), ())                                                                          \
    X(BASE, Matrix4x4f, GetWorldViewMatrix, (), ())                                                                   \
    X(BASE, Matrix4x4f, GetWorldMatrix, (), ())                                                                       \
    X(BASE, Matrix4x4f, GetViewMatrix, (), ())                                                                        \
    X(BASE, Matrix4x4f, GetProjectionMatrix, (), ())                                                                  \
    X(BASE, Matrix4x4f, GetDeviceProjectionMatrix, (), ())                                                            \
    X(BASE, void, CalculateDeviceProjectionMatrix, (Matrix4x4f & matrix, bool minusOneToOneDepth, bool invertY),      \
      (matrix, minusOneToOneDepth, invertY))                                                                          \
    X(ABSTRACT, void, SetBackfaceMode, (bool backface), (backface))                                                   \
    X(ABSTRACT, void, SetViewport, (const RectInt& rect), (rect))                                                     \
    X(ABSTRACT, RectInt, GetViewport, (), ())                                                                         \
    X(BASE, RectInt, GetActiveViewport, (), ())                                                                       \
    X(ABSTRACT, void, SetScissorRect, (const RectInt& rect), (rect))                                                  \
    X(ABSTRACT, void, DisableScissor, (), ())                                                                         \
    X(ABSTRACT, bool, IsScissorEnabled, (), ())                                                                       \
    X(ABSTRACT, RectInt, GetScissorRect, (), ())                                                                      \
    /* Textures, shader properties, programs and constant buffers */                                                  \
    X(ABSTRACT, void, SetTextures, (int32_t stage, int32_t count, const GfxTextureBinding* bindings),                 \
      (stage, count, bindings))                                                                                       \
    X(BASE, void, SetSamplers, (int32_t stage, int32_t count, const GfxSamplerBinding* bindings),                     \
      (stage, count, bindings))                                                                                       \
    X(ABSTRACT, void, SetTextureParams,                                                                               \
      (TextureID texture, int32_t dimension, int32_t filter, int32_t wrapU, int32_t wrapV, int32_t wrapW,             \
       int32_t anisoLevel, float mipBias),                                                                            \
      (texture, dimension, filter, wrapU, wrapV, wrapW, anisoLevel, mipBias))                                         \
    X(ABSTRACT, void, SetShaderPropertiesShared, (const ShaderPropertySheet* properties), (properties))               \
    X(BASE, void, SetShaderPropertiesCopied, (const ShaderPropertySheet* properties), (properties))                   \
    X(BASE, GpuProgram*, CreateGpuProgram,                                                                            \
      (int32_t programType, const uint8_t* source, size_t sourceSize, GpuProgramCreationParameters& parameters),     \
      (programType, source, sourceSize, parameters))                                                                  \
    X(ABSTRACT, void, SetShadersMainThread,                                                                           \
      (const GfxShaderStageBinding* stages, const ShaderPropertySheet* localProperties,                               \
       const ShaderPropertySheet* globalProperties),                                                                  \
      (stages, localProperties, globalProperties))                                                                    \
    X(ABSTRACT, bool, IsShaderActive, (int32_t stage), (stage))                                                       \
    X(ABSTRACT, void, DestroyGpuProgramParameters, (GpuProgramParameters * parameters), (parameters))                 \
    X(BASE, void, DestroyGpuProgram, (GpuProgram * program), (program))                                               \
    X(BASE, void, UpdateConstantBuffer, (int32_t bufferID, const void* data, uint32_t size), (bufferID, data, size))  \
    X(BASE, void, RemapConstantBuffers, (const int32_t* oldIDs, const int32_t* newIDs, int32_t count, uint32_t flags), \
      (oldIDs, newIDs, count, flags))                                                                                 \
    X(BASE, void, AllocateConstantBufferUpdates, (void** blocks, const uint32_t* sizes, int32_t count),               \
      (blocks, sizes, count))                                                                                         \
    X(BASE, void, ApplyConstantBufferUpdates,                                                                         \
      (JobFence & fence, void** blocks, const int32_t* bufferIDs, const uint32_t* sizes, int32_t count),              \
      (fence, blocks, bufferIDs, sizes, count))                                                                       \
    /* Buffers and draws */                                                                                           \
    X(ABSTRACT, GfxBuffer*, CreateBuffer, (const GfxBufferDesc& desc), (desc))                                        \
    X(ABSTRACT, void, InitializeBuffer, (GfxBuffer * buffer, const void* data, uint32_t flags), (buffer, data, flags)) \
    X(BASE, void, CreateDynamicGeometryBuffer, (GfxBuffer * &outBuffer, uint32_t size, int32_t kind),                 \
      (outBuffer, size, kind))                                                                                        \
    X(BASE, void, UpdateDynamicGeometryBuffer, (GfxBuffer * handle, GfxBuffer* buffer, uint32_t size),                \
      (handle, buffer, size))                                                                                         \
    X(BASE, void*, MapDynamicGeometryBuffer, (GfxBuffer * buffer), (buffer))                                          \
    X(ABSTRACT, void, UpdateBuffer, (GfxBuffer * buffer, const void* data, uint32_t flags), (buffer, data, flags))     \
    X(BASE, void, UpdateBufferRanges,                                                                                 \
      (GfxBuffer * buffer, const GfxBufferRange* ranges, int32_t count, uint32_t firstByte, uint32_t endByte),        \
      (buffer, ranges, count, firstByte, endByte))                                                                    \
    X(ABSTRACT, void*, BeginBufferWrite, (GfxBuffer * buffer, size_t offset, size_t size), (buffer, offset, size))     \
    X(ABSTRACT, void, EndBufferWrite, (GfxBuffer * buffer, size_t bytesWritten), (buffer, bytesWritten))              \
    X(ABSTRACT, void, DeleteBuffer, (GfxBuffer * buffer), (buffer))                                                   \
    X(BASE, void, DrawBuffersBatch, (const GfxDrawBatch& batch), (batch))                                             \
    X(BASE, VertexDeclaration*, CreateVertexDeclaration, (const VertexChannelsInfo& channels), (channels))            \
    X(BASE, GfxBuffer*, GetDefaultVertexBuffer, (int32_t kind, int32_t vertexCount, uint32_t* stride),                \
      (kind, vertexCount, stride))                                                                                    \
    X(BASE, void, DrawBuffers,                                                                                        \
      (GfxBuffer * indexBuffer, uint32_t indexSize, GfxBuffer* const* vertexBuffers, const uint32_t* strides,         \
       int32_t streamCount, const DrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration),             \
      (indexBuffer, indexSize, vertexBuffers, strides, streamCount, ranges, rangeCount, declaration))                 \
    X(BASE, void, DrawBuffersIndirect,                                                                                \
      (GfxBuffer * indexBuffer, GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,        \
       const GfxIndirectDrawArgs& arguments, VertexDeclaration* declaration),                                         \
      (indexBuffer, vertexBuffers, strides, streamCount, arguments, declaration))                                     \
    X(BASE, void, ReserveDynamicBuffer, (uint32_t kind, uint32_t count, uint32_t stride), (kind, count, stride))     \
    X(BASE, void, DrawDynamicGeometry,                                                                                \
      (const DynamicBufferHandle& vertices, uint32_t stride, const DynamicBufferHandle& indices, int32_t topology,     \
       uint32_t fenceNumber, const DrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration),            \
      (vertices, stride, indices, topology, fenceNumber, ranges, rangeCount, declaration))                            \
    /* Geometry jobs, dynamic batching and shared data */                                                             \
    X(BASE, void, ScheduleGeometryJobs,                                                                               \
      (GeometryJobFunc * function, const GeometryJobInstruction* jobs, int32_t count), (function, jobs, count))        \
    X(BASE, void, ScheduleDynamicVBOGeometryJobs,                                                                     \
      (uint32_t fenceNumber, GeometryJobForEachFunc* function, GeometryJobFunc* completion,                           \
       GeometryJobPostFunc* post, DynamicVBOGeometryJobRecord* jobs, int32_t count, DynamicBufferHandle* vertexChunk,  \
       DynamicBufferHandle* indexChunk),                                                                              \
      (fenceNumber, function, completion, post, jobs, count, vertexChunk, indexChunk))                                \
    X(BASE, void, CompleteGeometryJob, (uint32_t & fenceNumber), (fenceNumber))                                       \
    X(BASE, void, CompleteAllPendingJobFences, (), ())                                                                \
    X(BASE, void, SyncAllGeometryJobs, (uint32_t fenceCount), (fenceCount))                                           \
    X(BASE, void, BeginDynamicBatching,                                                                               \
      (uint32_t shaderChannels, uint32_t availableChannels, uint32_t stride, VertexDeclaration* declaration,          \
       uint32_t maxVertices, uint32_t maxIndices, int32_t topology),                                                  \
      (shaderChannels, availableChannels, stride, declaration, maxVertices, maxIndices, topology))                    \
    X(BASE, void, DynamicBatchMesh,                                                                                   \
      (const void* vertexData, uint32_t channels, uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices, \
       uint32_t indexCount, const Matrix4x4f& transform),                                                             \
      (vertexData, channels, firstVertex, vertexCount, indices, indexCount, transform))                               \
    X(BASE, void, EndDynamicBatching, (uint32_t transformType), (transformType))                                      \
    X(BASE, void, RecordSetPass, (), ())                                                                              \
    X(BASE, void, ReleaseSharedMeshData, (GfxSharedObject * data), (data))                                             \
    X(BASE, void, ReleaseSharedArrayData, (GfxSharedObject * data), (data))                                           \
    X(BASE, void, ReleaseSharedObject, (GfxSharedObject * object), (object))                                       \
    /* GPU skinning */                                                                                                \
    X(BASE, GfxBuffer*, AllocateSkinPoseBuffer, (uint32_t size), (size))                                              \
    X(BASE, void, InitializeSkinPoseBuffer, (GfxBuffer * buffer), (buffer))                                           \
    X(BASE, GfxBuffer*, CreateSkinPoseBuffer, (uint32_t size), (size))                                                \
    X(BASE, void, DeleteSkinPoseBuffer, (GfxBuffer * buffer), (buffer))                                               \
    X(BASE, void, ReleaseSkinningResource, (void* handle, void* owner), (handle, owner))                              \
    X(BASE, void, UpdateSkinningResource, (const void* source, int32_t count, void* destination),                     \
      (source, count, destination))                                                                                   \
    X(BASE, void, SkinOnGPU,                                                                                          \
      (const GpuSkinSource& source, GfxBuffer* poseBuffer, GfxBuffer* output, int32_t vertexCount,                    \
       int32_t bonesPerVertex, uint32_t flags),                                                                       \
      (source, poseBuffer, output, vertexCount, bonesPerVertex, flags))                                               \
    X(BASE, void, ApplyBlendShapesOnGPU,                                                                              \
      (GfxBuffer * vertexBuffer, GfxBuffer* blendShapeBuffer, uint32_t firstVertex, uint32_t vertexCount,             \
       uint32_t flags, float weight),                                                                                 \
      (vertexBuffer, blendShapeBuffer, firstVertex, vertexCount, flags, weight))                                      \
    X(BASE, void, UpdateSkinPoseBuffer, (GfxBuffer * buffer, SkinPoseData* poseData), (buffer, poseData))             \
    /* Render surfaces */                                                                                             \
    X(BASE, RenderSurfaceBase*, CreateRenderColorSurface,                                                             \
      (TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension,           \
       uint32_t format, uint32_t flags),                                                                              \
      (texture, width, height, samples, depth, dimension, format, flags))                                             \
    X(BASE, RenderSurfaceBase*, CreateRenderDepthSurface,                                                             \
      (TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension,           \
       uint32_t depthFormat, uint32_t flags),                                                                         \
      (texture, width, height, samples, depth, dimension, depthFormat, flags))                                        \
    X(BASE, void, DestroyRenderSurface, (RenderSurfaceBase * &surface), (surface))                                    \
    X(ABSTRACT, void, ResolveColorSurface, (RenderSurfaceBase * source, RenderSurfaceBase* destination),              \
      (source, destination))                                                                                          \
    X(BASE, void, ResolveDepthIntoTexture, (RenderSurfaceBase * source, RenderSurfaceBase* destination),              \
      (source, destination))                                                                                          \
    X(ABSTRACT, void, DiscardContents, (RenderSurfaceBase * surface), (surface))                                      \
    X(BASE, void, ResetActiveSurfacesState, (), ())                                                                   \
    X(BASE, void, ResetSurfaceState, (RenderSurfaceBase * surface), (surface))                                        \
    X(ABSTRACT, RenderSurfaceBase*, GetActiveRenderColorSurface, (int32_t index), (index))                            \
    X(ABSTRACT, RenderSurfaceBase*, GetActiveRenderDepthSurface, (), ())                                              \
    X(ABSTRACT, int32_t, GetActiveRenderTargetCount, (), ())                                                          \
    X(BASE, int32_t, GetActiveRenderTargets, (RenderSurfaceBase * *colors, RenderSurfaceBase** depth),                \
      (colors, depth))                                                                                                \
    X(BASE, int32_t, GetActiveRenderSurfaceWidth, (), ())                                                             \
    X(BASE, int32_t, GetActiveRenderSurfaceHeight, (), ())                                                            \
    X(BASE, bool, IsActiveRenderSurfaceBackBuffer, (), ())                                                            \
    X(BASE, RenderSurfaceBase*, GetBackBufferColorSurface, (), ())                                                    \
    X(BASE, RenderSurfaceBase*, GetBackBufferDepthSurface, (), ())                                                    \
    X(BASE, void, SetBackBufferColorDepthSurface, (RenderSurfaceBase * color, RenderSurfaceBase* depth),              \
      (color, depth))                                                                                                 \
    X(BASE, void, UpdateFrameTimingSettings, (const FrameTimingSettings& settings), (settings))                       \
    X(ABSTRACT, uint32_t, GetRenderSurfaceRecordSize, (bool color), (color))                                          \
    X(BASE, RenderSurfaceBase*, AllocRenderSurface, (bool color), (color))                                            \
    X(BASE, void, DeallocRenderSurface, (RenderSurfaceBase * surface), (surface))                                     \
    X(ABSTRACT, bool, CreateColorRenderSurfacePlatform, (RenderSurfaceBase * surface, uint32_t format),               \
      (surface, format))                                                                                              \
    X(ABSTRACT, bool, CreateDepthRenderSurfacePlatform, (RenderSurfaceBase * surface, uint32_t depthFormat),          \
      (surface, depthFormat))                                                                                         \
    X(BASE, void, NotifyColorSurfaceReleased, (RenderSurfaceBase * surface, bool flag), (surface, flag))              \
    X(BASE, void, NotifyDepthSurfaceReleased, (RenderSurfaceBase * surface, bool flag), (surface, flag))              \
    X(BASE, void, NotifyColorSurfaceAcquired,                                                                         \
      (RenderSurfaceBase * surface, uint32_t first, uint32_t second, bool flag, float value),                         \
      (surface, first, second, flag, value))                                                                          \
    X(BASE, void, NotifyDepthSurfaceAcquired,                                                                         \
      (RenderSurfaceBase * surface, bool stencil, uint32_t first, uint32_t second, bool flag, float value),           \
      (surface, stencil, first, second, flag, value))                                                                 \
    X(BASE, void, SetRenderSurfaceScale, (RenderSurfaceBase * surface, float widthScale, float heightScale),          \
      (surface, widthScale, heightScale))                                                                             \
    X(ABSTRACT, void, DestroyRenderSurfacePlatform, (RenderSurfaceBase * surface), (surface))                         \
    X(BASE, void, AliasRenderSurface, (RenderSurfaceBase * destination, const RenderSurfaceBase* source),             \
      (destination, source))                                                                                          \
    X(BASE, void, RebindRenderSurfaceId, (RenderSurfaceBase * surface, TextureID previousID), (surface, previousID))  \
    X(BASE, void, SetRenderSurfaceFlags, (RenderSurfaceBase * surface, uint32_t flags), (surface, flags))             \
    /* Texture IDs, texture data and uploads */                                                                       \
    X(BASE, TextureID, CreateTextureID, (), ())                                                                       \
    X(BASE, void, EnsureSurfaceTextureID, (RenderSurfaceBase * surface), (surface))                                   \
    X(BASE, void, FreeTextureID, (TextureID texture), (texture))                                                      \
    X(BASE, void, RegisterNativeTexture, (TextureID texture, void* nativeTexture), (texture, nativeTexture))          \
    X(BASE, void, UnregisterNativeTexture, (TextureID texture), (texture))                                            \
    X(BASE, uint32_t, GetTextureUploadInfo,                                                                           \
      (TextureID texture, int32_t kind, int32_t width, int32_t height, TextureUploadInfo* out),                       \
      (texture, kind, width, height, out))                                                                            \
    X(BASE, void*, CreateTextureUploadTarget,                                                                         \
      (uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g, uint32_t h),               \
      (a, b, c, d, e, f, g, h))                                                                                       \
    X(BASE, uint32_t, BeginTextureUpload, (void* request, void** outStaging), (request, outStaging))                  \
    X(BASE, void, EndTextureUpload, (void* request, void* staging), (request, staging))                               \
    X(BASE, void, ReleaseTextureUploadBuffer, (void* staging), (staging))                                             \
    X(BASE, void, ReleaseTextureUploadData, (void* data), (data))                                                     \
    X(ABSTRACT, void, UploadTexture2D, (TextureID texture, const TextureUploadDesc& desc), (texture, desc))           \
    X(ABSTRACT, void, UploadTextureSubData2D,                                                                         \
      (TextureID texture, const uint8_t* data, uint32_t size, int32_t mipLevel, const RectInt& region,                \
       uint32_t format),                                                                                              \
      (texture, data, size, mipLevel, region, format))                                                                \
    X(ABSTRACT, void, UploadTextureCube, (TextureID texture, const TextureUploadDesc& desc), (texture, desc))         \
    X(ABSTRACT, void, UploadTexture3D, (TextureID texture, const TextureUploadDesc& desc), (texture, desc))           \
    X(ABSTRACT, void, DeleteTexture, (TextureID texture), (texture))                                                  \
    X(BASE, void, UploadTexture2DArray, (TextureID texture, const TextureUploadDesc& desc), (texture, desc))          \
    X(BASE, void, UploadTextureCubeArray, (TextureID texture, const TextureUploadDesc& desc), (texture, desc))        \
    X(BASE, void, GenerateMips, (RenderSurfaceBase * surface), (surface))                                             \
    X(BASE, void, CopyTexture, (TextureID source, TextureID destination), (source, destination))                      \
    X(BASE, void, CopyTextureElement,                                                                                 \
      (TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination, int32_t destinationElement, \
       int32_t destinationMip),                                                                                       \
      (source, sourceElement, sourceMip, destination, destinationElement, destinationMip))                            \
    X(BASE, void, CopyTextureRegion,                                                                                  \
      (TextureID source, int32_t sourceElement, int32_t sourceMip, const RectInt& region, TextureID destination,      \
       int32_t destinationElement, int32_t destinationMip, int32_t x, int32_t y),                                     \
      (source, sourceElement, sourceMip, region, destination, destinationElement, destinationMip, x, y))              \
    X(BASE, NativeTextureInfo, QueryNativeTextureInfo,                                                                \
      (TextureID texture, int32_t a, int32_t b, int32_t c, int32_t d), (texture, a, b, c, d))                         \
    X(BASE, void, UpdateNativeTexture,                                                                                \
      (TextureID texture, int32_t a, int32_t b, int32_t c, int32_t d, const void* data),                              \
      (texture, a, b, c, d, data))                                                                                    \
    /* Frames, fences and thread ownership */                                                                         \
    X(ABSTRACT, bool, IsReadyForFrame, (), ())                                                                        \
    X(BASE, void, PrepareFrame, (), ())                                                                               \
    X(ABSTRACT, void, BeginFrame, (), ())                                                                             \
    X(ABSTRACT, void, EndFrame, (), ())                                                                               \
    X(BASE, void, InvokeOnRenderThread, (GfxDeviceFunction function), (function))                                     \
    X(ABSTRACT, void, PresentFrame, (), ())                                                                           \
    X(BASE, void, SubmitPresentFrame, (int32_t value), (value))                                                       \
    X(BASE, bool, IsValidState, (), ())                                                                               \
    X(BASE, bool, HandleInvalidState, (), ())                                                                         \
    X(BASE, void, FlushCommands, (), ())                                                                              \
    X(ABSTRACT, void, FinishCommands, (), ())                                                                         \
    X(BASE, uint32_t, InsertCPUFence, (), ())                                                                         \
    X(BASE, bool, HasCPUFencePassed, (uint32_t fence), (fence))                                                       \
    X(BASE, void, WaitOnCPUFence, (uint32_t fence), (fence))                                                          \
    X(BASE, void, AcquireThreadOwnership, (), ())                                                                     \
    X(BASE, void, ReleaseThreadOwnership, (), ())                                                                     \
    /* Immediate-mode drawing */                                                                                      \
    X(BASE, void, ImmediateVertex, (float x, float y, float z), (x, y, z))                                            \
    X(BASE, void, ImmediateNormal, (float x, float y, float z), (x, y, z))                                            \
    X(BASE, void, ImmediateColor, (float r, float g, float b, float a), (r, g, b, a))                                 \
    X(BASE, void, ImmediateTexCoordAll, (float x, float y, float z), (x, y, z))                                       \
    X(BASE, void, ImmediateTexCoord, (int32_t unit, float x, float y, float z), (unit, x, y, z))                      \
    X(BASE, void, ImmediateBegin, (int32_t primitiveType, uint32_t channels), (primitiveType, channels))              \
    X(BASE, void, ImmediateEnd, (), ())                                                                               \
    /* Readback, draw-call hooks and statistics */                                                                    \
    X(ABSTRACT, bool, CaptureScreenshot, (const RectInt& region, uint8_t* pixels), (region, pixels))                  \
    X(ABSTRACT, bool, ReadbackImage, (ImageReference & image, const RectInt& region, int32_t x, int32_t y),           \
      (image, region, x, y))                                                                                          \
    X(ABSTRACT, void, GrabIntoRenderTexture, (RenderSurfaceBase * destination, const RectInt& region),                \
      (destination, region))                                                                                          \
    X(ABSTRACT, void, BeforeDrawCall, (), ())                                                                         \
    X(BASE, void, AfterDrawCall, (), ())                                                                              \
    X(BASE, void, RestoreDeviceState, (void* surface), (surface))                                                     \
    X(BASE, void, ResetFrameStats, (), ())                                                                            \
    X(BASE, void, BeginFrameStats, (), ())                                                                            \
    X(BASE, void, EndFrameStats, (), ())                                                                              \
    X(BASE, void, SaveDrawStats, (), ())                                                                              \
    X(BASE, void, RestoreDrawStats, (), ())                                                                           \
    X(BASE, void, FlushFrameStats, (), ())                                                                            \
    X(BASE, void, SetGlobalDepthBias, (float bias, float slopeBias), (bias, slopeBias))                               \
    X(BASE, void, GetGlobalDepthBias, (float& bias, float& slopeBias), (bias, slopeBias))                             \
    X(BASE, void, BeginProfileEvent, (const ProfilerMarker* marker), (marker))                                        \
    X(BASE, void, EndProfileEvent, (const ProfilerMarker* marker), (marker))                                          \
    X(BASE, void, GpuProfilerHookA, (), ())                                                                           \
    X(BASE, void, GpuProfilerHookB, (), ())                                                                           \
    X(BASE, int32_t, GpuProfilerHookC, (), ())                                                                        \
    X(BASE, void, GpuProfilerHookD, (), ())                                                                           \
    X(BASE, void, GpuProfilerHookE, (), ())                                                                           \
    X(BASE, void, GpuProfilerHookF, (), ())                                                                           \
    X(BASE, int32_t, GpuProfilerHookG, (), ())                                                                        \
    X(BASE, void, SetTextureName, (TextureID texture, const char* name), (texture, name))                             \
    X(BASE, void, SetRenderSurfaceName, (RenderSurfaceBase * surface, const char* name), (surface, name))             \
    X(BASE, void, SetBufferName, (GfxBuffer * buffer, const char* name), (buffer, name))                              \
    X(BASE, void, SetGpuProgramName, (GpuProgram * program, const char* name), (program, name))                       \
    X(BASE, void*, GetNativeGfxDevice, (), ())                                                                        \
    X(BASE, void*, GetNativeTexturePointer, (TextureID texture), (texture))                                           \
    X(BASE, void*, GetNativeBufferPointer, (GfxBuffer * buffer), (buffer))                                            \
    /* Plug-in events and asynchronous fences */                                                                      \
    X(BASE, void, InsertPluginEventAndData,                                                                           \
      (GfxPluginEventCallback callback, int32_t first, int32_t second, void* data), (callback, first, second, data))  \
    X(BASE, void, InsertPluginEvent, (GfxPluginEventCallback callback, int32_t eventID), (callback, eventID))         \
    X(BASE, void, IssuePluginCustomTextureUpdate, (GfxPluginTextureUpdateCallback callback, void* request),          \
      (callback, request))                                                                                            \
    X(BASE, void, SendPluginDeviceEvent, (void* eventRecord), (eventRecord))                                          \
    X(BASE, void, InvokePluginCallbackWithState, (GfxPluginStateCallback callback, void* userData),                   \
      (callback, userData))                                                                                           \
    X(BASE, uint32_t, CreateAsyncFence, (), ())                                                                       \
    X(BASE, void, ReleaseAsyncFence, (uint32_t fence), (fence))                                                       \
    /* Compute, readback and procedural draws */                                                                      \
    X(BASE, void, SetComputeBufferData, (GfxBuffer * buffer, const void* data, size_t size, size_t offset),           \
      (buffer, data, size, offset))                                                                                   \
    X(BASE, void, GetComputeBufferData, (GfxBuffer * buffer, void* destination, size_t size, size_t offset),          \
      (buffer, destination, size, offset))                                                                            \
    X(BASE, void, SetComputeBufferCounterValue, (GfxBuffer * buffer, uint32_t value), (buffer, value))                \
    X(BASE, void, CopyComputeBufferCount, (GfxBuffer * source, GfxBuffer* destination, uint32_t offset),              \
      (source, destination, offset))                                                                                  \
    X(BASE, void, CopyBuffer, (GfxBuffer * source, GfxBuffer* destination), (source, destination))                    \
    X(BASE, GfxAsyncReadbackData*, CreateAsyncReadbackData, (), ())                                                   \
    X(BASE, void, DeleteAsyncReadbackData, (GfxAsyncReadbackData * data), (data))                                     \
    X(BASE, void, RequestAsyncReadback, (GfxAsyncReadbackData * data, const GfxAsyncReadbackRequest& request),        \
      (data, request))                                                                                                \
    X(BASE, void, UpdateAsyncReadbackData, (GfxAsyncReadbackData * data, bool flag), (data, flag))                    \
    X(BASE, void, SetRandomWriteTargetTexture, (int32_t index, TextureID texture), (index, texture))                  \
    X(BASE, void, SetRandomWriteTargetBuffer, (int32_t index, GfxBuffer* buffer), (index, buffer))                    \
    X(BASE, void, ClearRandomWriteTargets, (), ())                                                                    \
    X(BASE, bool, HasActiveRandomWriteTargets, (), ())                                                                \
    X(BASE, void*, CreateComputeProgram, (const uint8_t* data, size_t size), (data, size))                           \
    X(BASE, void, DestroyComputeProgram, (void*& program), (program))                                                 \
    X(BASE, void, ResolveComputeProgramResources,                                                                     \
      (void* program, void* resources, void* constantBuffers, void* buffers, bool flag),                              \
      (program, resources, constantBuffers, buffers, flag))                                                           \
    X(BASE, void, CreateComputeConstantBuffers, (int32_t count, const uint32_t* sizes, void** outBuffers),            \
      (count, sizes, outBuffers))                                                                                     \
    X(BASE, void, DestroyComputeConstantBuffers, (int32_t count, void** buffers), (count, buffers))                   \
    X(BASE, void, SetComputeUniform, (void* program, const void* uniform, uint32_t size, const void* data),          \
      (program, uniform, size, data))                                                                                 \
    X(BASE, void, SetComputeResourceBindings,                                                                         \
      (int32_t count, const GfxComputeResourceBinding* bindings, int32_t value, uint32_t dataSize, const void* data), \
      (count, bindings, value, dataSize, data))                                                                       \
    X(BASE, void, UpdateComputeResources, (const void* resources), (resources))                                       \
    X(BASE, void, SetComputeProgram, (void* program), (program))                                                      \
    X(BASE, void, DispatchComputeProgram, (void* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ),      \
      (program, groupsX, groupsY, groupsZ))                                                                           \
    X(BASE, void, DispatchComputeProgramIndirect, (void* program, GfxBuffer* arguments, uint32_t offset),             \
      (program, arguments, offset))                                                                                   \
    X(BASE, void, SetActiveQueueType, (int32_t queueType), (queueType))                                               \
    X(BASE, void, DrawProcedural, (int32_t topology, int32_t vertexCount, int32_t instanceCount),                     \
      (topology, vertexCount, instanceCount))                                                                         \
    X(BASE, void, DrawProceduralIndirect, (int32_t topology, GfxBuffer* arguments, uint32_t offset),                  \
      (topology, arguments, offset))                                                                                  \
    X(BASE, void, DrawProceduralIndexed,                                                                              \
      (GfxBuffer * indexBuffer, int32_t topology, int32_t indexCount, int32_t instanceCount),                         \
      (indexBuffer, topology, indexCount, instanceCount))                                                             \
    X(BASE, void, DrawProceduralIndexedIndirect,                                                                      \
      (GfxBuffer * indexBuffer, int32_t topology, GfxBuffer* arguments, uint32_t offset),                             \
      (indexBuffer, topology, arguments, offset))                                                                     \
    X(BASE, void, SetDisplayTarget, (void* display, bool flag), (display, flag))                                      \
    X(BASE, void, RestoreDisplayTarget, (void* display), (display))                                                   \
    /* Stereo, uploads, state transfer, jobs, fences and passes */                                                    \
    X(BASE, void, SetSinglePassStereo, (int32_t mode), (mode))                                                        \
    X(BASE, void, SendVRDeviceEvent, (int32_t eventCode, void* data), (eventCode, data))                              \
    X(BASE, bool, GetStereoSupportFlag, (), ())                                                                       \
    X(BASE, uint32_t, GetDeviceInstanceKey, (), ())                                                                   \
    X(BASE, int32_t, QueryDisplayValue, (), ())                                                                       \
    X(BASE, int32_t, EndDisplayFrame, (void* display), (display))                                                     \
    X(BASE, void, ProcessAsyncResourceUploads, (int32_t timeBudgetMs, void* state), (timeBudgetMs, state))            \
    X(BASE, void, ScheduleAsyncResourceUpload, (void* texture, void* data, void** outState),                          \
      (texture, data, outState))                                                                                      \
    X(BASE, void, GetBuiltinParamState, (BuiltinShaderParamValues & out), (out))                                      \
    X(BASE, void, SetBuiltinParamState, (const BuiltinShaderParamValues& state), (state))                             \
    X(BASE, void, CopyBuiltinParamStateFrom, (GfxDevice & other), (other))                                            \
    X(BASE, void, OnOwnerThreadChanged, (ThreadId threadID), (threadID))                                              \
    X(BASE, void, ExecuteAsync,                                                                                       \
      (int32_t count, GfxAsyncCommandFunction function, GfxDeviceAsyncCommand::ArgScratch** scratches,                \
       const GfxDeviceAsyncCommand::Arg* arg, JobFence& fence),                                                       \
      (count, function, scratches, arg, fence))                                                                       \
    X(BASE, int32_t, GetDefaultGraphicsJobsSyncPoint, (), ())                                                         \
    X(BASE, RenderSurfaceBase*, CreateRenderSurfaceProxy, (), ())                                                     \
    X(BASE, void, InitRenderSurfaceProxy, (RenderSurfaceBase * &out, RenderSurfaceBase* surface, int32_t value),      \
      (out, surface, value))                                                                                          \
    X(BASE, void, DeleteRenderSurfaceProxy, (RenderSurfaceBase * &surface), (surface))                                \
    X(BASE, void, InsertGPUFence, (GPUFence * fence, int32_t stage), (fence, stage))                                  \
    X(BASE, void, WaitOnGPUFence, (GPUFence * fence, int32_t stage), (fence, stage))                                  \
    X(BASE, void, InvokeDeviceCallbacks, (), ())                                                                      \
    X(ABSTRACT, void, SetRenderTargets, (const RenderTargetSetup& setup), (setup))                                    \
    X(BASE, bool, HasGPUFencePassed, (uint64_t sequence), (sequence))                                                 \
    X(BASE, void, ReleaseGPUFence, (uint64_t handle), (handle))                                                       \
    X(BASE, void, BeginRenderPass, (const RenderPassSetup& setup), (setup))                                           \
    X(BASE, void, NextSubPass, (), ())                                                                                \
    X(BASE, void, EndRenderPass, (), ())                                                                              \
    /* Textures created away from the device's thread (a device that offers it; the base refuses) */                  \
    X(BASE, bool, CanCreateTextureAsync,                                                                              \
      (TextureID texture, int32_t dimension, int32_t width, int32_t height, uint32_t format, uint8_t* outFlag),       \
      (texture, dimension, width, height, format, outFlag))                                                          \
    X(BASE, void*, CreateTextureRequest,                                                                              \
      (TextureID texture, int32_t dimension, const void* data, int32_t width, int32_t height, uint32_t format,       \
       int32_t mipCount, uint32_t uploadFlags),                                                                       \
      (texture, dimension, data, width, height, format, mipCount, uploadFlags))                                      \
    X(BASE, bool, CreateTextureAsync, (void* request, void** outHandle), (request, outHandle))                        \
    X(BASE, void, UploadTextureAsync, (void* request), (request))                                                     \
    X(BASE, void, ReleaseTextureAsyncHandle, (void** handle), (handle))                                               \
    X(BASE, void, FinishTextureAsync, (void* request), (request))

// The four operations GfxThreadableDevice appends after the 288 of GfxDevice.
#define ZORVA_GFX_THREADABLE_DEVICE_OPERATIONS(X)                                                                     \
    X(BASE, void, SetRunningOnRenderThread, (bool running), (running))                                                \
    X(BASE, void, SetShadersThreadable,                                                                               \
      (GpuProgram* const* programs, const GpuProgramParameters* const* parameters, const uint8_t* const* stageData),  \
      (programs, parameters, stageData))                                                                              \
    X(BASE, void*, BeginBufferWriteThreadable, (GfxBuffer * buffer, size_t offset, size_t size),                      \
      (buffer, offset, size))                                                                                         \
    X(BASE, void, EndBufferWriteThreadable, (GfxBuffer * buffer, size_t bytesWritten), (buffer, bytesWritten))

// Slot numbers: 0 and 1 are the destructors, then the list in order.
enum GfxDeviceOperation : int32_t
{
    // The two destructor values are written by hand because the lists hold no entry for them. They
    // have to stay in front of the expansion, since every later value is counted on from here.
    kGfxOpDestructor = 0,
    // The first entry of the list takes the next value, so kGfxOpInvalidateState is 2,
    // kGfxOpBeforePluginRender is 3, and so on. An entry's slot is its position in the list,
    // counted from zero, plus 2. Moving an entry, or inserting one in the middle, therefore
    // renumbers the entries behind it, and code built with the old numbers would name other
    // operations.
    kGfxOpDeletingDestructor = 1,
// Keeps only the name and ignores the other four parts, so BASE and ABSTRACT entries take a slot
// alike. The name is pasted to the prefix, which makes each name an enumerator: two overloads with
// the same name would be a duplicate and not compile, so every operation needs a name of its own
// across both lists. The comma ends each enumerator and lets the next one, or the count, follow
// directly. The macro is undefined after the enum, so it does not reach files that include this
// header.
#define ZORVA_GFX_OPERATION_ENUM(kind, ret, name, params, args) kGfxOp##name,
    // The count stands right after the last entry and so gets the next value. It includes the two
    // destructors: 288 slots mean 286 entries in the list, and the last one,
    // kGfxOpFinishTextureAsync, is 287. Appending an entry raises the count by one and moves all
    // the threadable operations up by one too, since they are numbered from it.
    ZORVA_GFX_DEVICE_OPERATIONS(ZORVA_GFX_OPERATION_ENUM) kGfxDeviceOperationCount,
    // The threadable operations continue the numbering at kGfxDeviceOperationCount.
    kGfxThreadableOperationsFollow = kGfxDeviceOperationCount - 1,
    // The enumerator before this one is set one below the count, to 287, so the first threadable
    // entry continues at 288 and no slot is skipped; without that step back it would be 289. The
    // four entries take 288 to 291 and the second count is 292. As a result the value 288 is both
    // kGfxDeviceOperationCount and kGfxOpSetRunningOnRenderThread: for a plain device it is the
    // end of the range, for a threadable one a real operation. A range check has to use the count
    // that belongs to the kind of device.
    ZORVA_GFX_THREADABLE_DEVICE_OPERATIONS(ZORVA_GFX_OPERATION_ENUM) kGfxThreadableDeviceOperationCount
#undef ZORVA_GFX_OPERATION_ENUM
};

// Stops the build when an entry is added or removed without changing this number too. It checks
// the total alone: two entries that trade places, or one replaced by another, still pass, so the
// order has to be kept by hand.
static_assert(kGfxDeviceOperationCount == 288, "the device has 288 operation slots");
// 288 device slots and the four appended ones make 292. A new entry in the device list breaks this
// assert as well as the one above, because the threadable operations move with the device count; a
// new threadable entry breaks only this one.
static_assert(kGfxThreadableDeviceOperationCount == 292, "threadable devices append four operations");

// The operation's name as the list spells it ("~GfxDevice" for both destructor slots); null out of range.
const char* GetGfxDeviceOperationName(int32_t operation);
