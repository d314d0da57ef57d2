/*
 * Turns encoder calls into queued commands that later run on the bytes of buffers and textures.
 * Calls pass through Encode, which records them and refuses them once the encoder has ended or its
 * command buffer is committed; accepted draws, dispatches and copies are checked, then stored as
 * closures that hold their own references. endEncoding closes the list and hands it to the command
 * buffer, or to the parent encoder for one part of a parallel pass. An MTLPass, shared by its
 * encoders and their commands, clears, poisons and resolves the attachments when those commands
 * run.
 */
#include "Metal/MTLCommandEncoder.h"

#include "Metal/MTLPixelFormatLayout.h"
#include "Metal/MTLValidation.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

namespace
{
// One image of an attachment: the bytes of (level, slice, depth plane) in its texture's storage.
struct AttachmentImage
{
    // Null means that no image was found; the other sizes are then zero as well, so a caller that
    // tests this pointer needs no further check.
    uint8_t* bytes = nullptr;
    // Bytes of the whole image with its samples: pixels * samples * pixelBytes.
    size_t size = 0;
    size_t pixelBytes = 0; // one sample
    size_t samples = 1;
    size_t pixels = 0; // width × height
};

// Call with the storage's mutex held.
AttachmentImage FindImage(const MTLTexture& texture, NSUInteger level, NSUInteger slice, NSUInteger depthPlane)
{
    AttachmentImage image;
    MTLTextureStorage& storage = texture.Storage();
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(texture.pixelFormat());
    // Discarded or unallocated storage has no planes, and block-compressed formats have no single
    // pixel to address, so both give the empty image.
    if (storage.planes.empty() || layout.bytesPerBlock == 0 || layout.blockWidth != 1 || layout.blockHeight != 1)
        return image;
    const size_t planeIndex = texture.PlaneIndex(level, slice);
    if (planeIndex >= storage.planes.size())
        return image;
    std::vector<uint8_t>& plane = storage.planes[planeIndex];
    const MTLSize size = texture.LevelSize(level);
    image.pixelBytes = layout.bytesPerBlock;
    image.samples = storage.samples;
    image.pixels = size.width * size.height;
    // For example, a 4x4 level with 4 samples of 4 bytes takes 16 * 4 * 4 = 256 bytes for one
    // depth plane.
    image.size = image.pixels * image.samples * image.pixelBytes;
    // The depth planes of a level lie one after the other in its storage plane. The whole
    // requested image has to fit; otherwise a fresh empty image is returned, because the sizes in
    // this one are already filled in.
    if (depthPlane >= size.depth || (depthPlane + 1) * image.size > plane.size())
        return AttachmentImage{};
    // The pointer goes into the storage's vector, so it holds just as long as the mutex is held
    // and the planes are not resized or discarded.
    image.bytes = plane.data() + depthPlane * image.size;
    return image;
}

// The bytes of each pixel that an attachment of its kind covers.
void AttachmentBytes(const MTLPassAttachment& attachment, size_t pixelBytes, size_t& offset, size_t& length)
{
    // Depth and stencil can share one pixel of a combined format, so each kind gets its own byte
    // range. Clearing, poisoning and resolving touch that range alone and leave the other half of
    // the pixel as it was.
    const MTLPixelFormat format = attachment.texture->pixelFormat();
    if (attachment.kind == MTLPassAttachment::kDepth)
        MTLDepthBytes(format, offset, length);
    else if (attachment.kind == MTLPassAttachment::kStencil)
        MTLStencilBytes(format, offset, length);
    else
    {
        offset = 0;
        length = pixelBytes;
    }
    // Keeps the range inside the pixel: with 8 bytes a pixel, offset 4 and length 8 become length
    // 4. When no image was found pixelBytes is 0, the length becomes 0 and nothing is touched.
    length = std::min(length, pixelBytes > offset ? pixelBytes - offset : 0);
}

// Overwrites the attachment's bytes with a fixed pattern wherever a pass leaves the contents
// undefined, so that code relying on them reads recognisable data and not the old picture.
void PoisonAttachment(const MTLPassAttachment& attachment)
{
    MTLTextureStorage& storage = attachment.texture->Storage();
    std::lock_guard<std::mutex> lock(storage.mutex);
    const AttachmentImage image =
        FindImage(*attachment.texture, attachment.level, attachment.slice, attachment.depthPlane);
    size_t offset = 0, length = 0;
    AttachmentBytes(attachment, image.pixelBytes, offset, length);
    // Each sample is treated as a pixel of its own, since the samples of one pixel lie side by
    // side. The pattern is indexed by the byte's position in the image, so it runs on across
    // pixels, and a depth or stencil range takes the pattern bytes that belong to its positions.
    for (size_t pixel = 0; image.bytes != nullptr && pixel < image.pixels * image.samples; ++pixel)
        for (size_t at = pixel * image.pixelBytes + offset; at < pixel * image.pixelBytes + offset + length; ++at)
            image.bytes[at] = kMTLPoisonPattern[at % sizeof(kMTLPoisonPattern)];
}

// Builds one cleared sample in a small buffer, then copies the bytes that belong to this
// attachment's kind over every sample of the image. Formats it has no encoding for return before
// the copy and keep their contents.
void ClearAttachment(const MTLPassAttachment& attachment)
{
    const MTLPixelFormat format = attachment.texture->pixelFormat();
    MTLTextureStorage& storage = attachment.texture->Storage();
    std::lock_guard<std::mutex> lock(storage.mutex);
    const AttachmentImage image =
        FindImage(*attachment.texture, attachment.level, attachment.slice, attachment.depthPlane);
    if (image.bytes == nullptr)
        return;
    // Zeroed and one full sample wide; only the range from offset to offset + length is copied out
    // of it at the end.
    std::vector<uint8_t> value(image.pixelBytes, 0);
    size_t offset = 0, length = 0;
    AttachmentBytes(attachment, image.pixelBytes, offset, length);
    if (attachment.kind == MTLPassAttachment::kColor)
    {
        // Formats without a plain layout keep their bytes.
        if (!MTLIsPlainPixelFormat(format))
            return;
        MTLWritePlainColor(format, attachment.clearColor, value.data());
    }
    else if (attachment.kind == MTLPassAttachment::kDepth)
    {
        if (format == MTLPixelFormatDepth16Unorm)
        {
            // Clamped to 0..1 and rounded to the nearest step: 0.5 gives 32767.5 + 0.5 = 32768,
            // and 1.0 gives 65535. Without the clamp, a value outside the range would not fit the
            // 16 bits.
            const uint16_t depth = uint16_t(std::clamp(attachment.clearDepth, 0.0, 1.0) * 65535.0 + 0.5);
            std::memcpy(value.data(), &depth, 2);
        }
        else if (format == MTLPixelFormatDepth32Float || format == MTLPixelFormatDepth32Float_Stencil8)
        {
            // The float is stored unclamped at the start of the sample, while the copy below
            // starts at offset. The two agree as long as the depth bytes of these formats come
            // first in the pixel.
            const float depth = float(attachment.clearDepth);
            std::memcpy(value.data(), &depth, 4);
        }
        else
            return;
    }
    else
        value[offset] = uint8_t(attachment.clearStencil & 0xFF);
    // The prototype is read at the same offset at which the pixel is written. In a combined format
    // a depth clear therefore leaves the stencil byte alone, and the reverse.
    for (size_t pixel = 0; pixel < image.pixels * image.samples; ++pixel)
        std::memcpy(image.bytes + pixel * image.pixelBytes + offset, value.data() + offset, length);
}

// Colours of plain formats are averaged over the samples; everything else takes sample 0.
void ResolveAttachment(const MTLPassAttachment& attachment)
{
    // Works in two steps, each under one lock: the source is reduced to one sample a pixel in a
    // temporary buffer, then the buffer is copied to the target. The two storage mutexes are not
    // held together, so no lock order is needed between the textures.
    MTLTexture* source = attachment.texture.get();
    MTLTexture* target = attachment.resolveTexture.get();
    // Without a resolve texture, or with one of another format, the target keeps its contents.
    if (target == nullptr || target->pixelFormat() != source->pixelFormat())
        return;
    const MTLPixelFormat format = source->pixelFormat();
    MTLTextureStorage& from = source->Storage();
    MTLTextureStorage& to = target->Storage();
    std::vector<uint8_t> resolved;
    size_t pixelBytes = 0, offset = 0, length = 0;
    {
        std::lock_guard<std::mutex> lock(from.mutex);
        const AttachmentImage image = FindImage(*source, attachment.level, attachment.slice, attachment.depthPlane);
        if (image.bytes == nullptr)
            return;
        pixelBytes = image.pixelBytes;
        AttachmentBytes(attachment, pixelBytes, offset, length);
        // One sample for each pixel, tightly packed, whatever the sample count of the source.
        resolved.assign(image.pixels * pixelBytes, 0);
        const bool average = attachment.kind == MTLPassAttachment::kColor && MTLIsPlainPixelFormat(format);
        for (size_t pixel = 0; pixel < image.pixels; ++pixel)
        {
            // Samples are grouped by pixel: with 4 samples of 4 bytes, pixel 3 starts at byte 3 *
            // 4 * 4 = 48 and its samples follow at 48, 52, 56 and 60.
            const uint8_t* samples = image.bytes + pixel * image.samples * pixelBytes;
            if (!average)
            {
                std::memcpy(resolved.data() + pixel * pixelBytes, samples, pixelBytes);
                continue;
            }
            // The average is taken on the decoded channels and encoded again at the end. Four
            // samples with red 1, 1, 0 and 0 add 0.25 + 0.25 + 0 + 0 and store 0.5.
            float sum[4] = {};
            for (size_t s = 0; s < image.samples; ++s)
            {
                float color[4];
                MTLReadPlainColor(format, samples + s * pixelBytes, color);
                for (int c = 0; c < 4; ++c)
                    sum[c] += color[c] / float(image.samples);
            }
            MTLWritePlainColor(format, sum, resolved.data() + pixel * pixelBytes);
        }
    }
    std::lock_guard<std::mutex> lock(to.mutex);
    const AttachmentImage image =
        FindImage(*target, attachment.resolveLevel, attachment.resolveSlice, attachment.resolveDepthPlane);
    // The target must have one sample a pixel and as many bytes as the buffer; a resolve level of
    // another size is left untouched, so the copy cannot run past either side.
    if (image.bytes == nullptr || image.samples != 1 || image.pixels * pixelBytes != resolved.size())
        return;
    // Copies the range of this attachment's kind alone, so a depth resolve into a combined format
    // keeps the target's stencil bytes.
    for (size_t pixel = 0; pixel < image.pixels; ++pixel)
        std::memcpy(image.bytes + pixel * pixelBytes + offset, resolved.data() + pixel * pixelBytes + offset, length);
}

// A box filter from each level to the next, for the plain formats.
void GenerateMipmaps(MTLTexture& texture)
{
    // Levels are built in rising order within each slice, because each one is computed from the
    // level written just before it. Other formats and multisampled textures keep the levels they
    // have.
    const MTLPixelFormat format = texture.pixelFormat();
    MTLTextureStorage& storage = texture.Storage();
    if (!MTLIsPlainPixelFormat(format) || storage.samples != 1)
        return;
    const size_t pixelBytes = MTLGetPixelFormatLayout(format).bytesPerBlock;
    // Held for the whole chain, so the CPU cannot see or change a half-built set of levels through
    // the same mutex.
    std::lock_guard<std::mutex> lock(storage.mutex);
    if (storage.planes.empty())
        return;
    for (NSUInteger slice = 0; slice < texture.SliceCount(); ++slice)
        for (NSUInteger level = 1; level < texture.mipmapLevelCount(); ++level)
        {
            const MTLSize big = texture.LevelSize(level - 1), small = texture.LevelSize(level);
            const std::vector<uint8_t>& source = storage.planes[texture.PlaneIndex(level - 1, slice)];
            std::vector<uint8_t>& target = storage.planes[texture.PlaneIndex(level, slice)];
            for (NSUInteger z = 0; z < small.depth; ++z)
                for (NSUInteger y = 0; y < small.height; ++y)
                    for (NSUInteger x = 0; x < small.width; ++x)
                    {
                        float sum[4] = {};
                        int count = 0;
                        // A dimension of the larger level that is already 1 contributes one texel,
                        // the others two. Texel (1, 0) of a 2x2 level averages (2, 0), (3, 0), (2,
                        // 1) and (3, 1) of the 4x4 level above it; in a 4x1 level just two texels
                        // count.
                        for (NSUInteger dz = 0; dz < (big.depth > 1 ? 2u : 1u); ++dz)
                            for (NSUInteger dy = 0; dy < (big.height > 1 ? 2u : 1u); ++dy)
                                for (NSUInteger dx = 0; dx < (big.width > 1 ? 2u : 1u); ++dx)
                                {
                                    // Clamping to the last texel keeps the read inside the larger
                                    // level whatever sizes the two levels report.
                                    const NSUInteger sx = std::min(2 * x + dx, big.width - 1);
                                    const NSUInteger sy = std::min(2 * y + dy, big.height - 1);
                                    const NSUInteger sz = std::min(2 * z + dz, big.depth - 1);
                                    float color[4];
                                    MTLReadPlainColor(
                                        format, source.data() + ((sz * big.height + sy) * big.width + sx) * pixelBytes,
                                        color);
                                    for (int c = 0; c < 4; ++c)
                                        sum[c] += color[c];
                                    ++count;
                                }
                        // Divides by the texels really read, which can be 1, 2, 4 or 8, so that
                        // flat levels keep their brightness.
                        for (float& value : sum)
                            value /= float(count);
                        MTLWritePlainColor(format, sum,
                                           target.data() + ((z * small.height + y) * small.width + x) * pixelBytes);
                    }
        }
}

// The bytes a buffer-to-texture or texture-to-buffer copy touches in the buffer.
NSUInteger BufferImageBytes(const MTLTexture& texture, MTLSize size, NSUInteger bytesPerRow, NSUInteger bytesPerImage)
{
    // Rows as the format stores them, as RegionRows counts them; an empty region touches no bytes
    // and must not reach the subtractions below, which would wrap.
    const NSUInteger rows = texture.RegionRows(size.height);
    if (size.depth == 0 || rows == 0)
        return 0;
    // The last row and the last image count without their padding, so a buffer may end right after
    // the last texel. For one image of 64 rows, 256 bytes apart and 200 bytes long, that is 63 *
    // 256 + 200 = 16328 bytes and not 16384.
    return (size.depth - 1) * bytesPerImage + (rows - 1) * bytesPerRow + texture.RegionRowBytes(size.width);
}

// Written as a subtraction after the first test, because offset + length could wrap around and
// look small. With size 128 and offset 100, a length of 28 fits and 29 does not; a zero length at
// the very end fits.
bool RangeInside(NSUInteger offset, NSUInteger length, NSUInteger size)
{
    return offset <= size && length <= size - offset;
}

// Compares the pipeline's attachment formats and sample count with those of the pass. All format
// differences go into one report, the sample count into another. It reports and returns nothing,
// so the draw is still encoded.
void ReportPipelineDifferences(const MTLRenderPipelineState& pipeline, const MTLPass& pass, uint64_t encoder,
                               const char* selector)
{
    const MTLRenderPipelineDescriptor& descriptor = pipeline.Descriptor();
    std::string differences;
    for (NSUInteger i = 0; i < 8; ++i)
        if (pipeline.ColorFormat(i) != pass.colorFormats[i])
            differences += " colour " + std::to_string(i) + ": " + std::to_string(pipeline.ColorFormat(i)) +
                           " against " + std::to_string(pass.colorFormats[i]) + ";";
    if (descriptor.depthAttachmentPixelFormat() != pass.depthFormat)
        differences += " depth: " + std::to_string(descriptor.depthAttachmentPixelFormat()) + " against " +
                       std::to_string(pass.depthFormat) + ";";
    if (descriptor.stencilAttachmentPixelFormat() != pass.stencilFormat)
        differences += " stencil: " + std::to_string(descriptor.stencilAttachmentPixelFormat()) + " against " +
                       std::to_string(pass.stencilFormat) + ";";
    if (!differences.empty())
        MTLValidation::Report(MTLValidationRule::kPipelineFormat, encoder,
                              pipeline.description() + " in " + selector + ":" + differences);
    if (descriptor.sampleCount() != pass.sampleCount)
        MTLValidation::Report(MTLValidationRule::kPipelineSampleCount, encoder,
                              pipeline.description() + " in " + selector + ": " +
                                  std::to_string(descriptor.sampleCount()) + " samples against the pass's " +
                                  std::to_string(pass.sampleCount));
}

// Runs one draw or dispatch: digests what it reads, checks for CPU writes since it was encoded, then counts its
// writes.
struct ReadCommand
{
    // A snapshot of one draw or dispatch, filled while encoding and called once the command buffer
    // runs. It holds the resources by strong reference and the inline bytes by shared pointer, so
    // later changes to the encoder's bindings do not reach it.
    uint64_t commandBuffer = 0, encoder = 0;
    std::string selector;
    std::vector<MTLReadRange> reads;
    std::vector<StrongRef<MTLResource>> writes;

