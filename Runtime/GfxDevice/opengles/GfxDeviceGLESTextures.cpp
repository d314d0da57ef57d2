// The OpenGL ES device's textures: the record behind each TextureID and its GL texture, uploads, deletion,
// mipmaps, copies between textures, textures made outside the engine, labels, native handles and the
// plug-in texture update.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/PluginTextureUpdateRecord.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kSource = "Runtime/GfxDevice/opengles/GfxDeviceGLES";
} // namespace

// Finds or creates the record, makes sure it has a GL name and clears the way for new pixels;
// every Upload method starts here. The target is stored only when the name is generated, so a
// later call with another target doesn't change it. Null means there is no record, and callers
// then skip the upload.
GLESTexture* GfxDeviceGLES::PrepareTextureForUpload(TextureID id, uint32_t target)
{
    GLESTexture* texture = m_Textures.GetOrCreate(id);
    if (texture == nullptr)
        return nullptr;
    if (texture->texture == 0)
    {
        texture->texture = m_Api.GenTexture();
        texture->target = target;
    }
    // Drivers with the workaround finish the GPU's work once a frame, before its first upload.
    if (GetGraphicsCaps().gles.finishBeforeFirstUpload && !GetFinishedThisFrameGLES())
    {
        m_Api.Submit(1);
        // Set right after the submit, so later uploads skip the wait for as long as the flag stays
        // set.
        SetFinishedThisFrameGLES(true);
    }
    // A texture a shader wrote into needs the texture-update barrier before new pixels replace it.
    RequireBarrier(kBarrierKindTextureUpdate, texture->imageWriteStamp);
    return texture;
}

void GfxDeviceGLES::UploadTexture2D(TextureID id, const TextureUploadDesc& desc)
{
    // The target comes from the description's dimension, not from a fixed constant as in the other
    // upload methods. Slice size 0 and depth 1 describe a single image.
    if (GLESTexture* texture = PrepareTextureForUpload(id, TargetOfTextureDimension(desc.dimension)))
        UploadTextureGLES(m_State, *texture, desc.format, desc.data, 0, desc.width, desc.height, 1, desc.mipCount);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID id, const uint8_t* data, uint32_t, int32_t mipLevel,
                                           const RectInt& region, uint32_t format)
{
    // Replaces one rectangle of one mip level. Only the GL name is handed on, so the size, format
    // and level count in the record stay as they were.
    if (GLESTexture* texture = PrepareTextureForUpload(id, GL_TEXTURE_2D))
        UploadTextureSubImageGLES(m_State, texture->texture, format, data, mipLevel, region.x, region.y, region.width,
                                  region.height);
}

void GfxDeviceGLES::UploadTextureCube(TextureID id, const TextureUploadDesc& desc)
{
    // Cube faces are square, so the width also serves as the height. The slice data size tells the
    // upload how far apart the faces lie in the source data.
    if (GLESTexture* texture = PrepareTextureForUpload(id, GL_TEXTURE_CUBE_MAP))
        UploadTextureGLES(m_State, *texture, desc.format, desc.data, desc.sliceDataSize, desc.width, desc.width, 1,
                          desc.mipCount);
}

void GfxDeviceGLES::UploadTexture3D(TextureID id, const TextureUploadDesc& desc)
{
    if (GLESTexture* texture = PrepareTextureForUpload(id, GL_TEXTURE_3D))
        UploadTextureGLES(m_State, *texture, desc.format, desc.data, 0, desc.width, desc.height, desc.depth,
                          desc.mipCount);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID id, const TextureUploadDesc& desc)
{
    if (GLESTexture* texture = PrepareTextureForUpload(id, GL_TEXTURE_2D_ARRAY))
        UploadTextureGLES(m_State, *texture, desc.format, desc.data, desc.sliceDataSize, desc.width, desc.height,
                          desc.depth, desc.mipCount);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID id, const TextureUploadDesc& desc)
{
    // The description counts whole cubes, but GL counts a cube array's layers in faces, so 4 cubes
    // become 24 layers.
    if (GLESTexture* texture = PrepareTextureForUpload(id, GL_TEXTURE_CUBE_MAP_ARRAY))
        UploadTextureGLES(m_State, *texture, desc.format, desc.data, desc.sliceDataSize, desc.width, desc.width,
                          desc.depth * 6, desc.mipCount);
}

