/*
 * Keeps one list of commands and expands it twice: here into the GfxCommand enumerators, and in
 * GfxCommands.cpp into the lookup table behind GetGfxCommandAfter and GetGfxCommandName. The
 * writer puts the enumerator's value at the head of a record, and the third column of the row says
 * how the record is then handed to the reader. A new command therefore needs a single row, from
 * which its enumerator, its name string and its step all follow. Rows must stay in strictly
 * ascending identifier order, because the lookup is a binary search over them.
 */
#pragma once
// Identifiers of the render-thread command stream, one per recorded device call, in identifier order, with
// what the writer does once the record is complete. The record layouts are GfxCommandDescription.h's.

#include <cstddef>
#include <cstdint>

// What the writer does after a record: nothing (visible with the next publish), publish, publish and wake
// the reader, publish per data block, or publish, wake and wait for the worker's acknowledgement.
enum GfxCommandAfter : uint8_t
{
    // Being the first enumerator, this is 0, and it is also what GetGfxCommandAfter returns for an
    // identifier that has no row, so the value alone does not tell an unknown command from a known
    // one; a null from GetGfxCommandName does. Records of this kind pile up behind the published
    // position until a later step moves it. For example, SetViewMatrix (10018) and SetViewport
    // (10027) followed by Clear (10003) become visible together, through the publish that Clear
    // asks for. The writer saves a release store per state change, but a lone record of this kind
    // stays unseen until something publishes.
    kGfxAfterNone,
    // Corresponds to GfxPublish. The release store covers the bytes written before it, so a reader
    // that sees the new position also sees the whole record, along with the unpublished ones in
    // front of it. That is why the step belongs after the last item of the record and not after
    // its identifier. It sends no wake signal of its own, which separates it from the next value:
    // DrawBuffers (10131) makes its work available without paying for a signal per draw, while
    // SubmitPresentFrame (10098) also signals. A command whose reader has to be roused at once
    // needs kGfxAfterPublishWake instead.
    kGfxAfterPublish,
    // GfxPublish followed by GfxWake, in that order: a reader roused before the position has moved
    // would find nothing new and could go back to sleep with the record still pending. Four rows
    // use it: SubmitPresentFrame (10098), InsertCPUFence (10103), CreateGpuProgram (10205) and
    // SetGpuProgramName (10209). The writer goes on without waiting for an acknowledgement, so
    // after one of these commands it may not assume that the record has been executed. Memory
    // whose address was put in the record must therefore outlive the call; where the writer needs
    // the record to be finished, kGfxAfterWait is the step to choose.
    kGfxAfterPublishWake,
    // For records that carry bulk bytes through GfxWriteDataBlock, such as UploadTexture2D (10082)
    // or EndBufferWrite (10127). One publish at the end would not do for the streamed form: a
    // block larger than the ring passes only while the reader frees space, and the reader can
    // consume only what has been published. A writer that held back its pieces would wait for room
    // that cannot appear. A streamed block of 10,000 bytes, for example, goes as pieces of 4096,
    // 4096 and 1808 bytes. In pointer form just the address travels, and the caller has to keep
    // the bytes alive until the reader is done with them.
    kGfxAfterDataBlock,
    // The order publish, wake, wait matters: a writer that waited first would be waiting on a
    // record the reader cannot see yet, and neither thread would move on. As the stream has one
    // reader that takes records in sequence, reaching this record also means having passed the
    // ones written before it, including those whose own step was kGfxAfterNone. Quit (10123),
    // FinishCommands (10102) and ReadbackImage (10112) are of this kind. Each such call costs the
    // writer a full round trip to the worker, so giving this value to a command that is recorded
    // often would make the two threads run in lockstep.
    kGfxAfterWait,
    // Used by a single row, UpdateAsyncReadbackData (10175). The table stores one value per
    // identifier, while the decision to wait differs from one call to the next, so
    // GetGfxCommandAfter can report only that the wait is conditional. Code that acts on the
    // returned value needs the call's own flag as well and cannot treat this value as equal to
    // kGfxAfterWait. If it waited when the worker sends no acknowledgement, it would block; if it
    // skipped a wait that was asked for, it would run ahead of the worker.
    kGfxAfterWaitWhenFlagged,
};