    void operator()() const
    {
        MTLCommandDigest digest;
        digest.commandBuffer = commandBuffer;
        digest.encoder = encoder;
        digest.selector = selector;
        for (const MTLReadRange& read : reads)
        {
            // Inline bytes are digested from the copy made when they were set; everything else is
            // digested from the resource as it is now, after the commands before this one have
            // run.
            const uint64_t now = read.bytes ? MTLExecution::DigestBytes(read.bytes->data(), read.bytes->size())
                                            : read.resource->Digest(read.offset, read.length);
            // A changed digest alone proves nothing, as an earlier command may have written the
            // range. If the write count is still the one noted at encoding, no GPU write can
            // explain the change and the CPU made it. Noted count 3 and now 3 with other bytes is
            // reported; now 4 is not. A CPU write of the same bytes leaves the digest equal and
            // passes.
            if (read.checkHazard && now != read.encodedDigest &&
                read.resource->GPUWriteCount() == read.encodedGPUWrites)
                MTLValidation::Report(MTLValidationRule::kCPUWriteWhileGPUReads, read.resource->objectNumber(),
                                      read.resource->description() + " (" + read.use + " " +
                                          std::to_string(read.index) + ", bytes " + std::to_string(read.offset) +
                                          " to " + std::to_string(read.offset + read.length) + ") changed after " +
                                          selector + " was encoded and before it ran");
            MTLRangeDigest range;
            range.use = read.use;
            range.index = read.index;
            // Inline bytes have no resource and are listed under object number 0.
            range.resource = read.resource ? read.resource->objectNumber() : 0;
            range.offset = read.offset;
            range.length = read.length;
            range.digest = now;
            digest.ranges.push_back(range);
        }
        // Counted after all reads, so a command that both reads and writes a buffer is checked
        // against the count before its own write. Commands encoded earlier but run later then see
        // a higher count and do not blame the CPU.
        for (const StrongRef<MTLResource>& written : writes)
            written->NoteGPUWrite();
        MTLExecution::AddDigest(std::move(digest));
    }
};

void AddRead(ReadCommand& command, const std::string& use, NSUInteger index, MTLResource* resource,
             std::shared_ptr<const std::vector<uint8_t>> bytes, NSUInteger offset, NSUInteger length)
{
    // Adds one range to the command and, for shared storage, notes the digest and write count at
    // encoding. ReadCommand compares them with the values it finds when it runs, so this has to be
    // called while encoding.
    MTLReadRange read;
    read.use = use;
    read.index = index;
    read.resource = resource;
    read.bytes = std::move(bytes);
    read.offset = offset;
    // Inline bytes are read whole and the caller's length is ignored for them. It must be taken
    // from read.bytes, since the parameter has been moved from.
    read.length = read.bytes ? read.bytes->size() : length;
    // Shared storage is what the CPU writes directly; textures keep theirs under a lock the CPU also takes.
    read.checkHazard = resource != nullptr && resource->storageMode() == MTLStorageModeShared;
    if (read.checkHazard)
    {
        // Reads the range's bytes at once, so the offset and length have to be clamped to the
        // buffer before they arrive here; BoundLength and the index and indirect checks do that.
        read.encodedDigest = resource->Digest(offset, length);
        read.encodedGPUWrites = resource->GPUWriteCount();
    }
    command.reads.push_back(std::move(read));
}

// A buffer binding's range of `size` bytes (0: to the end), clamped to the buffer and reported when it is not
// inside it.
NSUInteger BoundLength(const MTLBufferBinding& binding, NSUInteger size, const std::string& use, NSUInteger index,
                       uint64_t encoder, const char* selector)
{
    // Inline bytes are used in full, whatever size was asked for; a slot with neither a buffer nor
    // bytes has length 0.
    if (!binding.buffer)
        return binding.bytes ? binding.bytes->size() : 0;
    const NSUInteger length = binding.buffer->length();
    // An offset at or past the end leaves nothing, and the test keeps the subtraction from
    // wrapping. With a buffer of 256 bytes, offset 200 leaves 56 and offset 300 leaves 0.
    const NSUInteger available = binding.offset < length ? length - binding.offset : 0;
    if (size == 0)
        return available;
    // The report does not stop the command: the shortened range is returned, so that digesting
    // stays inside the buffer. Asking for 64 bytes where 56 are left is reported and gives 56.
    if (size > available)
        MTLValidation::Report(MTLValidationRule::kBufferOffset, encoder,
                              std::string(selector) + ": " + use + " " + std::to_string(index) + " reads " +
                                  std::to_string(size) + " bytes from offset " + std::to_string(binding.offset) +
                                  " of " + binding.buffer->description() + ", " + std::to_string(length) +
                                  " bytes long");
    return std::min(size, available);
}

// What a function reads and writes through the stage's bindings.
void AddFunctionAccess(ReadCommand& command, const MTLFunction* function, const MTLStageBindings& stage,
                       const char* stageName, uint64_t encoder, const char* selector)
{
    // A pipeline may lack a stage's function, such as a depth-only pipeline without a fragment
    // function; it then adds no access.
    if (function == nullptr)
        return;
    // Follows the function's declared arguments and not the slots. What is bound but not declared
    // is neither digested nor checked, and what is declared but not bound is passed over without a
    // report.
    for (const MTLArgumentDeclaration& argument : function->Declaration().arguments)
    {
        if (argument.kind == MTLArgumentDeclaration::kBuffer && argument.index < kMTLMaxBufferArguments)
        {
            const MTLBufferBinding& binding = stage.buffers[argument.index];
            if (!binding.IsBound())
                continue;
            const std::string use = std::string(stageName) + " buffer";
            const NSUInteger length = BoundLength(binding, argument.dataSize, use, argument.index, encoder, selector);
            AddRead(command, use, argument.index, binding.buffer.get(), binding.bytes, binding.offset, length);
            // A writable buffer is listed as a read and as a write, since it counts for both.
            // Inline bytes have no resource whose writes could be counted.
            if (argument.writable && binding.buffer)
                command.writes.push_back(StrongRef<MTLResource>(binding.buffer.get()));
        }
        else if (argument.kind == MTLArgumentDeclaration::kTexture && argument.index < MTLStageBindings::kTextures)
        {
            MTLTexture* texture = stage.textures[argument.index].get();
            if (texture == nullptr)
                continue;
            // A texture is named as a whole, with no byte range of its own.
            AddRead(command, std::string(stageName) + " texture", argument.index, texture, nullptr, 0, 0);
            if (argument.writable)
                command.writes.push_back(StrongRef<MTLResource>(texture));
        }
    }
}

// Reports each aliasable resource once per command, even when several slots name it. The set is
// touched last in the condition, so only resources that are aliasable enter it. Every written
// resource is also among the reads, so the writes need no pass of their own.
void CheckResourcesNotAliasable(const ReadCommand& command)
{
    std::set<const MTLResource*> seen;
    for (const MTLReadRange& read : command.reads)
        if (read.resource && read.resource->isAliasable() && seen.insert(read.resource.get()).second)
            MTLValidation::Report(MTLValidationRule::kAliasedResourceUsed, read.resource->objectNumber(),
                                  read.resource->description() + " used by " + command.selector +
                                      " after makeAliasable");
}

// Finds the smallest and largest index by reading the index buffer while the draw is encoded;
// DrawIndexed turns them into the vertex range. The caller must have checked that the indices lie
// inside the buffer, as nothing is checked here. Indices 4, 9 and 6 give 4 and 9.
void ReadIndexRange(const MTLBuffer& buffer, NSUInteger offset, NSUInteger count, MTLIndexType type, NSUInteger& lowest,
                    NSUInteger& highest)
{
    const NSUInteger size = type == MTLIndexTypeUInt16 ? 2 : 4;
    std::lock_guard<std::mutex> lock(buffer.BytesMutex());
    lowest = ~NSUInteger(0);
    highest = 0;
    for (NSUInteger i = 0; i < count; ++i)
    {
        uint32_t index = 0;
        // The value is zeroed for each index, so that copying 2 bytes of a 16-bit index leaves the
        // upper half 0; this relies on a little-endian CPU. memcpy also avoids any demand on the
        // pointer's alignment.
        std::memcpy(&index, buffer.Bytes() + offset + i * size, size);
        lowest = std::min<NSUInteger>(lowest, index);
        highest = std::max<NSUInteger>(highest, index);
    }
    // With no indices the loop leaves the starting maximum in lowest, which would be useless as a
    // first vertex; both results become 0.
    if (count == 0)
        lowest = 0;
}
} // namespace