// Removes the cached state, the GL objects and the record, in that order. An unknown ID does
// nothing.
void GfxDeviceGLES::DeleteTexture(TextureID id)
{
    GLESTexture* texture = m_Textures.Get(id);
    if (texture == nullptr)
        return;
    ForgetSparseTextureGLES(id);
    // GL can hand a deleted name out again. If the state cache still held the old one, a new
    // texture with the same number could be taken for already bound.
    m_State.ForgetTexture(texture->texture);
    m_Api.DeleteTexture(texture->texture);
    // The linear view is a GL texture with its own name, so deleting the main texture doesn't
    // remove it.
    if (texture->linearView != 0)
        m_Api.DeleteTexture(texture->linearView);
    // Last, because the steps above still read the record through the pointer.
    m_Textures.Remove(id);
}

// Generates the levels at once, unlike QueueMipmapGeneration, which leaves them for
// DrainMipmapQueue. A null surface or one without a GL texture is ignored.
void GfxDeviceGLES::GenerateMips(RenderSurfaceBase* surface)
{
    const GLESTexture* texture = surface != nullptr ? m_Textures.Get(surface->textureID) : nullptr;
    if (texture != nullptr && texture->texture != 0)
        m_Api.GenerateMipmaps(texture->texture, texture->target);
}

// Checks shared by the three copy methods. It returns the source record and passes the destination
// back through target, or logs an error and returns null. Target may already be set when a later
// check fails, so callers must go by the return value alone.
const GLESTexture* GfxDeviceGLES::CheckTextureCopy(TextureID source, TextureID destination, const GLESTexture*& target)
{
    const GLESTexture* from = m_Textures.Get(source);
    if (from == nullptr || from->texture == 0)
    {
        DebugStringToFile("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture "
                          "that is not created yet?",
                          kSource, __LINE__, kLogModeError);
        return nullptr;
    }
    target = m_Textures.Get(destination);
    if (target == nullptr || target->texture == 0)
    {
        DebugStringToFile("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a "
                          "RenderTexture that is not created yet?",
                          kSource, __LINE__, kLogModeError);
        return nullptr;
    }
    // Formats may differ as long as their blocks have equal size, because a copy moves raw bits
    // without conversion. A 4-byte RGBA8 texel can go to a 4-byte R32 float, but not to an 8-byte
    // RGBA16 one.
    const uint32_t fromBlock = GetDesc(from->format).blockSize, toBlock = GetDesc(target->format).blockSize;
    if (fromBlock != toBlock)
    {
        DebugStringToFilePrintf(kSource, __LINE__, kLogModeError,
                                "Graphics.CopyTexture can only copy between same texture format groups (OpenGL "
                                "internal formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
                                int(m_Api.GetFormatDesc(from->format).internalFormat), int(fromBlock),
                                int(m_Api.GetFormatDesc(target->format).internalFormat), int(toBlock));
        return nullptr;
    }
    return from;
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const GLESTexture* to = nullptr;
    const GLESTexture* from = CheckTextureCopy(source, destination, to);
    if (from == nullptr)
        return;
    // Slices are passed as depth for a volume and as layers for other targets, with the unused
    // count set to 1. A cube recorded with depth 6 copies 6 layers of depth 1, while a volume of
    // depth 32 copies 1 layer of depth 32.
    const bool volume = to->target == GL_TEXTURE_3D;
    const int32_t slices = std::max(1, from->depth);
    // Both sides start at element 0, mip 0 and the origin, and the extent and level count come
    // from the source, so the destination must be at least as large.
    m_Api.CopyTextureImage(from->texture, from->target, 0, 0, 0, 0, 0, to->texture, to->target, 0, 0, 0, 0, 0,
                           volume ? 1 : slices, from->mipCount, from->width, from->height, volume ? slices : 1);
}

void GfxDeviceGLES::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                       TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    const GLESTexture* to = nullptr;
    const GLESTexture* from = CheckTextureCopy(source, destination, to);
    if (from == nullptr)
        return;
    // The size is that of the source level, kept at 1 or more. For a 256x4 texture at mip 3, 256
    // >> 3 gives 32 and 4 >> 3 gives 0, which is raised to 1, so 32x1 is copied.
    m_Api.CopyTextureImage(from->texture, from->target, sourceElement, sourceMip, 0, 0, 0, to->texture, to->target,
                           destinationElement, destinationMip, 0, 0, 0, 1, 1, std::max(1, from->width >> sourceMip),
                           std::max(1, from->height >> sourceMip), 1);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, const RectInt& region,
                                      TextureID destination, int32_t destinationElement, int32_t destinationMip,
                                      int32_t x, int32_t y)
{
    const GLESTexture* to = nullptr;
    const GLESTexture* from = CheckTextureCopy(source, destination, to);
    if (from == nullptr)
        return;
    // A volume takes its element as the depth coordinate.
    m_Api.CopyTextureImage(from->texture, from->target, sourceElement, sourceMip, region.x, region.y, sourceElement,
                           to->texture, to->target, destinationElement, destinationMip, x, y, destinationElement, 1, 1,
                           region.width, region.height, 1);
}

