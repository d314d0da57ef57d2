/*
 * Makes and frees the declarations the shared vertex declaration cache holds; creation and
 * DestroyVertexDeclaration both go through kMemGfxDevice, so a declaration must not be freed any
 * other way.
 */
#include "Runtime/GfxDevice/metal/VertexDeclarationCacheMetal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

VertexDeclarationCacheMetal::VertexDeclarationCacheMetal() : VertexDeclarationCache(GetGfxThreadingMode()) {}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return ZORVA_NEW_ALIGNED(VertexDeclarationMetal, kMemGfxDevice, 8)(layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    ZORVA_DELETE(declaration, kMemGfxDevice);
}