// Encoders.

const ObjCClass& MTLCommandEncoder::Class()
{
    // A static inside the function is built on first use, so the encoder classes below can name
    // this one as their parent whatever order their own statics are created in.
    static const ObjCClass s_Class(
        "MTLCommandEncoder", nullptr,
        {"setLabel:", "endEncoding", "pushDebugGroup:", "popDebugGroup", "insertDebugSignpost:"});
    return s_Class;
}

MTLCommandEncoder::MTLCommandEncoder(const ObjCClass& cls, MTLCommandBuffer* commandBuffer)
    : NSObject(cls), m_CommandBuffer(commandBuffer), m_Device(commandBuffer->device())
{
}

// The gate for encoding calls: it records the selector with its arguments and tells whether the
// call may take effect. Callers return or skip their state change on false, so that a refused call
// leaves no command behind.
bool MTLCommandEncoder::Encode(const char* selector, std::vector<MTLRecordedValue> arguments)
{
    // Recorded before the checks, so the log also shows calls that are then refused.
    Message(selector, std::move(arguments));
    // Tested before the command buffer's state: an encoder that has ended and whose buffer is
    // committed gets the report about endEncoding.
    if (m_Ended)
    {
        MTLValidation::Report(MTLValidationRule::kEncodeAfterEnd, objectNumber(),
                              description() + ": " + selector + " after endEncoding");
        return false;
    }
    if (m_CommandBuffer == nullptr || m_CommandBuffer->IsCommitted())
    {
        MTLValidation::Report(MTLValidationRule::kEncodeAfterCommit, objectNumber(),
                              description() + ": " + selector + " after its command buffer was committed");
        return false;
    }
    return true;
}

// Reports the use but does not prevent it; the callers go on and encode the command.
void MTLCommandEncoder::CheckNotAliasable(const MTLResource* resource, const char* selector) const
{
    if (resource != nullptr && resource->isAliasable())
        MTLValidation::Report(MTLValidationRule::kAliasedResourceUsed, resource->objectNumber(),
                              resource->description() + " used by " + selector + " after makeAliasable");
}

// The way out for an encoder that belongs directly to its command buffer. MTLRenderCommandEncoder
// overrides it, because the parts of a parallel pass go to their parent first.
void MTLCommandEncoder::HandOver(std::vector<MTLCommand>& commands)
{
    m_CommandBuffer->EncoderEnded(this, commands);
}

void MTLCommandEncoder::endEncoding()
{
    if (!Encode("endEncoding", {}))
        return;
    // Has to come before m_Ended is set and the list is handed over: here the subclasses add their
    // closing commands, such as the end of a pass. A second endEncoding is refused by Encode
    // above, so the closing commands are added once.
    WillEnd();
    m_Ended = true;
    // The command buffer lets go of the encoder here: nothing of this object may be touched afterwards.
    HandOver(m_Commands);
}

// Debug groups and signposts are recorded by Encode and add no command, so they have no effect
// when the command buffer runs.
void MTLCommandEncoder::pushDebugGroup(const std::string& name)
{
    Encode("pushDebugGroup:", {name});
}

void MTLCommandEncoder::popDebugGroup()
{
    Encode("popDebugGroup", {});
}

void MTLCommandEncoder::insertDebugSignpost(const std::string& name)
{
    Encode("insertDebugSignpost:", {name});
}

// Passes.

std::shared_ptr<MTLPass> MTLPass::Make(const MTLRenderPassDescriptor* descriptor, uint64_t encoder)
{
    // Copies what the pass needs out of the descriptor, so later changes to the descriptor do not
    // reach it. Most rule breaks are reported and the attachment is kept; one whose level, slice
    // or depth plane does not exist is left out.
    if (descriptor == nullptr)
        return nullptr;
    auto pass = std::make_shared<MTLPass>();
    pass->encoder = encoder;
    // Appends one attachment, or nothing when it has no texture or lies outside it. It returns no
    // result, so the callers look at the end of the list to learn whether anything was added.
    const auto addAttachment =
        [&](const MTLRenderPassAttachmentDescriptor* source, MTLPassAttachment::Kind kind, NSUInteger index)
    {
        if (source == nullptr || source->texture() == nullptr)
            return;
        MTLPassAttachment attachment;
        attachment.kind = kind;
        attachment.index = index;
        attachment.texture = source->texture();
        attachment.level = source->level();
        attachment.slice = source->slice();
        attachment.depthPlane = source->depthPlane();
        attachment.loadAction = source->loadAction();
        attachment.storeAction = source->storeAction();
        attachment.resolveTexture = source->resolveTexture();
        attachment.resolveLevel = source->resolveLevel();
        attachment.resolveSlice = source->resolveSlice();
        attachment.resolveDepthPlane = source->resolveDepthPlane();
        const MTLTexture& texture = *attachment.texture;
        // The order matters: the level is known to exist before its size is asked for.
        if (attachment.level >= texture.mipmapLevelCount() || attachment.slice >= texture.SliceCount() ||
            attachment.depthPlane >= texture.LevelSize(attachment.level).depth)
        {
            MTLValidation::Report(MTLValidationRule::kAttachmentSize, encoder,
                                  texture.description() + ": attachment level, slice or depth plane outside it");
            return;
        }
        pass->attachments.push_back(attachment);
    };
    for (NSUInteger i = 0; i < 8; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor* color = descriptor->colorAttachments()->Made(i);
        addAttachment(color, MTLPassAttachment::kColor, i);
        // Makes sure that the last entry is the one just added. If attachment 0 was accepted and
        // attachment 1 left out, the last entry has index 0, and without the comparison it would
        // take over the clear colour of attachment 1.
        if (color != nullptr && !pass->attachments.empty() &&
            pass->attachments.back().kind == MTLPassAttachment::kColor && pass->attachments.back().index == i)
        {
            const MTLClearColor clear = color->clearColor();
            MTLPassAttachment& added = pass->attachments.back();
            added.clearColor[0] = float(clear.red);
            added.clearColor[1] = float(clear.green);
            added.clearColor[2] = float(clear.blue);
            added.clearColor[3] = float(clear.alpha);
            pass->colorFormats[i] = added.texture->pixelFormat();
        }
    }
    if (const MTLRenderPassDepthAttachmentDescriptor* depth = descriptor->MadeDepthAttachment())
    {
        // The size before the call shows whether the depth attachment was accepted; if not, the
        // last entry is a colour attachment that must keep its values. The stencil attachment
        // below is handled the same way.
        const size_t before = pass->attachments.size();
        addAttachment(depth, MTLPassAttachment::kDepth, 0);
        if (pass->attachments.size() > before)
        {
            pass->attachments.back().clearDepth = depth->clearDepth();
            pass->depthFormat = pass->attachments.back().texture->pixelFormat();
        }
    }
    if (const MTLRenderPassStencilAttachmentDescriptor* stencil = descriptor->MadeStencilAttachment())
    {
        const size_t before = pass->attachments.size();
        addAttachment(stencil, MTLPassAttachment::kStencil, 0);
        if (pass->attachments.size() > before)
        {
            pass->attachments.back().clearStencil = stencil->clearStencil();
            pass->stencilFormat = pass->attachments.back().texture->pixelFormat();
        }
    }

    // The descriptor's count, or 1 when it is 0, serves a pass without attachments. As soon as
    // there is one, the first attachment's texture decides.
    pass->sampleCount = descriptor->defaultRasterSampleCount() != 0 ? descriptor->defaultRasterSampleCount() : 1;
    const MTLPassAttachment* first = nullptr;
    for (const MTLPassAttachment& attachment : pass->attachments)
    {
        const MTLTexture& texture = *attachment.texture;
        if (first == nullptr)
        {
            // The first accepted attachment, colour before depth before stencil, also sets the
            // size against which the others are compared.
            first = &attachment;
            pass->sampleCount = texture.sampleCount();
        }
        // Render-target usage, equal sizes, single-sample resolve textures.
        for (const MTLTexture* used : {attachment.texture.get(), attachment.resolveTexture.get()})
            if (used != nullptr && (used->usage() & MTLTextureUsageRenderTarget) == 0)
                MTLValidation::Report(MTLValidationRule::kAttachmentUsage, encoder,
                                      used->description() + " is an attachment without render-target usage");
        // Sizes are those of the chosen levels and not of the textures: level 1 of a 512x512
        // texture matches level 0 of a 256x256 one.
        const MTLSize size = texture.LevelSize(attachment.level);
        const MTLSize firstSize = first->texture->LevelSize(first->level);
        if (size.width != firstSize.width || size.height != firstSize.height)
            MTLValidation::Report(MTLValidationRule::kAttachmentSize, encoder,
                                  texture.description() + " is " + std::to_string(size.width) + "x" +
                                      std::to_string(size.height) + ", " + first->texture->description() + " " +
                                      std::to_string(firstSize.width) + "x" + std::to_string(firstSize.height));
        if (attachment.resolveTexture && attachment.resolveTexture->sampleCount() > 1)
            MTLValidation::Report(MTLValidationRule::kResolveTextureMultisampled, encoder,
                                  attachment.resolveTexture->description() + " resolves with " +
                                      std::to_string(attachment.resolveTexture->sampleCount()) + " samples");
        // Memoryless contents come from nowhere.
        if (texture.IsMemoryless() && attachment.loadAction == MTLLoadActionLoad)
            MTLValidation::Report(MTLValidationRule::kMemorylessLoadStore, encoder,
                                  texture.description() + " is memoryless and loads with MTLLoadActionLoad");
        for (const MTLTexture* used : {attachment.texture.get(), attachment.resolveTexture.get()})
            if (used != nullptr && used->isAliasable())
                MTLValidation::Report(MTLValidationRule::kAliasedResourceUsed, used->objectNumber(),
                                      used->description() + " is an attachment after makeAliasable");
    }
    return pass;
}

// Points into the attachments vector, so the result is lost when the vector grows. Null when the
// pass has no such attachment.
MTLPassAttachment* MTLPass::Find(MTLPassAttachment::Kind kind, NSUInteger index)
{
    for (MTLPassAttachment& attachment : attachments)
        if (attachment.kind == kind && attachment.index == index)
            return &attachment;
    return nullptr;
}