// Ties the ID to a texture made outside the engine; the pointer's value is itself the GL name, not
// an address to read. The record's size, format and level count are not filled in here.
void GfxDeviceGLES::RegisterNativeTexture(TextureID id, void* nativeTexture)
{
    GLESTexture* texture = m_Textures.GetOrCreate(id);
    if (texture == nullptr)
        return;
    texture->texture = uint32_t(reinterpret_cast<uintptr_t>(nativeTexture));
    texture->target = m_Api.ResolveTextureTarget(2, texture->texture);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID id)
{
    GLESTexture* texture = m_Textures.Get(id);
    if (texture == nullptr)
        return;
    // The texture belongs to whoever made it: only the engine's references to it go.
    m_State.ForgetTexture(texture->texture);
    // Needed because the texture lives on: deleting a name would make GL drop its bindings in the
    // current context, but here that has to be done explicitly.
    m_Api.UnbindTexture(texture->texture);
    m_Textures.Remove(id);
}

void GfxDeviceGLES::SetTextureName(TextureID id, const char* name)
{
    if (const GLESTexture* texture = m_Textures.Get(id))
        m_Api.SetObjectLabel(kLabelTexture, texture->texture, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* base, const char* name)
{
    if (base == nullptr || !GetGraphicsCaps().gles.hasDebugLabels || (base->flags & kSurfaceNoStorage) != 0)
        return;
    const RenderSurfaceGLES& surface = *static_cast<RenderSurfaceGLES*>(base);
    // Surfaces without a texture ID are backed by a renderbuffer, which GL labels under a
    // different object type. Names of the two kinds can share the same number, so the type has to
    // match.
    if (surface.textureID == 0)
        m_Api.SetObjectLabel(kLabelRenderbuffer, surface.renderbuffer, name);
    else if (const GLESTexture* texture = m_Textures.Get(surface.textureID))
        m_Api.SetObjectLabel(kLabelTexture, texture->texture, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The GL name belongs to the data buffer behind the GfxBuffer; if there is none yet, the label
    // is dropped.
    const DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    if (data != nullptr)
        m_Api.SetObjectLabel(kLabelBuffer, data->GetName(), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr && name != nullptr)
        static_cast<GlslGpuProgramGLES*>(program)->SetName(name);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID id)
{
    const GLESTexture* texture = m_Textures.Get(id);
    // The GL name travels in the pointer's value, widened through uintptr_t, and must not be
    // dereferenced. An unknown ID gives null.
    return reinterpret_cast<void*>(uintptr_t(texture != nullptr ? texture->texture : 0));
}

void* GfxDeviceGLES::GetNativeBufferPointer(GfxBuffer* buffer)
{
    const DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    return reinterpret_cast<void*>(uintptr_t(data != nullptr ? data->GetName() : 0));
}

// Lets a plug-in supply the pixels in two steps: the begin event asks for them, the engine uploads
// level 0, and the end event tells the plug-in that it can release them.
void GfxDeviceGLES::IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateCallback callback, void* request)
{
    if (callback == nullptr || request == nullptr)
        return;
    PluginTextureUpdateRecord record(request);
    const GLESTexture* texture = m_Textures.Get(record.TextureID());
    if (texture == nullptr)
        return;
    // The texture's format and size must be in the record before the begin event, since the
    // callback gets its information from there.
    record.Fill(texture->format, uint32_t(texture->width), uint32_t(texture->height),
                uint32_t(GetRowSize(1, texture->format)));
    callback(record.BeginEvent(), record.CallbackData());
    // No data means there is nothing to upload, but the end event still follows, so each begin
    // event has its match. Width and height are read from the record after the callback, not taken
    // from the texture.
    if (const void* data = record.Data())
        m_Api.UploadTextureLevel(texture->texture, texture->target, 0, texture->format, 0,
                                 int32_t(record.Read(record.layout.width)), int32_t(record.Read(record.layout.height)),
                                 1, 0, data);
    callback(record.EndEvent(), record.CallbackData());
}