// X(identifier, name, after)
#define ZORVA_GFX_COMMANDS(X)                                                                                          \
    X(10001, InvalidateState, kGfxAfterNone)                                                                           \
    X(10002, SetDeviceOption, kGfxAfterNone)                                                                           \
    X(10003, Clear, kGfxAfterPublish)                                                                                  \
    X(10004, SetUserBackfaceMode, kGfxAfterNone)                                                                       \
    X(10005, SetForceCullMode, kGfxAfterNone)                                                                          \
    X(10006, SetInvertProjectionMatrix, kGfxAfterNone)                                                                 \
    X(10007, SyncDriverState, kGfxAfterNone)                                                                           \
    X(10008, CreateBlendState, kGfxAfterPublish)                                                                       \
    X(10009, CreateDepthState, kGfxAfterPublish)                                                                       \
    X(10010, CreateStencilState, kGfxAfterPublish)                                                                     \
    X(10011, CreateRasterState, kGfxAfterPublish)                                                                      \
    X(10012, SetBlendState, kGfxAfterNone)                                                                             \
    X(10013, SetDepthState, kGfxAfterNone)                                                                             \
    X(10014, SetStencilState, kGfxAfterNone)                                                                           \
    X(10015, SetRasterState, kGfxAfterNone)                                                                            \
    X(10016, SetSRGBWrite, kGfxAfterNone)                                                                              \
    X(10017, SetWorldMatrix, kGfxAfterNone)                                                                            \
    X(10018, SetViewMatrix, kGfxAfterNone)                                                                             \
    X(10019, SetProjectionMatrix, kGfxAfterNone)                                                                       \
    X(10020, UpdateViewProjectionMatrix, kGfxAfterNone)                                                                \
    X(10021, SetStereoMatrix, kGfxAfterNone)                                                                           \
    X(10022, UpdateStereoMatrices, kGfxAfterNone)                                                                      \
    X(10023, SetStereoActiveEye, kGfxAfterNone)                                                                        \
    X(10024, PushStereoMatrices, kGfxAfterNone)                                                                        \
    X(10025, PopStereoMatrices, kGfxAfterNone)                                                                         \
    X(10026, SetBackfaceMode, kGfxAfterNone)                                                                           \
    X(10027, SetViewport, kGfxAfterNone)                                                                               \
    X(10028, SetStereoViewport, kGfxAfterNone)                                                                         \
    X(10029, SetStereoScissorRects, kGfxAfterNone)                                                                     \
    X(10030, SetScissorRect, kGfxAfterNone)                                                                            \
    X(10031, DisableScissor, kGfxAfterNone)                                                                            \
    X(10032, SetTextures, kGfxAfterNone)                                                                               \
    X(10033, SetSamplers, kGfxAfterNone)                                                                               \
    X(10034, SetTextureParams, kGfxAfterPublish)                                                                       \
    X(10035, SetShaderPropertiesShared, kGfxAfterNone)                                                                 \
    X(10036, SetShaderPropertiesCopied, kGfxAfterNone)                                                                 \
    X(10037, SetShadersMainThread, kGfxAfterPublish)                                                                   \
    X(10038, DestroyGpuProgramParameters, kGfxAfterPublish)                                                            \
    X(10039, UpdateConstantBuffer, kGfxAfterPublish)                                                                   \
    X(10040, RemapConstantBuffers, kGfxAfterNone)                                                                      \
    X(10041, ApplyConstantBufferUpdates, kGfxAfterNone)                                                                \
    X(10042, SetStereoConstantBuffers, kGfxAfterNone)                                                                  \
    X(10043, SyncAllGeometryJobs, kGfxAfterPublish)                                                                    \
    X(10044, CompleteAllPendingJobFences, kGfxAfterNone)                                                               \
    X(10045, CompleteGeometryJob, kGfxAfterNone)                                                                       \
    X(10046, ReserveDynamicBuffer, kGfxAfterPublish)                                                                   \
    X(10047, DrawDynamicGeometry, kGfxAfterPublish)                                                                    \
    X(10048, ScheduleGeometryJobs, kGfxAfterPublish)                                                                   \
    X(10049, ScheduleDynamicVBOGeometryJobs, kGfxAfterPublish)                                                         \
    X(10051, BeginDynamicBatching, kGfxAfterNone)                                                                      \
    X(10052, DynamicBatchMesh, kGfxAfterPublish)                                                                       \
    X(10053, EndDynamicBatching, kGfxAfterPublish)                                                                     \
    X(10054, RecordSetPass, kGfxAfterNone)                                                                             \
    X(10055, ReleaseSharedMeshData, kGfxAfterNone)                                                                     \
    X(10056, ReleaseSharedArrayData, kGfxAfterNone)                                                                    \
    X(10057, ReleaseSharedObject, kGfxAfterNone)                                                                       \
    X(10058, InitializeSkinPoseBuffer, kGfxAfterPublish)                                                               \
    X(10059, DeleteSkinPoseBuffer, kGfxAfterPublish)                                                                   \
    X(10060, ReleaseSkinningResource, kGfxAfterPublish)                                                                \
    X(10061, UpdateSkinningResource, kGfxAfterPublish)                                                                 \
    X(10062, UpdateSkinPoseBuffer, kGfxAfterPublish)                                                                   \
    X(10063, CreateColorRenderSurfacePlatform, kGfxAfterPublish)                                                       \
    X(10064, CreateDepthRenderSurfacePlatform, kGfxAfterPublish)                                                       \
    X(10065, NotifyColorSurfaceReleased, kGfxAfterNone)                                                                \
    X(10066, NotifyDepthSurfaceReleased, kGfxAfterNone)                                                                \
    X(10067, NotifyColorSurfaceAcquired, kGfxAfterNone)                                                                \
    X(10068, NotifyDepthSurfaceAcquired, kGfxAfterNone)                                                                \
    X(10069, SetRenderSurfaceScale, kGfxAfterNone)                                                                     \
    X(10070, RebindRenderSurfaceId, kGfxAfterNone)                                                                     \
    X(10071, DestroyRenderSurfacePlatform, kGfxAfterPublish)                                                           \
    X(10072, UpdateFrameTimingSettings, kGfxAfterNone)                                                                 \
    X(10073, DiscardContents, kGfxAfterPublish)                                                                        \
    X(10074, SetRenderTargets, kGfxAfterPublish)                                                                       \
    X(10075, ResolveColorSurface, kGfxAfterPublish)                                                                    \
    X(10076, ResolveDepthIntoTexture, kGfxAfterPublish)                                                                \
    X(10077, SetBackBufferColorDepthSurface, kGfxAfterPublish)                                                         \
    X(10078, SetRenderSurfaceFlags, kGfxAfterNone)                                                                     \
    X(10079, GenerateMips, kGfxAfterPublish)                                                                           \
    X(10080, RegisterNativeTexture, kGfxAfterPublish)                                                                  \
    X(10081, UnregisterNativeTexture, kGfxAfterPublish)                                                                \
    X(10082, UploadTexture2D, kGfxAfterDataBlock)                                                                      \
    X(10083, UploadTextureSubData2D, kGfxAfterDataBlock)                                                               \
    X(10084, UploadTextureCube, kGfxAfterDataBlock)                                                                    \
    X(10085, UploadTexture3D, kGfxAfterDataBlock)                                                                      \
    X(10086, UploadTexture2DArray, kGfxAfterDataBlock)                                                                 \
    X(10087, UploadTextureCubeArray, kGfxAfterDataBlock)                                                               \
    X(10088, DeleteTexture, kGfxAfterPublish)                                                                          \
    X(10089, QueryNativeTextureInfo, kGfxAfterWait)                                                                    \
    X(10090, UpdateNativeTexture, kGfxAfterPublish)                                                                    \
    X(10091, CopyTexture, kGfxAfterPublish)                                                                            \
    X(10092, CopyTextureElement, kGfxAfterPublish)                                                                     \
    X(10093, CopyTextureRegion, kGfxAfterPublish)                                                                      \
    X(10094, PrepareFrame, kGfxAfterPublish)                                                                           \
    X(10095, BeginFrame, kGfxAfterNone)                                                                                \
    X(10096, EndFrame, kGfxAfterNone)                                                                                  \
    X(10097, InvokeOnRenderThread, kGfxAfterPublish)                                                                   \
    X(10098, SubmitPresentFrame, kGfxAfterPublishWake)                                                                 \
    X(10099, InvokeDeviceCallbacks, kGfxAfterPublish)                                                                  \
    X(10100, IsValidState, kGfxAfterNone)                                                                              \
    X(10101, FlushCommands, kGfxAfterPublish)                                                                          \
    X(10102, FinishCommands, kGfxAfterWait)                                                                            \
    X(10103, InsertCPUFence, kGfxAfterPublishWake)                                                                     \
    X(10104, ImmediateVertex, kGfxAfterPublish)                                                                        \
    X(10105, ImmediateNormal, kGfxAfterNone)                                                                           \
    X(10106, ImmediateColor, kGfxAfterNone)                                                                            \
    X(10107, ImmediateTexCoordAll, kGfxAfterNone)                                                                      \
    X(10108, ImmediateTexCoord, kGfxAfterNone)                                                                         \
    X(10109, ImmediateBegin, kGfxAfterPublish)                                                                         \
    X(10110, ImmediateEnd, kGfxAfterPublish)                                                                           \
    X(10111, CaptureScreenshot, kGfxAfterWait)                                                                         \
    X(10112, ReadbackImage, kGfxAfterWait)                                                                             \
    X(10113, GrabIntoRenderTexture, kGfxAfterPublish)                                                                  \
    X(10114, RestoreDeviceState, kGfxAfterWait)                                                                        \
    X(10115, ResetFrameStats, kGfxAfterNone)                                                                           \
    X(10116, BeginFrameStats, kGfxAfterNone)                                                                           \
    X(10117, EndFrameStats, kGfxAfterNone)                                                                             \
    X(10118, SaveDrawStats, kGfxAfterNone)                                                                             \
    X(10119, RestoreDrawStats, kGfxAfterNone)                                                                          \
    X(10120, FlushFrameStats, kGfxAfterNone)                                                                           \
    X(10121, SetGlobalDepthBias, kGfxAfterNone)                                                                        \
    X(10122, SetWireframe, kGfxAfterNone)                                                                              \
    X(10123, Quit, kGfxAfterWait)                                                                                      \
    X(10124, InitializeBuffer, kGfxAfterPublish)                                                                       \
    X(10125, DeleteBuffer, kGfxAfterPublish)                                                                           \
    X(10126, UpdateBuffer, kGfxAfterPublish)                                                                           \
    X(10127, EndBufferWrite, kGfxAfterDataBlock)                                                                       \
    X(10128, UpdateBufferRanges, kGfxAfterPublish)                                                                     \
    X(10129, DrawBuffersBatch, kGfxAfterPublish)                                                                       \
    X(10131, DrawBuffers, kGfxAfterPublish)                                                                            \
    X(10132, DrawBuffersIndirect, kGfxAfterPublish)                                                                    \
    X(10133, DynamicVBOReleaseChunk, kGfxAfterNone)                                                                    \
    X(10134, DynamicVBODrawChunk, kGfxAfterNone)                                                                       \
    X(10135, DynamicVBOReleaseAllThreadBuffers, kGfxAfterNone)                                                         \
    X(10136, CallDisplayList, kGfxAfterNone)                                                                           \
    X(10137, EndRecording, kGfxAfterNone)                                                                              \
    X(10147, AllocRenderSurface, kGfxAfterPublish)                                                                     \
    X(10148, AliasRenderSurface, kGfxAfterPublish)                                                                     \
    X(10149, DeallocRenderSurface, kGfxAfterPublish)                                                                   \
    X(10150, ReleaseThreadOwnership, kGfxAfterWait)                                                                    \
    X(10151, AcquireThreadOwnership, kGfxAfterWait)                                                                    \
    X(10152, BeginProfileEvent, kGfxAfterNone)                                                                         \
    X(10153, EndProfileEvent, kGfxAfterNone)                                                                           \
    X(10162, SendPluginDeviceEvent, kGfxAfterPublish)                                                                  \
    X(10163, IssuePluginCustomTextureUpdate, kGfxAfterPublish)                                                         \
    X(10164, InsertPluginEvent, kGfxAfterPublish)                                                                      \
    X(10165, InsertPluginEventAndData, kGfxAfterPublish)                                                               \
    X(10166, InvokePluginCallbackWithState, kGfxAfterPublish)                                                          \
    X(10167, SetComputeBufferData, kGfxAfterDataBlock)                                                                 \
    X(10168, GetComputeBufferData, kGfxAfterWait)                                                                      \
    X(10169, SetComputeBufferCounterValue, kGfxAfterNone)                                                              \
    X(10170, CopyComputeBufferCount, kGfxAfterNone)                                                                    \
    X(10171, CopyBuffer, kGfxAfterNone)                                                                                \
    X(10172, CreateAsyncReadbackData, kGfxAfterPublish)                                                                \
    X(10173, DeleteAsyncReadbackData, kGfxAfterPublish)                                                                \
    X(10174, RequestAsyncReadback, kGfxAfterPublish)                                                                   \
    X(10175, UpdateAsyncReadbackData, kGfxAfterWaitWhenFlagged)                                                        \
    X(10176, SetRandomWriteTargetTexture, kGfxAfterNone)                                                               \
    X(10177, SetRandomWriteTargetBuffer, kGfxAfterNone)                                                                \
    X(10178, ClearRandomWriteTargets, kGfxAfterNone)                                                                   \
    X(10179, CreateComputeProgram, kGfxAfterDataBlock)                                                                 \
    X(10180, DestroyComputeProgram, kGfxAfterPublish)                                                                  \
    X(10181, ResolveComputeProgramResources, kGfxAfterWait)                                                            \
    X(10182, CreateComputeConstantBuffers, kGfxAfterPublish)                                                           \
    X(10183, DestroyComputeConstantBuffers, kGfxAfterPublish)                                                          \
    X(10184, SetComputeResourceBindings, kGfxAfterDataBlock)                                                           \
    X(10185, SetComputeProgram, kGfxAfterNone)                                                                         \
    X(10186, UpdateComputeResources, kGfxAfterNone)                                                                    \
    X(10187, DispatchComputeProgram, kGfxAfterPublish)                                                                 \
    X(10188, DispatchComputeProgramIndirect, kGfxAfterPublish)                                                         \
    X(10189, DrawProcedural, kGfxAfterPublish)                                                                         \
    X(10190, DrawProceduralIndirect, kGfxAfterPublish)                                                                 \
    X(10191, DrawProceduralIndexed, kGfxAfterPublish)                                                                  \
    X(10192, DrawProceduralIndexedIndirect, kGfxAfterPublish)                                                          \
    X(10194, DestroyGpuProgram, kGfxAfterPublish)                                                                      \
    X(10195, SetDisplayTarget, kGfxAfterNone)                                                                          \
    X(10196, RestoreDisplayTarget, kGfxAfterNone)                                                                      \
    X(10197, SetSinglePassStereo, kGfxAfterNone)                                                                       \
    X(10198, SendVRDeviceEvent, kGfxAfterPublish)                                                                      \
    X(10199, BeginRenderPass, kGfxAfterPublish)                                                                        \
    X(10200, NextSubPass, kGfxAfterPublish)                                                                            \
    X(10201, EndRenderPass, kGfxAfterPublish)                                                                          \
    X(10202, ExecuteAsyncWithState, kGfxAfterNone)                                                                     \
    X(10203, RunNestedStream, kGfxAfterNone)                                                                           \
    X(10204, EndNestedStream, kGfxAfterNone)                                                                           \
    X(10205, CreateGpuProgram, kGfxAfterPublishWake)                                                                   \
    X(10206, SetTextureName, kGfxAfterNone)                                                                            \
    X(10207, SetRenderSurfaceName, kGfxAfterNone)                                                                      \
    X(10208, SetBufferName, kGfxAfterNone)                                                                             \
    X(10209, SetGpuProgramName, kGfxAfterPublishWake)                                                                  \
    X(10210, EndDisplayFrame, kGfxAfterPublish)                                                                        \
    X(10211, ProcessAsyncResourceUploads, kGfxAfterPublish)                                                            \
    X(10212, ScheduleAsyncResourceUpload, kGfxAfterPublish)                                                            \
    X(10213, SetActiveQueueType, kGfxAfterNone)                                                                        \
    X(10214, InsertGPUFence, kGfxAfterPublish)                                                                         \
    X(10215, WaitOnGPUFence, kGfxAfterNone)                                                                            \
    X(10216, SetBuiltinValues, kGfxAfterNone)                                                                          \
    X(10217, SetComputeUniform, kGfxAfterNone)