// The pass is shared with the commands already queued, and End reads the action when it runs, so
// the last value set before the encoding ends applies to the whole pass. An attachment that the
// pass lacks is ignored.
void MTLPass::SetStoreAction(MTLPassAttachment::Kind kind, NSUInteger index, MTLStoreAction action)
{
    if (MTLPassAttachment* attachment = Find(kind, index))
        attachment->storeAction = action;
}

// Called when encoding ends and not in Make, because the store actions can still be changed on the
// encoders until then. A memoryless texture may drop its contents or resolve them into another
// texture, but not keep them.
void MTLPass::CheckStoreActions() const
{
    for (const MTLPassAttachment& attachment : attachments)
        if (attachment.texture->IsMemoryless() && attachment.storeAction != MTLStoreActionDontCare &&
            attachment.storeAction != MTLStoreActionMultisampleResolve)
            MTLValidation::Report(MTLValidationRule::kMemorylessLoadStore, encoder,
                                  attachment.texture->description() + " is memoryless and stores with action " +
                                      std::to_string(attachment.storeAction));
}

// Prepares the attachments before the first draw: clears them, poisons what the load action leaves
// undefined, and keeps the bytes otherwise. It runs as a command, so it sees the textures as the
// earlier commands left them.
void MTLPass::Begin() const
{
    for (const MTLPassAttachment& attachment : attachments)
    {
        // Memoryless textures get their storage for the duration of the pass. It must exist before
        // clearing or poisoning, as both do nothing without planes.
        if (attachment.texture->IsMemoryless())
            attachment.texture->Storage().Allocate();
        if (attachment.loadAction == MTLLoadActionClear)
            ClearAttachment(attachment);
        else if (attachment.loadAction == MTLLoadActionDontCare || attachment.texture->IsMemoryless())
            PoisonAttachment(attachment);
        // Counted as a GPU write even when the contents were loaded unchanged, so reads encoded
        // before the pass do not take its effect for a CPU write.
        attachment.texture->NoteGPUWrite();
    }
}

// Resolves, then poisons what is not stored. Memoryless storage is discarded in a second loop:
// depth and stencil can name the same texture, and discarding it after the first of them would
// take the bytes away from the other.
void MTLPass::End() const
{
    for (const MTLPassAttachment& attachment : attachments)
    {
        const MTLStoreAction store = attachment.storeAction;
        // The resolve comes first, because the poisoning below overwrites the samples it averages.
        if (store == MTLStoreActionMultisampleResolve || store == MTLStoreActionStoreAndMultisampleResolve)
        {
            ResolveAttachment(attachment);
            if (attachment.resolveTexture)
                attachment.resolveTexture->NoteGPUWrite();
        }
        // Every action other than these three leaves the texture undefined. With
        // MTLStoreActionMultisampleResolve the resolve texture has the picture by now, while the
        // multisampled source is poisoned.
        if (store != MTLStoreActionStore && store != MTLStoreActionStoreAndMultisampleResolve &&
            store != MTLStoreActionCustomSampleDepthStore)
            PoisonAttachment(attachment);
        attachment.texture->NoteGPUWrite();
    }
    // Memoryless contents end with their pass.
    for (const MTLPassAttachment& attachment : attachments)
        if (attachment.texture->IsMemoryless())
            attachment.texture->Storage().Discard();
}

// Render encoders.

const ObjCClass& MTLRenderCommandEncoder::Class()
{
    static const ObjCClass s_Class(
        "MTLRenderCommandEncoder", &MTLCommandEncoder::Class(),
        {"setRenderPipelineState:",
         "setVertexBuffer:offset:atIndex:",
         "setVertexBuffers:offsets:withRange:",
         "setVertexBufferOffset:atIndex:",
         "setVertexBytes:length:atIndex:",
         "setFragmentBuffer:offset:atIndex:",
         "setFragmentBuffers:offsets:withRange:",
         "setFragmentBufferOffset:atIndex:",
         "setFragmentBytes:length:atIndex:",
         "setVertexTexture:atIndex:",
         "setVertexTextures:withRange:",
         "setFragmentTexture:atIndex:",
         "setFragmentTextures:withRange:",
         "setVertexSamplerState:atIndex:",
         "setVertexSamplerStates:withRange:",
         "setFragmentSamplerState:atIndex:",
         "setFragmentSamplerStates:withRange:",
         "setDepthStencilState:",
         "setStencilReferenceValue:",
         "setCullMode:",
         "setFrontFacingWinding:",
         "setDepthBias:slopeScale:clamp:",
         "setDepthClipMode:",
         "setTriangleFillMode:",
         "setViewport:",
         "setScissorRect:",
         "setBlendColorRed:green:blue:alpha:",
         "setColorStoreAction:atIndex:",
         "setDepthStoreAction:",
         "setStencilStoreAction:",
         "setTessellationFactorBuffer:offset:instanceStride:",
         "setTessellationFactorScale:",
         "updateFence:afterStages:",
         "waitForFence:beforeStages:",
         "drawPrimitives:vertexStart:vertexCount:",
         "drawPrimitives:vertexStart:vertexCount:instanceCount:",
         "drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:",
         "drawPrimitives:indirectBuffer:indirectBufferOffset:",
         "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:",
         "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:",
         "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:baseVertex:"
         "baseInstance:",
         "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:",
         "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:"});
    return s_Class;
}

// The parent is null for an encoder opened directly on the command buffer. Otherwise it is
// retained, because this encoder hands its commands to the parent when it ends and the parent must
// still exist then; the destructor gives the reference back.
MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer* commandBuffer, std::shared_ptr<MTLPass> pass,
                                                 MTLParallelRenderCommandEncoder* parent)
    : MTLCommandEncoder(Class(), commandBuffer), m_Pass(std::move(pass)), m_Parent(Retain(parent))
{
}

MTLRenderCommandEncoder::~MTLRenderCommandEncoder()
{
    Release(m_Parent);
}

void MTLRenderCommandEncoder::WillEnd()
{
    // One of several encoders of a parallel pass must not end the pass, or the attachments would
    // be resolved and poisoned while the others still have draws to run. The parent adds that
    // command once, after all of them.
    if (m_Parent != nullptr)
        return;
    m_Pass->CheckStoreActions();
    // The closure takes its own share of the pass and not the encoder, which may be gone when the
    // command runs.
    const std::shared_ptr<MTLPass> pass = m_Pass;
    AddCommand([pass] { pass->End(); });
}

void MTLRenderCommandEncoder::HandOver(std::vector<MTLCommand>& commands)
{
    // Commands of a parallel pass wait in the parent's slot for this encoder until the parent
    // itself ends.
    if (m_Parent != nullptr)
        m_Parent->SubEncoderEnded(this, commands);
    else
        MTLCommandEncoder::HandOver(commands);
}

// The state is kept for the draws that follow; setting null makes them fail with a report. Formats
// are compared at each draw and not here.
void MTLRenderCommandEncoder::setRenderPipelineState(MTLRenderPipelineState* state)
{
    if (Encode("setRenderPipelineState:", {static_cast<const NSObject*>(state)}))
        m_Pipeline = state;
}

void MTLRenderCommandEncoder::SetBuffer(MTLStageBindings& stage, const char* stageName, MTLBuffer* buffer,
                                        NSUInteger offset, NSUInteger index)
{
    // An index past the table is dropped without a report, after the call itself has been
    // recorded.
    if (index >= kMTLMaxBufferArguments)
        return;
    // Offsets inside their buffer.
    if (buffer != nullptr && offset >= buffer->length())
        MTLValidation::Report(MTLValidationRule::kBufferOffset, objectNumber(),
                              description() + ": " + stageName + " buffer " + std::to_string(index) + " at offset " +
                                  std::to_string(offset) + " of " + buffer->description() + ", " +
                                  std::to_string(buffer->length()) + " bytes long");
    // Replaces the whole binding, including inline bytes set earlier at this index. A buffer with
    // a bad offset is bound too, and BoundLength then cuts its range to nothing.
    stage.buffers[index] = MTLBufferBinding{StrongRef<MTLBuffer>(buffer), offset, nullptr};
}

void MTLRenderCommandEncoder::setVertexBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index)
{
    if (Encode("setVertexBuffer:offset:atIndex:", {static_cast<const NSObject*>(buffer), offset, index}))
        SetBuffer(m_Vertex, "vertex", buffer, offset, index);
}

// Recorded as one call and then applied slot by slot, so each buffer's offset is checked. Both
// arrays must hold range.length entries.
void MTLRenderCommandEncoder::setVertexBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, NSRange range)
{
    if (!Encode("setVertexBuffers:offsets:withRange:",
                {static_cast<const void*>(buffers), static_cast<const void*>(offsets), range}))
        return;
    for (NSUInteger i = 0; i < range.length; ++i)
        SetBuffer(m_Vertex, "vertex", buffers[i], offsets[i], range.location + i);
}

void MTLRenderCommandEncoder::setVertexBufferOffset(NSUInteger offset, NSUInteger index)
{
    // The index is tested here as well as in SetBuffer, because the current buffer is read from
    // the table before that call.
    if (Encode("setVertexBufferOffset:atIndex:", {offset, index}) && index < kMTLMaxBufferArguments)
        SetBuffer(m_Vertex, "vertex", m_Vertex.buffers[index].buffer.get(), offset, index);
}

void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, NSUInteger length, NSUInteger index)
{
    if (!Encode("setVertexBytes:length:atIndex:", {bytes, length, index}) || index >= kMTLMaxBufferArguments)
        return;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    // The bytes are copied now, so the caller may reuse its memory at once. The copy is constant
    // and shared: draws that use it keep it alive after the slot is set to something else, and
    // they all read the same values.
    m_Vertex.buffers[index] = MTLBufferBinding{StrongRef<MTLBuffer>(), 0,
                                               std::make_shared<const std::vector<uint8_t>>(begin, begin + length)};
}

void MTLRenderCommandEncoder::setFragmentBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index)
{
    if (Encode("setFragmentBuffer:offset:atIndex:", {static_cast<const NSObject*>(buffer), offset, index}))
        SetBuffer(m_Fragment, "fragment", buffer, offset, index);
}

void MTLRenderCommandEncoder::setFragmentBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, NSRange range)
{
    if (!Encode("setFragmentBuffers:offsets:withRange:",
                {static_cast<const void*>(buffers), static_cast<const void*>(offsets), range}))
        return;
    for (NSUInteger i = 0; i < range.length; ++i)
        SetBuffer(m_Fragment, "fragment", buffers[i], offsets[i], range.location + i);
}

void MTLRenderCommandEncoder::setFragmentBufferOffset(NSUInteger offset, NSUInteger index)
{
    if (Encode("setFragmentBufferOffset:atIndex:", {offset, index}) && index < kMTLMaxBufferArguments)
        SetBuffer(m_Fragment, "fragment", m_Fragment.buffers[index].buffer.get(), offset, index);
}

void MTLRenderCommandEncoder::setFragmentBytes(const void* bytes, NSUInteger length, NSUInteger index)
{
    if (!Encode("setFragmentBytes:length:atIndex:", {bytes, length, index}) || index >= kMTLMaxBufferArguments)
        return;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_Fragment.buffers[index] = MTLBufferBinding{StrongRef<MTLBuffer>(), 0,
                                                 std::make_shared<const std::vector<uint8_t>>(begin, begin + length)};
}

void MTLRenderCommandEncoder::setVertexTexture(MTLTexture* texture, NSUInteger index)
{
    if (Encode("setVertexTexture:atIndex:", {static_cast<const NSObject*>(texture), index}) &&
        index < MTLStageBindings::kTextures)
        m_Vertex.textures[index] = texture;
}

void MTLRenderCommandEncoder::setVertexTextures(MTLTexture* const* textures, NSRange range)
{
    if (!Encode("setVertexTextures:withRange:", {static_cast<const void*>(textures), range}))
        return;
    // Entries that would land past the last slot are dropped, which also ends the reading of the
    // caller's array. With a range that starts two slots before the end, two textures are bound
    // and the rest ignored.
    for (NSUInteger i = 0; i < range.length && range.location + i < MTLStageBindings::kTextures; ++i)
        m_Vertex.textures[range.location + i] = textures[i];
}

