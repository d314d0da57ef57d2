/*
 * Makes and frees the declarations the base cache asks for, both under the same memory label.
 */
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

VertexDeclarationCacheGLES::VertexDeclarationCacheGLES() : VertexDeclarationCache(GetGfxThreadingMode()) {}

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    // The alignment of 8 is passed explicitly; the layout is copied, so the declaration does not
    // depend on the caller's.
    return ZORVA_NEW_ALIGNED(VertexDeclarationGLES, kMemGfxDevice, 8)(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    ZORVA_DELETE(declaration, kMemGfxDevice);
}
