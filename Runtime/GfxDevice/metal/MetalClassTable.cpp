/*
 * Resolves Metal descriptor classes by name into one file-level table. LoadMetalClassTable walks a
 * list that pairs a class name with a slot, and GetMetalClassTable hands out the filled table, so
 * loading has to come before the first descriptor is made.
 */
#include "Runtime/GfxDevice/metal/MetalClassTable.h"

#include "iOS/Bundle.h"

namespace
{
MetalClassTable s_MetalClasses;

struct MetalClassEntry
{
    const char* name;
    // A pointer to member: it names the slot without being tied to a table object.
    const ObjCClass* MetalClassTable::*slot;
};

const MetalClassEntry kMetalClassEntries[] = {
    {"MTLDepthStencilDescriptor", &MetalClassTable::depthStencilDescriptor},
    {"MTLStencilDescriptor", &MetalClassTable::stencilDescriptor},
    {"MTLRenderPipelineDescriptor", &MetalClassTable::renderPipelineDescriptor},
    {"MTLComputePipelineDescriptor", &MetalClassTable::computePipelineDescriptor},
    {"MTLRenderPipelineColorAttachmentDescriptor", &MetalClassTable::renderPipelineColorAttachmentDescriptor},
    {"MTLRenderPassDescriptor", &MetalClassTable::renderPassDescriptor},
    {"MTLRenderPassAttachmentDescriptor", &MetalClassTable::renderPassAttachmentDescriptor},
    {"MTLRenderPassColorAttachmentDescriptor", &MetalClassTable::renderPassColorAttachmentDescriptor},
    {"MTLRenderPassDepthAttachmentDescriptor", &MetalClassTable::renderPassDepthAttachmentDescriptor},
    {"MTLRenderPassStencilAttachmentDescriptor", &MetalClassTable::renderPassStencilAttachmentDescriptor},
    {"MTLSamplerDescriptor", &MetalClassTable::samplerDescriptor},
    {"MTLVertexDescriptor", &MetalClassTable::vertexDescriptor},
    {"MTLVertexAttributeDescriptor", &MetalClassTable::vertexAttributeDescriptor},
    {"MTLVertexBufferLayoutDescriptor", &MetalClassTable::vertexBufferLayoutDescriptor},
    {"MTLTextureDescriptor", &MetalClassTable::textureDescriptor},
    {"MTLCompileOptions", &MetalClassTable::compileOptions},
    {"MTLStageInputOutputDescriptor", &MetalClassTable::stageInputOutputDescriptor},
    {"MTLHeapDescriptor", &MetalClassTable::heapDescriptor},
    {"MTLBufferLayoutDescriptor", &MetalClassTable::bufferLayoutDescriptor},
    {"MTLAttributeDescriptor", &MetalClassTable::attributeDescriptor},
};
// Catches a row added or dropped by accident. A slot of the table without a row here would stay
// null.
static_assert(sizeof(kMetalClassEntries) / sizeof(kMetalClassEntries[0]) == 20);
} // namespace

void LoadMetalClassTable(ios::FrameworkBundle* metalBundle)
{
    // Member access binds tighter than .*, so entry.slot is read first and then applied to the
    // table. The cast turns both a missing class and an object of another kind into null. Every
    // listed slot is rewritten, so loading with a null bundle empties the table again.
    for (const MetalClassEntry& entry : kMetalClassEntries)
        s_MetalClasses.*entry.slot =
            metalBundle != nullptr ? dynamic_cast<const ObjCClass*>(metalBundle->classNamed(entry.name)) : nullptr;
}

const MetalClassTable& GetMetalClassTable()
{
    return s_MetalClasses;
}