void MTLRenderCommandEncoder::setFragmentTexture(MTLTexture* texture, NSUInteger index)
{
    if (Encode("setFragmentTexture:atIndex:", {static_cast<const NSObject*>(texture), index}) &&
        index < MTLStageBindings::kTextures)
        m_Fragment.textures[index] = texture;
}

void MTLRenderCommandEncoder::setFragmentTextures(MTLTexture* const* textures, NSRange range)
{
    if (!Encode("setFragmentTextures:withRange:", {static_cast<const void*>(textures), range}))
        return;
    for (NSUInteger i = 0; i < range.length && range.location + i < MTLStageBindings::kTextures; ++i)
        m_Fragment.textures[range.location + i] = textures[i];
}

void MTLRenderCommandEncoder::setVertexSamplerState(MTLSamplerState* sampler, NSUInteger index)
{
    if (Encode("setVertexSamplerState:atIndex:", {static_cast<const NSObject*>(sampler), index}) &&
        index < MTLStageBindings::kSamplers)
        m_Vertex.samplers[index] = sampler;
}

void MTLRenderCommandEncoder::setVertexSamplerStates(MTLSamplerState* const* samplers, NSRange range)
{
    if (!Encode("setVertexSamplerStates:withRange:", {static_cast<const void*>(samplers), range}))
        return;
    for (NSUInteger i = 0; i < range.length && range.location + i < MTLStageBindings::kSamplers; ++i)
        m_Vertex.samplers[range.location + i] = samplers[i];
}

void MTLRenderCommandEncoder::setFragmentSamplerState(MTLSamplerState* sampler, NSUInteger index)
{
    if (Encode("setFragmentSamplerState:atIndex:", {static_cast<const NSObject*>(sampler), index}) &&
        index < MTLStageBindings::kSamplers)
        m_Fragment.samplers[index] = sampler;
}

void MTLRenderCommandEncoder::setFragmentSamplerStates(MTLSamplerState* const* samplers, NSRange range)
{
    if (!Encode("setFragmentSamplerStates:withRange:", {static_cast<const void*>(samplers), range}))
        return;
    for (NSUInteger i = 0; i < range.length && range.location + i < MTLStageBindings::kSamplers; ++i)
        m_Fragment.samplers[range.location + i] = samplers[i];
}

void MTLRenderCommandEncoder::setDepthStencilState(MTLDepthStencilState* state)
{
    Encode("setDepthStencilState:", {static_cast<const NSObject*>(state)});
    m_DepthStencil = state;
}

// Recorded by Encode and kept in no field. The same holds for the setters that follow, down to the
// blend colour: they add no command and have no part in what a draw digests.
void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    Encode("setStencilReferenceValue:", {value});
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    Encode("setCullMode:", {mode});
}

void MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding winding)
{
    Encode("setFrontFacingWinding:", {winding});
}

void MTLRenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float clamp)
{
    Encode("setDepthBias:slopeScale:clamp:", {depthBias, slopeScale, clamp});
}

void MTLRenderCommandEncoder::setDepthClipMode(MTLDepthClipMode mode)
{
    Encode("setDepthClipMode:", {mode});
}

void MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode)
{
    Encode("setTriangleFillMode:", {mode});
}

void MTLRenderCommandEncoder::setViewport(const MTLViewport& viewport)
{
    Encode("setViewport:", {viewport});
}

void MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& rect)
{
    Encode("setScissorRect:", {rect});
}

void MTLRenderCommandEncoder::setBlendColor(float red, float green, float blue, float alpha)
{
    Encode("setBlendColorRed:green:blue:alpha:", {red, green, blue, alpha});
}

// Changes the pass itself, so on an encoder of a parallel pass it applies to the parent's pass and
// all its encoders.
void MTLRenderCommandEncoder::setColorStoreAction(MTLStoreAction action, NSUInteger index)
{
    if (Encode("setColorStoreAction:atIndex:", {action, index}))
        m_Pass->SetStoreAction(MTLPassAttachment::kColor, index, action);
}

void MTLRenderCommandEncoder::setDepthStoreAction(MTLStoreAction action)
{
    if (Encode("setDepthStoreAction:", {action}))
        m_Pass->SetStoreAction(MTLPassAttachment::kDepth, 0, action);
}

void MTLRenderCommandEncoder::setStencilStoreAction(MTLStoreAction action)
{
    if (Encode("setStencilStoreAction:", {action}))
        m_Pass->SetStoreAction(MTLPassAttachment::kStencil, 0, action);
}

void MTLRenderCommandEncoder::setTessellationFactorBuffer(MTLBuffer* buffer, NSUInteger offset,
                                                          NSUInteger instanceStride)
{
    Encode("setTessellationFactorBuffer:offset:instanceStride:",
           {static_cast<const NSObject*>(buffer), offset, instanceStride});
}

void MTLRenderCommandEncoder::setTessellationFactorScale(float scale)
{
    Encode("setTessellationFactorScale:", {scale});
}

// Fences are recorded and add no command. Commands run one after the other on one completion
// thread, so there is nothing to wait for.
void MTLRenderCommandEncoder::updateFence(MTLFence* fence, MTLRenderStages afterStages)
{
    Encode("updateFence:afterStages:", {static_cast<const NSObject*>(fence), afterStages});
}

void MTLRenderCommandEncoder::waitForFence(MTLFence* fence, MTLRenderStages beforeStages)
{
    Encode("waitForFence:beforeStages:", {static_cast<const NSObject*>(fence), beforeStages});
}

// The common end of all draws. It collects what the draw reads through vertex layouts, shader
// arguments, index buffer and indirect buffer, in that order, and queues the result as a
// ReadCommand. A missing pipeline drops the draw; the other problems found here are reported and
// the draw is still queued.
void MTLRenderCommandEncoder::Draw(const char* selector, DrawCounts counts, const MTLBuffer* indexBuffer,
                                   NSUInteger indexOffset, NSUInteger indexLength, const MTLBuffer* indirectBuffer,
                                   NSUInteger indirectOffset, NSUInteger indirectLength)
{
    const uint64_t encoder = objectNumber();
    if (!m_Pipeline)
    {
        MTLValidation::Report(MTLValidationRule::kDrawWithoutPipeline, encoder,
                              description() + ": " + selector + " without a render pipeline state");
        return;
    }
    ReportPipelineDifferences(*m_Pipeline, *m_Pass, encoder, selector);
    const MTLRenderPipelineDescriptor& pipeline = m_Pipeline->Descriptor();

    ReadCommand command;
    command.commandBuffer = CommandBuffer()->objectNumber();
    command.encoder = encoder;
    command.selector = selector;

    // Every layout the vertex descriptor uses has its buffer.
    if (const MTLVertexDescriptor* vertexDescriptor = pipeline.vertexDescriptor())
    {
        // Several attributes often come from one buffer; the set makes each layout count once and
        // visits them in rising index order.
        std::set<NSUInteger> layouts;
        for (NSUInteger i = 0; i < kMTLMaxVertexAttributes; ++i)
        {
            const MTLVertexAttributeDescriptor* attribute = vertexDescriptor->attributes()->Made(i);
            if (attribute != nullptr && attribute->format() != MTLVertexFormatInvalid &&
                attribute->bufferIndex() < kMTLMaxBufferArguments)
                layouts.insert(attribute->bufferIndex());
        }
        for (NSUInteger index : layouts)
        {
            const MTLBufferBinding& binding = m_Vertex.buffers[index];
            // The other layouts are still checked, and the draw goes on without this range.
            if (!binding.IsBound())
            {
                MTLValidation::Report(MTLValidationRule::kVertexBufferUnbound, encoder,
                                      description() + ": " + selector + " with no buffer at vertex layout " +
                                          std::to_string(index));
                continue;
            }
            // A layout that was not set up counts as stride 0, stepping per vertex at rate 1. A
            // rate of 0 becomes 1 as well, as it is a divisor below.
            const MTLVertexBufferLayoutDescriptor* layout = vertexDescriptor->layouts()->Made(index);
            const NSUInteger stride = layout != nullptr ? layout->stride() : 0;
            const MTLVertexStepFunction step =
                layout != nullptr ? layout->stepFunction() : MTLVertexStepFunctionPerVertex;
            // For per-instance data the division rounds up, since a started step needs its
            // element: instanceEnd 5 at rate 2 reads (5 + 2 - 1) / 2 = 3 strides. The range starts
            // at the first element, so the instances before the base instance are included.
            const NSUInteger rate = layout != nullptr && layout->stepRate() != 0 ? layout->stepRate() : 1;
            // The vertices or instances the draw reads; to the end of the buffer when the counts are on the GPU
            // (indirect draws), per patch, or without a stride.
            NSUInteger start = 0, size = 0;
            const bool toEnd = counts.unknownCounts || stride == 0 || step == MTLVertexStepFunctionPerPatch;
            if (step == MTLVertexStepFunctionPerVertex || step == MTLVertexStepFunctionPerPatchControlPoint)
            {
                // A draw of 3 vertices from vertex 10 with a stride of 32 starts 320 bytes into
                // the binding and reads 96.
                start = counts.firstVertex * stride;
                size = counts.vertexCount * stride;
            }
            else if (step == MTLVertexStepFunctionPerInstance)
                size = (counts.instanceEnd + rate - 1) / rate * stride;
            else
                size = stride;
            // Size 0 has a special meaning for BoundLength: to the end of the buffer. A draw that
            // really reads nothing, such as one with no vertices, must therefore be left out here,
            // or it would be digested as reading the whole rest of the buffer.
            if (toEnd)
                start = size = 0;
            else if (size == 0)
                continue; // nothing to read
            // A copy, so that moving the offset to the first vertex leaves the encoder's binding
            // as it was for the next draw. For inline bytes the whole block is digested, whatever
            // the offset.
            MTLBufferBinding shifted = binding;
            shifted.offset += start;
            const NSUInteger length = BoundLength(shifted, size, "vertex layout", index, encoder, selector);
            AddRead(command, "vertex layout", index, binding.buffer.get(), binding.bytes, shifted.offset, length);
        }
    }
    AddFunctionAccess(command, pipeline.vertexFunction(), m_Vertex, "vertex", encoder, selector);
    AddFunctionAccess(command, pipeline.fragmentFunction(), m_Fragment, "fragment", encoder, selector);
    // The const_cast is needed because the read range holds a strong reference to a non-const
    // resource; the bytes are not changed through it.
    if (indexBuffer != nullptr)
        AddRead(command, "index buffer", 0, const_cast<MTLBuffer*>(indexBuffer), nullptr, indexOffset, indexLength);
    if (indirectBuffer != nullptr)
        AddRead(command, "indirect buffer", 0, const_cast<MTLBuffer*>(indirectBuffer), nullptr, indirectOffset,
                indirectLength);
    CheckResourcesNotAliasable(command);
    // From here on the command stands alone: it has its own references, so binding other buffers
    // for the next draw does not alter it.
    AddCommand(std::move(command));
}

