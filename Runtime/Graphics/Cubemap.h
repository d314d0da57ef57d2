#pragma once
// The cube map: a 2D texture whose six images are the square faces of a cube. It keeps the 2D texture's
// pixel storage, upload path and pixel access (the face is the image index) and uploads the six faces
// together. Cube maps always sample with clamped edges: the upload sets every wrap mode to clamp.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Cubemap : public Texture2D
{
    ZORVA_DECLARE_OBJECT(Cubemap, Texture2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);
    ~Cubemap() override;

    int32_t GetElementCount() const override { return 6; }
    int32_t GetDimension() const override { return kTexDimCube; }
    void FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t mipsToSkip) override;
    void UploadTexture(int32_t residentLevel = 0) override;
    void RebuildMipMap() override;

    // Six square faces of a graphics format; a mip count of -1 takes the chain the flags ask for. False after
    // an error message, the cube map unchanged.
    bool InitCubemap(int32_t width, int32_t height, uint32_t graphicsFormat, int32_t flags, int32_t mipCount,
                     void* nativeTexture);

    // The textures the faces were made from; kept with the stored form only.
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};