// The fixed int32_t type matches the 4-byte identifier that GfxWriteCommandID puts at the head of
// a record, and since the enum is unscoped its values pass straight into the int32_t parameters of
// the two lookup functions. The values are part of the stream format: a record has no length and
// no tag, so the identifier is all the reader has for choosing which items to take next. A
// mismatch between the two sides would shift the reading of everything that follows. Each value is
// written out in its row, so inserting or removing a row leaves the other identifiers unchanged.
enum GfxCommand : int32_t
{
// Uses the first two columns and ignores the third: X(10123, Quit, kGfxAfterWait) becomes
// `kGfxCmdQuit = 10123,` here, while the table in GfxCommands.cpp turns the same row into {10123,
// "Quit", kGfxAfterWait}. Renaming a row therefore changes both the enumerator and the string that
// GetGfxCommandName returns. Two rows with the same name fail to compile, because the enumerator
// would be defined twice. Two rows with the same identifier do compile, since enumerators may
// share a value, but the search stops at the first of them and the second row's name and step can
// no longer be reached.
#define ZORVA_GFX_COMMAND_ENUM(id, name, after) kGfxCmd##name = id,
    // The expansion ends in a comma, which is what lets kGfxCmdFirst follow as a further
    // enumerator. For the enum the order of the rows is irrelevant, as each one sets its own
    // value, so a misplaced row goes unnoticed by the compiler. The lookup is what suffers: with
    // 10060 placed ahead of 10059, a search could be steered to the wrong half and report a valid
    // command as unknown, giving a null name and kGfxAfterNone, so that its publish or wait would
    // be left out. Every row but the last also needs its trailing backslash to keep the list in
    // one macro.
    ZORVA_GFX_COMMANDS(ZORVA_GFX_COMMAND_ENUM)
#undef ZORVA_GFX_COMMAND_ENUM
        kGfxCmdFirst = 10001,
    // kGfxCmdFirst and kGfxCmdLast are written by hand and repeat the values of InvalidateState
    // and SetComputeUniform, so a row added after 10217 has to move this bound too. Because they
    // share those values, a switch cannot have labels for both a bound and its command. The range
    // is not dense: it spans 217 identifiers but the list has 197 rows, with nothing at 10050,
    // 10130, 10138 to 10146, 10154 to 10161 and 10193. Lying between the two bounds therefore does
    // not prove that an identifier is a command; a non-null GetGfxCommandName does.
    kGfxCmdLast = 10217,
};

// The writer's step after a record of `command`; kGfxAfterNone for identifiers that are not written.
GfxCommandAfter GetGfxCommandAfter(int32_t command);
// The command's name ("Quit", "SetViewport", ...); null for an identifier outside the table.
const char* GetGfxCommandName(int32_t command);