namespace
{
// Index offsets are multiples of the index size and the indices lie inside their buffer.
bool CheckIndexBuffer(const MTLRenderCommandEncoder& encoder, const char* selector, const MTLBuffer* buffer,
                      NSUInteger offset, NSUInteger count, MTLIndexType type)
{
    // Returns false after a report, and the callers then drop the draw. The test must come before
    // anything reads the index buffer.
    if (buffer == nullptr)
    {
        MTLValidation::Report(MTLValidationRule::kBufferOffset, encoder.objectNumber(),
                              encoder.description() + ": " + selector + " without an index buffer");
        return false;
    }
    const NSUInteger size = type == MTLIndexTypeUInt16 ? 2 : 4;
    // Offset 6 is right for 16-bit indices and wrong for 32-bit ones.
    if (offset % size != 0)
    {
        MTLValidation::Report(MTLValidationRule::kIndexOffsetAlignment, encoder.objectNumber(),
                              encoder.description() + ": " + selector + " index offset " + std::to_string(offset) +
                                  " is not a multiple of " + std::to_string(size));
        return false;
    }
    // Zero indices pass for any offset up to the end of the buffer; the indirect draw uses this,
    // as its count is unknown while encoding.
    if (!RangeInside(offset, count * size, buffer->length()))
    {
        MTLValidation::Report(MTLValidationRule::kBufferOffset, encoder.objectNumber(),
                              encoder.description() + ": " + selector + " reads " + std::to_string(count) +
                                  " indices from offset " + std::to_string(offset) + " of " + buffer->description() +
                                  ", " + std::to_string(buffer->length()) + " bytes long");
        return false;
    }
    return true;
}

// A missing buffer, an offset that is not a multiple of 4 and arguments that run past the end
// share one report. Draws and dispatches both use it, and the length checked must be the length
// they later add as a read.
bool CheckIndirectBuffer(const NSObject& encoder, const char* selector, const MTLBuffer* buffer, NSUInteger offset,
                         NSUInteger length)
{
    if (buffer != nullptr && offset % 4 == 0 && RangeInside(offset, length, buffer->length()))
        return true;
    MTLValidation::Report(MTLValidationRule::kBufferOffset, encoder.objectNumber(),
                          encoder.description() + ": " + selector + " indirect arguments at offset " +
                              std::to_string(offset) + " outside their buffer or unaligned");
    return false;
}
} // namespace

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount)
{
    // The same selector string goes to Encode and to Draw, so the recorded call, the reports and
    // the digest can be matched by name.
    const char* selector = "drawPrimitives:vertexStart:vertexCount:";
    if (Encode(selector, {type, vertexStart, vertexCount}))
        Draw(selector, DrawCounts{vertexStart, vertexCount, 1, false}, nullptr, 0, 0, nullptr, 0, 0);
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount,
                                             NSUInteger instanceCount)
{
    const char* selector = "drawPrimitives:vertexStart:vertexCount:instanceCount:";
    if (Encode(selector, {type, vertexStart, vertexCount, instanceCount}))
        Draw(selector, DrawCounts{vertexStart, vertexCount, instanceCount, false}, nullptr, 0, 0, nullptr, 0, 0);
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, NSUInteger vertexStart, NSUInteger vertexCount,
                                             NSUInteger instanceCount, NSUInteger baseInstance)
{
    const char* selector = "drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance:";
    // DrawCounts takes the end of the instance range and not its length: base instance 2 with 3
    // instances gives 5. The draws without a base pass the plain count, which is the same with
    // base 0.
    if (Encode(selector, {type, vertexStart, vertexCount, instanceCount, baseInstance}))
        Draw(selector, DrawCounts{vertexStart, vertexCount, baseInstance + instanceCount, false}, nullptr, 0, 0,
             nullptr, 0, 0);
}

void MTLRenderCommandEncoder::drawPrimitivesIndirect(MTLPrimitiveType type, MTLBuffer* indirectBuffer,
                                                     NSUInteger indirectBufferOffset)
{
    const char* selector = "drawPrimitives:indirectBuffer:indirectBufferOffset:";
    if (!Encode(selector, {type, static_cast<const NSObject*>(indirectBuffer), indirectBufferOffset}) ||
        !CheckIndirectBuffer(*this, selector, indirectBuffer, indirectBufferOffset, 16))
        return;
    // The true counts lie in the indirect buffer and may be written by an earlier command, so they
    // are marked unknown and Draw takes the vertex layouts to the end of their buffers.
    Draw(selector, DrawCounts{0, 0, 1, true}, nullptr, 0, 0, indirectBuffer, indirectBufferOffset, 16);
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount,
                                                    MTLIndexType indexType, MTLBuffer* indexBuffer,
                                                    NSUInteger indexBufferOffset)
{
    const char* selector = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:";
    if (Encode(selector, {type, indexCount, indexType, static_cast<const NSObject*>(indexBuffer), indexBufferOffset}))
        DrawIndexed(selector, indexCount, indexType, indexBuffer, indexBufferOffset, 1, 0, 0);
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount,
                                                    MTLIndexType indexType, MTLBuffer* indexBuffer,
                                                    NSUInteger indexBufferOffset, NSUInteger instanceCount)
{
    const char* selector = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:";
    if (Encode(selector, {type, indexCount, indexType, static_cast<const NSObject*>(indexBuffer), indexBufferOffset,
                          instanceCount}))
        DrawIndexed(selector, indexCount, indexType, indexBuffer, indexBufferOffset, instanceCount, 0, 0);
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, NSUInteger indexCount,
                                                    MTLIndexType indexType, MTLBuffer* indexBuffer,
                                                    NSUInteger indexBufferOffset, NSUInteger instanceCount,
                                                    NSInteger baseVertex, NSUInteger baseInstance)
{
    const char* selector =
        "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:baseVertex:"
        "baseInstance:";
    if (Encode(selector, {type, indexCount, indexType, static_cast<const NSObject*>(indexBuffer), indexBufferOffset,
                          instanceCount, baseVertex, baseInstance}))
        DrawIndexed(selector, indexCount, indexType, indexBuffer, indexBufferOffset, instanceCount, baseVertex,
                    baseInstance);
}

void MTLRenderCommandEncoder::DrawIndexed(const char* selector, NSUInteger indexCount, MTLIndexType indexType,
                                          MTLBuffer* indexBuffer, NSUInteger indexBufferOffset,
                                          NSUInteger instanceCount, NSInteger baseVertex, NSUInteger baseInstance)
{
    // Must come first: ReadIndexRange and the digest read the indices without testing the range
    // again.
    if (!CheckIndexBuffer(*this, selector, indexBuffer, indexBufferOffset, indexCount, indexType))
        return;
    NSUInteger lowest = 0, highest = 0;
    // The range comes from the indices as they are now, while encoding. If the CPU changes them
    // before the draw runs, the digest comparison of the index buffer in ReadCommand notices it.
    ReadIndexRange(*indexBuffer, indexBufferOffset, indexCount, indexType, lowest, highest);
    // Signed, because baseVertex may be negative: lowest 4 with base -4 gives 0, and a sum below 0
    // is cut to 0 in the next step.
    const NSInteger first = NSInteger(lowest) + baseVertex;
    // Covers every vertex between the smallest and the largest index, used or not. Indices 4 to 9
    // with base 10 give first vertex 14 and 9 - 4 + 1 = 6 vertices. Without indices the count is
    // 0, and Draw leaves the per-vertex layouts out.
    DrawCounts counts{first > 0 ? NSUInteger(first) : 0, indexCount != 0 ? highest - lowest + 1 : 0,
                      baseInstance + instanceCount, false};
    Draw(selector, counts, indexBuffer, indexBufferOffset, indexCount * (indexType == MTLIndexTypeUInt16 ? 2 : 4),
         nullptr, 0, 0);
}

void MTLRenderCommandEncoder::drawIndexedPrimitivesIndirect(MTLPrimitiveType type, MTLIndexType indexType,
                                                            MTLBuffer* indexBuffer, NSUInteger indexBufferOffset,
                                                            MTLBuffer* indirectBuffer, NSUInteger indirectBufferOffset)
{
    const char* selector =
        "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:";
    // The checks run from left to right and stop at the first failure. The index buffer is checked
    // with a count of 0, for its presence, alignment and offset, since the real count is in the
    // indirect buffer.
    if (!Encode(selector, {type, indexType, static_cast<const NSObject*>(indexBuffer), indexBufferOffset,
                           static_cast<const NSObject*>(indirectBuffer), indirectBufferOffset}) ||
        !CheckIndexBuffer(*this, selector, indexBuffer, indexBufferOffset, 0, indexType) ||
        !CheckIndirectBuffer(*this, selector, indirectBuffer, indirectBufferOffset, 20))
        return;
    // Any index up to the end of the buffer may be used, so all of them count as read. The check
    // above has shown that the offset is not past the end, so the subtraction cannot wrap.
    Draw(selector, DrawCounts{0, 0, 1, true}, indexBuffer, indexBufferOffset, indexBuffer->length() - indexBufferOffset,
         indirectBuffer, indirectBufferOffset, 20);
}

void MTLRenderCommandEncoder::drawPatches(NSUInteger numberOfPatchControlPoints, NSUInteger patchStart,
                                          NSUInteger patchCount, MTLBuffer* patchIndexBuffer,
                                          NSUInteger patchIndexBufferOffset, NSUInteger instanceCount,
                                          NSUInteger baseInstance)
{
    const char* selector =
        "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:";
    if (!Encode(selector,
                {numberOfPatchControlPoints, patchStart, patchCount, static_cast<const NSObject*>(patchIndexBuffer),
                 patchIndexBufferOffset, instanceCount, baseInstance}))
        return;
    // Stays 0 without a patch index buffer, and Draw then adds no such read.
    NSUInteger indexLength = 0;
    if (patchIndexBuffer != nullptr)
    {
        // Patch indices take 4 bytes each, which is why they are checked as MTLIndexTypeUInt32: 10
        // patches read 40 bytes.
        indexLength = patchCount * 4;
        if (!CheckIndexBuffer(*this, selector, patchIndexBuffer, patchIndexBufferOffset, patchCount,
                              MTLIndexTypeUInt32))
            return;
    }
    // Counts are in control points: starting at patch 2 with 5 patches of 3 points gives first
    // vertex 6 and 15 vertices. With a patch index buffer the indices choose the patches, so the
    // range is marked unknown and the layouts are read to their end.
    DrawCounts counts{patchStart * numberOfPatchControlPoints, patchCount * numberOfPatchControlPoints,
                      baseInstance + instanceCount, patchIndexBuffer != nullptr};
    Draw(selector, counts, patchIndexBuffer, patchIndexBufferOffset, indexLength, nullptr, 0, 0);
}

// Parallel render encoders.

const ObjCClass& MTLParallelRenderCommandEncoder::Class()
{
    static const ObjCClass s_Class(
        "MTLParallelRenderCommandEncoder", &MTLCommandEncoder::Class(),
        {"renderCommandEncoder", "setColorStoreAction:atIndex:", "setDepthStoreAction:", "setStencilStoreAction:"});
    return s_Class;
}

MTLParallelRenderCommandEncoder::MTLParallelRenderCommandEncoder(MTLCommandBuffer* commandBuffer,
                                                                 std::shared_ptr<MTLPass> pass)
    : MTLCommandEncoder(Class(), commandBuffer), m_Pass(std::move(pass))
{
}

MTLRenderCommandEncoder* MTLParallelRenderCommandEncoder::renderCommandEncoder()
{
    if (!Encode("renderCommandEncoder", {}))
        return nullptr;
    // The new encoder shares this pass and keeps this encoder as its parent.
    MTLRenderCommandEncoder* encoder = new MTLRenderCommandEncoder(CommandBuffer(), m_Pass, this);
    // The slot is reserved when the encoder is created, which fixes the order of execution: if A
    // is created before B, A's commands run first even when B ends first.
    m_SubEncoders.emplace_back(encoder->objectNumber(), std::vector<MTLCommand>());
    return Autorelease(encoder);
}

void MTLParallelRenderCommandEncoder::SubEncoderEnded(MTLRenderCommandEncoder* encoder,
                                                      std::vector<MTLCommand>& commands)
{
    // Fills the slot reserved under the encoder's object number. Slots exist until this encoder
    // ends, so each sub-encoder has to end before its parent; commands that find no slot are
    // cleared below and do not run.
    for (auto& sub : m_SubEncoders)
        if (sub.first == encoder->objectNumber())
            sub.second = std::move(commands);
    // A vector that was moved from has no guaranteed contents, so it is emptied explicitly.
    commands.clear();
}

// Sets the same shared pass as the setters on the sub-encoders; the call made last wins.
void MTLParallelRenderCommandEncoder::setColorStoreAction(MTLStoreAction action, NSUInteger index)
{
    if (Encode("setColorStoreAction:atIndex:", {action, index}))
        m_Pass->SetStoreAction(MTLPassAttachment::kColor, index, action);
}

