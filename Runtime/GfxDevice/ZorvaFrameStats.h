#pragma once
// The record a device hands the application shell with each presented frame: the frame's draw statistics and
// how many frames were presented. The shell only forwards it. The player's own frame statistics (the first
// seven values and the first 32-bit one) are not kept by anything yet and stay zero; the rest come from the
// device's statistics of the frame.

#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <cstdint>

struct ZorvaFrameStats
{
    uint64_t playerStats[7];
    uint64_t vertexUploadBytes;
    uint64_t indexUploadBytes;
    int32_t playerFrameCount;
    int32_t drawCalls;
    uint64_t dynamicBatchingTicks;
    int32_t dynamicBatches;
    int32_t dynamicBatchedMeshes;
    int32_t primitives;
    uint64_t frame;
    int32_t batchedPrimitives;
    int32_t vertices;
    int32_t setPassCalls;
    int32_t renderTargetChanges;
    int32_t vertexUploads;
    int32_t indexUploads;
    int32_t batches;
    int32_t reserved;
};
static_assert(sizeof(ZorvaFrameStats) == 144, "the shell's present record");

// The record of a frame's statistics; `frame` counts the frames presented, this one included.
inline ZorvaFrameStats MakeZorvaFrameStats(const GfxDrawStats& stats, uint64_t frame)
{
    ZorvaFrameStats record = {};
    record.vertexUploadBytes = static_cast<uint64_t>(stats.vertexUploadBytes);
    record.indexUploadBytes = static_cast<uint64_t>(stats.indexUploadBytes);
    record.drawCalls = stats.drawCalls;
    record.dynamicBatchingTicks = static_cast<uint64_t>(stats.dynamicBatchingTicks);
    record.dynamicBatches = stats.dynamicBatches;
    record.dynamicBatchedMeshes = stats.dynamicBatchedMeshes;
    record.primitives = stats.primitives;
    record.frame = frame;
    record.batchedPrimitives = stats.batchedPrimitives;
    record.vertices = stats.vertices;
    record.setPassCalls = stats.setPassCalls;
    record.renderTargetChanges = stats.renderTargetChanges;
    record.vertexUploads = stats.vertexUploads;
    record.indexUploads = stats.indexUploads;
    record.batches = stats.batches;
    return record;
}
