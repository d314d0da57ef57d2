#pragma once
// A compute kernel's binding tables in the render-thread command stream (UpdateComputeResources): each table as
// its count and one array per field, the 64-bit resource words as raw 4-aligned bytes, the random-write mip
// levels as bytes padded to 4:
//   a textures: bind points, sampler bind points, texture IDs, dimensions;
//   b built-in samplers: samplers, bind points;
//   c buffers: bind points, buffer IDs, resource words;
//   d random writes: bind points, buffer IDs, texture IDs, mip levels, dimensions, resource words.
// Counts beyond a table's size are written and read as its size.

#include <cstdint>

class ThreadedStreamBuffer;
struct ComputeKernelBindings;

void GfxWriteComputeResources(ThreadedStreamBuffer& stream, const ComputeKernelBindings& bindings);
// Fills every table of `bindings` that the record names, and its count; the stream is left after the record.
void GfxReadComputeResources(ThreadedStreamBuffer& stream, ComputeKernelBindings& bindings);