void MTLParallelRenderCommandEncoder::setDepthStoreAction(MTLStoreAction action)
{
    if (Encode("setDepthStoreAction:", {action}))
        m_Pass->SetStoreAction(MTLPassAttachment::kDepth, 0, action);
}

void MTLParallelRenderCommandEncoder::setStencilStoreAction(MTLStoreAction action)
{
    if (Encode("setStencilStoreAction:", {action}))
        m_Pass->SetStoreAction(MTLPassAttachment::kStencil, 0, action);
}

void MTLParallelRenderCommandEncoder::WillEnd()
{
    // Joins the parts in the order of their creation, followed by the single command that ends the
    // pass. A sub-encoder that has not ended has an empty slot and adds nothing.
    for (auto& sub : m_SubEncoders)
        for (MTLCommand& command : sub.second)
            AddCommand(std::move(command));
    m_SubEncoders.clear();
    // Checked after the parts are collected, when no setter can change a store action any more.
    m_Pass->CheckStoreActions();
    const std::shared_ptr<MTLPass> pass = m_Pass;
    AddCommand([pass] { pass->End(); });
}

// Blit encoders.

const ObjCClass& MTLBlitCommandEncoder::Class()
{
    static const ObjCClass s_Class(
        "MTLBlitCommandEncoder", &MTLCommandEncoder::Class(),
        {"copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size:",
         "copyFromBuffer:sourceOffset:sourceBytesPerRow:sourceBytesPerImage:sourceSize:toTexture:destinationSlice:"
         "destinationLevel:destinationOrigin:",
         "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:"
         "destinationLevel:destinationOrigin:",
         "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toBuffer:destinationOffset:"
         "destinationBytesPerRow:destinationBytesPerImage:",
         "fillBuffer:range:value:", "generateMipmapsForTexture:", "optimizeContentsForGPUAccess:", "updateFence:",
         "waitForFence:"});
    return s_Class;
}

MTLBlitCommandEncoder::MTLBlitCommandEncoder(MTLCommandBuffer* commandBuffer)
    : MTLCommandEncoder(Class(), commandBuffer)
{
}

namespace
{
// Returns false in every case, so a check can report and fail in one statement.
bool ReportCopyRegion(const NSObject& encoder, const char* selector, const std::string& what)
{
    MTLValidation::Report(MTLValidationRule::kCopyRegion, encoder.objectNumber(),
                          encoder.description() + ": " + selector + " " + what);
    return false;
}

bool CheckTextureRegion(const NSObject& encoder, const char* selector, const MTLTexture* texture, NSUInteger slice,
                        NSUInteger level, const MTLRegion& region)
{
    if (texture == nullptr)
        return ReportCopyRegion(encoder, selector, "without a texture");
    // Take care with the order: this function takes slice before level, ContainsRegion takes level
    // before slice. Both are plain integers, so the compiler would not notice a swap.
    if (!texture->ContainsRegion(region, level, slice))
        return ReportCopyRegion(encoder, selector,
                                "region outside level " + std::to_string(level) + " slice " + std::to_string(slice) +
                                    " of " + texture->description());
    return true;
}

bool CheckBufferRange(const NSObject& encoder, const char* selector, const MTLBuffer* buffer, NSUInteger offset,
                      NSUInteger length)
{
    if (buffer == nullptr)
        return ReportCopyRegion(encoder, selector, "without a buffer");
    // An empty range is accepted up to the very end of the buffer.
    if (!RangeInside(offset, length, buffer->length()))
        return ReportCopyRegion(encoder, selector,
                                std::to_string(length) + " bytes at offset " + std::to_string(offset) + " outside " +
                                    buffer->description() + ", " + std::to_string(buffer->length()) + " bytes long");
    return true;
}
} // namespace

void MTLBlitCommandEncoder::copyFromBuffer(MTLBuffer* source, NSUInteger sourceOffset, MTLBuffer* destination,
                                           NSUInteger destinationOffset, NSUInteger size)
{
    const char* selector = "copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size:";
    // Both ranges are checked while encoding, and the command copies without looking again. A call
    // that fails a check is recorded and reported but leaves no command.
    if (!Encode(selector, {static_cast<const NSObject*>(source), sourceOffset,
                           static_cast<const NSObject*>(destination), destinationOffset, size}) ||
        !CheckBufferRange(*this, selector, source, sourceOffset, size) ||
        !CheckBufferRange(*this, selector, destination, destinationOffset, size))
        return;
    CheckNotAliasable(source, selector);
    CheckNotAliasable(destination, selector);
    // The closure holds these references, so both buffers live until the copy has run, even if the
    // caller lets go of them right after encoding.
    StrongRef<MTLBuffer> from(source), to(destination);
    AddCommand(
        [from, to, sourceOffset, destinationOffset, size]
        {
            // Copying within one buffer needs its own path: its mutex may be locked just once, and
            // the ranges may overlap, which memcpy does not allow. Moving 8 bytes from offset 0 to
            // offset 4 is such a case.
            if (from == to)
            {
                std::lock_guard<std::mutex> lock(to->BytesMutex());
                std::memmove(to->Bytes() + destinationOffset, from->Bytes() + sourceOffset, size);
            }
            else
            {
                // Takes both mutexes together without risk of a deadlock, whatever order other
                // threads lock them in.
                std::scoped_lock lock(from->BytesMutex(), to->BytesMutex());
                std::memcpy(to->Bytes() + destinationOffset, from->Bytes() + sourceOffset, size);
            }
            to->NoteGPUWrite();
        });
}

void MTLBlitCommandEncoder::copyFromBuffer(MTLBuffer* source, NSUInteger sourceOffset, NSUInteger sourceBytesPerRow,
                                           NSUInteger sourceBytesPerImage, MTLSize sourceSize, MTLTexture* destination,
                                           NSUInteger destinationSlice, NSUInteger destinationLevel,
                                           MTLOrigin destinationOrigin)
{
    const char* selector = "copyFromBuffer:sourceOffset:sourceBytesPerRow:sourceBytesPerImage:sourceSize:toTexture:"
                           "destinationSlice:destinationLevel:destinationOrigin:";
    const MTLRegion region{destinationOrigin, sourceSize};
    // The texture check stands before the buffer check on purpose: BufferImageBytes dereferences
    // the destination, which is known not to be null once the first check has passed.
    if (!Encode(selector,
                {static_cast<const NSObject*>(source), sourceOffset, sourceBytesPerRow, sourceBytesPerImage, sourceSize,
                 static_cast<const NSObject*>(destination), destinationSlice, destinationLevel, destinationOrigin}) ||
        !CheckTextureRegion(*this, selector, destination, destinationSlice, destinationLevel, region) ||
        !CheckBufferRange(*this, selector, source, sourceOffset,
                          BufferImageBytes(*destination, sourceSize, sourceBytesPerRow, sourceBytesPerImage)))
        return;
    CheckNotAliasable(source, selector);
    CheckNotAliasable(destination, selector);
    StrongRef<MTLBuffer> from(source);
    StrongRef<MTLTexture> to(destination);
    AddCommand(
        [from, to, sourceOffset, sourceBytesPerRow, sourceBytesPerImage, region, destinationSlice, destinationLevel]
        {
            // The buffer's mutex stays locked while the texture is written and the write is
            // counted, so neither WriteRegion nor NoteGPUWrite may try to lock this buffer.
            std::lock_guard<std::mutex> lock(from->BytesMutex());
            to->WriteRegion(region, destinationLevel, destinationSlice, from->Bytes() + sourceOffset, sourceBytesPerRow,
                            sourceBytesPerImage);
            to->NoteGPUWrite();
        });
}

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, NSUInteger sourceSlice, NSUInteger sourceLevel,
                                            MTLOrigin sourceOrigin, MTLSize sourceSize, MTLTexture* destination,
                                            NSUInteger destinationSlice, NSUInteger destinationLevel,
                                            MTLOrigin destinationOrigin)
{
    const char* selector = "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:"
                           "destinationSlice:destinationLevel:destinationOrigin:";
    // One size serves both regions; blit copies do not scale.
    const MTLRegion from{sourceOrigin, sourceSize}, to{destinationOrigin, sourceSize};
    if (!Encode(selector,
                {static_cast<const NSObject*>(source), sourceSlice, sourceLevel, sourceOrigin, sourceSize,
                 static_cast<const NSObject*>(destination), destinationSlice, destinationLevel, destinationOrigin}) ||
        !CheckTextureRegion(*this, selector, source, sourceSlice, sourceLevel, from) ||
        !CheckTextureRegion(*this, selector, destination, destinationSlice, destinationLevel, to))
        return;
    // Copies keep the format.
    if (source->pixelFormat() != destination->pixelFormat() || source->sampleCount() != destination->sampleCount())
    {
        // Reported and dropped, because the bytes are moved as they are and would mean something
        // else in another format or sample layout.
        MTLValidation::Report(MTLValidationRule::kCopyFormat, objectNumber(),
                              description() + ": " + selector + " from " + source->description() + " (format " +
                                  std::to_string(source->pixelFormat()) + ") to " + destination->description() +
                                  " (format " + std::to_string(destination->pixelFormat()) + ")");
        return;
    }
    CheckNotAliasable(source, selector);
    CheckNotAliasable(destination, selector);
    StrongRef<MTLTexture> source_(source), destination_(destination);
    AddCommand(
        [source_, destination_, from, to, sourceSlice, sourceLevel, destinationSlice, destinationLevel]
        {
            // The region goes through a tightly packed temporary block. Reading is finished before
            // writing starts, so source and destination may be the same texture.
            const NSUInteger rowBytes = source_->RegionRowBytes(from.size.width);
            const NSUInteger imageBytes = rowBytes * source_->RegionRows(from.size.height);
            std::vector<uint8_t> bytes(imageBytes * from.size.depth);
            // PVRTC blocks travel packed, with both strides 0.
            const bool packed = MTLIsPVRTCPixelFormat(source_->pixelFormat());
            // The block itself is sized from the real row and image bytes in both cases; only the
            // strides passed on differ.
            const NSUInteger rowStride = packed ? 0 : rowBytes, imageStride = packed ? 0 : imageBytes;
            // Nothing is written when the read fails, so the zeroed block does not reach the
            // destination.
            if (source_->ReadRegion(from, sourceLevel, sourceSlice, bytes.data(), rowStride, imageStride))
                destination_->WriteRegion(to, destinationLevel, destinationSlice, bytes.data(), rowStride, imageStride);
            destination_->NoteGPUWrite();
        });
}

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, NSUInteger sourceSlice, NSUInteger sourceLevel,
                                            MTLOrigin sourceOrigin, MTLSize sourceSize, MTLBuffer* destination,
                                            NSUInteger destinationOffset, NSUInteger destinationBytesPerRow,
                                            NSUInteger destinationBytesPerImage)
{
    const char* selector = "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toBuffer:"
                           "destinationOffset:destinationBytesPerRow:destinationBytesPerImage:";
    const MTLRegion region{sourceOrigin, sourceSize};
    // As in the other direction, the texture is checked first, since the size of the buffer range
    // is computed from the source texture.
    if (!Encode(selector, {static_cast<const NSObject*>(source), sourceSlice, sourceLevel, sourceOrigin, sourceSize,
                           static_cast<const NSObject*>(destination), destinationOffset, destinationBytesPerRow,
                           destinationBytesPerImage}) ||
        !CheckTextureRegion(*this, selector, source, sourceSlice, sourceLevel, region) ||
        !CheckBufferRange(*this, selector, destination, destinationOffset,
                          BufferImageBytes(*source, sourceSize, destinationBytesPerRow, destinationBytesPerImage)))
        return;
    CheckNotAliasable(source, selector);
    CheckNotAliasable(destination, selector);
    StrongRef<MTLTexture> from(source);
    StrongRef<MTLBuffer> to(destination);
    AddCommand(
        [from, to, region, sourceSlice, sourceLevel, destinationOffset, destinationBytesPerRow,
         destinationBytesPerImage]
        {
            // Held over the whole read, because ReadRegion writes straight into the buffer's
            // bytes.
            std::lock_guard<std::mutex> lock(to->BytesMutex());
            from->ReadRegion(region, sourceLevel, sourceSlice, to->Bytes() + destinationOffset, destinationBytesPerRow,
                             destinationBytesPerImage);
            to->NoteGPUWrite();
        });
}

void MTLBlitCommandEncoder::fillBuffer(MTLBuffer* buffer, NSRange range, uint8_t value)
{
    const char* selector = "fillBuffer:range:value:";
    // The range is checked here, so memset in the command stays inside the buffer. A null buffer
    // is reported by the same check.
    if (!Encode(selector, {static_cast<const NSObject*>(buffer), range, value}) ||
        !CheckBufferRange(*this, selector, buffer, range.location, range.length))
        return;
    CheckNotAliasable(buffer, selector);
    StrongRef<MTLBuffer> target(buffer);
    AddCommand(
        [target, range, value]
        {
            std::lock_guard<std::mutex> lock(target->BytesMutex());
            std::memset(target->Bytes() + range.location, value, range.length);
            target->NoteGPUWrite();
        });
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(MTLTexture* texture)
{
    const char* selector = "generateMipmapsForTexture:";
    // A null texture is recorded and then ignored without a report.
    if (!Encode(selector, {static_cast<const NSObject*>(texture)}) || texture == nullptr)
        return;
    CheckNotAliasable(texture, selector);
    StrongRef<MTLTexture> target(texture);
    AddCommand(
        [target]
        {
            // The levels are computed when the command runs, so they include what earlier commands
            // wrote to level 0. The write is counted even for formats whose levels are left as
            // they are.
            GenerateMipmaps(*target);
            target->NoteGPUWrite();
        });
}

// Recorded and checked for aliasing; it adds no command, as it would change no bytes.
void MTLBlitCommandEncoder::optimizeContentsForGPUAccess(MTLTexture* texture)
{
    if (Encode("optimizeContentsForGPUAccess:", {static_cast<const NSObject*>(texture)}))
        CheckNotAliasable(texture, "optimizeContentsForGPUAccess:");
}

void MTLBlitCommandEncoder::updateFence(MTLFence* fence)
{
    Encode("updateFence:", {static_cast<const NSObject*>(fence)});
}

void MTLBlitCommandEncoder::waitForFence(MTLFence* fence)
{
    Encode("waitForFence:", {static_cast<const NSObject*>(fence)});
}

// Compute encoders.

const ObjCClass& MTLComputeCommandEncoder::Class()
{
    static const ObjCClass s_Class(
        "MTLComputeCommandEncoder", &MTLCommandEncoder::Class(),
        {"setComputePipelineState:", "setBuffer:offset:atIndex:", "setBuffers:offsets:withRange:",
         "setBufferOffset:atIndex:", "setBytes:length:atIndex:", "setTexture:atIndex:", "setTextures:withRange:",
         "setSamplerState:atIndex:", "setSamplerStates:withRange:", "setStageInRegion:",
         "dispatchThreadgroups:threadsPerThreadgroup:",
         "dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:", "updateFence:",
         "waitForFence:"});
    return s_Class;
}

MTLComputeCommandEncoder::MTLComputeCommandEncoder(MTLCommandBuffer* commandBuffer)
    : MTLCommandEncoder(Class(), commandBuffer)
{
}

void MTLComputeCommandEncoder::setComputePipelineState(MTLComputePipelineState* state)
{
    if (Encode("setComputePipelineState:", {static_cast<const NSObject*>(state)}))
        m_Pipeline = state;
}

void MTLComputeCommandEncoder::setBuffer(MTLBuffer* buffer, NSUInteger offset, NSUInteger index)
{
    if (!Encode("setBuffer:offset:atIndex:", {static_cast<const NSObject*>(buffer), offset, index}) ||
        index >= kMTLMaxBufferArguments)
        return;
    // An offset equal to the length counts as outside. The report does not prevent the binding.
    if (buffer != nullptr && offset >= buffer->length())
        MTLValidation::Report(MTLValidationRule::kBufferOffset, objectNumber(),
                              description() + ": kernel buffer " + std::to_string(index) + " at offset " +
                                  std::to_string(offset) + " of " + buffer->description() + ", " +
                                  std::to_string(buffer->length()) + " bytes long");
    m_Bindings.buffers[index] = MTLBufferBinding{StrongRef<MTLBuffer>(buffer), offset, nullptr};
}

void MTLComputeCommandEncoder::setBuffers(MTLBuffer* const* buffers, const NSUInteger* offsets, NSRange range)
{
    for (NSUInteger i = 0; i < range.length; ++i)
        setBuffer(buffers[i], offsets[i], range.location + i);
}

void MTLComputeCommandEncoder::setBufferOffset(NSUInteger offset, NSUInteger index)
{
    if (!Encode("setBufferOffset:atIndex:", {offset, index}) || index >= kMTLMaxBufferArguments)
        return;
    // Moves the offset in place and keeps whatever is bound, so inline bytes stay as well; their
    // offset has no effect on what is digested.
    MTLBufferBinding& binding = m_Bindings.buffers[index];
    if (binding.buffer && offset >= binding.buffer->length())
        MTLValidation::Report(MTLValidationRule::kBufferOffset, objectNumber(),
                              description() + ": kernel buffer " + std::to_string(index) + " moved to offset " +
                                  std::to_string(offset) + ", past its end");
    binding.offset = offset;
}

void MTLComputeCommandEncoder::setBytes(const void* bytes, NSUInteger length, NSUInteger index)
{
    if (!Encode("setBytes:length:atIndex:", {bytes, length, index}) || index >= kMTLMaxBufferArguments)
        return;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    // As with the render encoder's inline bytes, this is a private copy that the dispatches using
    // it share and keep alive.
    m_Bindings.buffers[index] = MTLBufferBinding{StrongRef<MTLBuffer>(), 0,
                                                 std::make_shared<const std::vector<uint8_t>>(begin, begin + length)};
}

void MTLComputeCommandEncoder::setTexture(MTLTexture* texture, NSUInteger index)
{
    if (Encode("setTexture:atIndex:", {static_cast<const NSObject*>(texture), index}) &&
        index < MTLStageBindings::kTextures)
        m_Bindings.textures[index] = texture;
}

void MTLComputeCommandEncoder::setTextures(MTLTexture* const* textures, NSRange range)
{
    if (!Encode("setTextures:withRange:", {static_cast<const void*>(textures), range}))
        return;
    for (NSUInteger i = 0; i < range.length && range.location + i < MTLStageBindings::kTextures; ++i)
        m_Bindings.textures[range.location + i] = textures[i];
}

void MTLComputeCommandEncoder::setSamplerState(MTLSamplerState* sampler, NSUInteger index)
{
    if (Encode("setSamplerState:atIndex:", {static_cast<const NSObject*>(sampler), index}) &&
        index < MTLStageBindings::kSamplers)
        m_Bindings.samplers[index] = sampler;
}

void MTLComputeCommandEncoder::setSamplerStates(MTLSamplerState* const* samplers, NSRange range)
{
    if (!Encode("setSamplerStates:withRange:", {static_cast<const void*>(samplers), range}))
        return;
    for (NSUInteger i = 0; i < range.length && range.location + i < MTLStageBindings::kSamplers; ++i)
        m_Bindings.samplers[range.location + i] = samplers[i];
}

void MTLComputeCommandEncoder::setStageInRegion(const MTLRegion& region)
{
    Encode("setStageInRegion:", {region});
}

void MTLComputeCommandEncoder::updateFence(MTLFence* fence)
{
    Encode("updateFence:", {static_cast<const NSObject*>(fence)});
}

void MTLComputeCommandEncoder::waitForFence(MTLFence* fence)
{
    Encode("waitForFence:", {static_cast<const NSObject*>(fence)});
}

void MTLComputeCommandEncoder::dispatchThreadgroups(MTLSize threadgroupsPerGrid, MTLSize threadsPerThreadgroup)
{
    const char* selector = "dispatchThreadgroups:threadsPerThreadgroup:";
    // The number of groups is recorded but not handed on, since what a dispatch reads is taken
    // from the bindings and not from the grid.
    if (Encode(selector, {threadgroupsPerGrid, threadsPerThreadgroup}))
        Dispatch(selector, threadsPerThreadgroup, nullptr, 0);
}

void MTLComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* indirectBuffer,
                                                                      NSUInteger indirectBufferOffset,
                                                                      MTLSize threadsPerThreadgroup)
{
    const char* selector = "dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:";
    // The indirect arguments are checked first, so Dispatch can add them as a read without testing
    // the range again.
    if (Encode(selector, {static_cast<const NSObject*>(indirectBuffer), indirectBufferOffset, threadsPerThreadgroup}) &&
        CheckIndirectBuffer(*this, selector, indirectBuffer, indirectBufferOffset, 12))
        Dispatch(selector, threadsPerThreadgroup, indirectBuffer, indirectBufferOffset);
}

// The counterpart of Draw for compute. A missing pipeline or a group size the pipeline does not
// allow drops the dispatch; otherwise the reads and writes of the kernel are collected and queued
// as a ReadCommand.
void MTLComputeCommandEncoder::Dispatch(const char* selector, MTLSize threadsPerThreadgroup,
                                        const MTLBuffer* indirectBuffer, NSUInteger indirectOffset)
{
    const uint64_t encoder = objectNumber();
    // A compute pipeline, and groups no larger than it allows.
    if (!m_Pipeline)
    {
        MTLValidation::Report(MTLValidationRule::kDispatchWithoutPipeline, encoder,
                              description() + ": " + selector + " without a compute pipeline state");
        return;
    }
    // The product decides and not the single sides: 8 x 8 x 4 is 256 threads. A zero in any
    // dimension makes it 0, which is refused as well.
    const NSUInteger threads = threadsPerThreadgroup.width * threadsPerThreadgroup.height * threadsPerThreadgroup.depth;
    if (threads == 0 || threads > m_Pipeline->maxTotalThreadsPerThreadgroup())
    {
        MTLValidation::Report(MTLValidationRule::kThreadgroupSize, encoder,
                              description() + ": " + selector + " with " + std::to_string(threads) +
                                  " threads a group, the pipeline allows " +
                                  std::to_string(m_Pipeline->maxTotalThreadsPerThreadgroup()));
        return;
    }
    ReadCommand command;
    command.commandBuffer = CommandBuffer()->objectNumber();
    command.encoder = encoder;
    command.selector = selector;
    AddFunctionAccess(command, m_Pipeline->Function(), m_Bindings, "kernel", encoder, selector);
    if (const MTLStageInputOutputDescriptor* stageInput = m_Pipeline->StageInputDescriptor())
    {
        // Gathers the buffers behind the stage-input attributes, each one once, as Draw does for
        // vertex layouts.
        std::set<NSUInteger> layouts;
        for (NSUInteger i = 0; i < kMTLMaxVertexAttributes; ++i)
        {
            const MTLAttributeDescriptor* attribute = stageInput->attributes()->Made(i);
            if (attribute != nullptr && attribute->format() != MTLVertexFormatInvalid &&
                attribute->bufferIndex() < kMTLMaxBufferArguments)
                layouts.insert(attribute->bufferIndex());
        }
        for (NSUInteger index : layouts)
        {
            const MTLBufferBinding& binding = m_Bindings.buffers[index];
            // An unbound stage-input buffer is passed over without a report. Bound ones are read
            // to their end, as size 0 asks BoundLength for everything after the offset.
            if (binding.IsBound())
                AddRead(command, "stage input", index, binding.buffer.get(), binding.bytes, binding.offset,
                        BoundLength(binding, 0, "stage input", index, encoder, selector));
        }
    }
    if (indirectBuffer != nullptr)
        AddRead(command, "indirect buffer", 0, const_cast<MTLBuffer*>(indirectBuffer), nullptr, indirectOffset, 12);
    // Has to follow the last AddRead, because it looks at the ranges collected so far.
    CheckResourcesNotAliasable(command);
    AddCommand(std::move(command));
}
