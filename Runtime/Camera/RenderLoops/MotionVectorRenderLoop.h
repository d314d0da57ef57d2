#pragma once
// Motion vectors: right after the opaque geometry, a camera asking for depth and motion vectors renders
// "_CameraMotionVectorsTexture" (two half floats per pixel): first the camera's own motion over the whole
// screen from the depth texture, then the objects that moved this frame, that draw their own motion or must show
// none, in a graphics job. The camera's current non-jittered view-projection is kept as the previous one for
// the next frame.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Shader;
class ShaderPropertySheet;
class ShaderPass;
class SharedMaterialData;
struct RenderNode;

struct MotionVectorRecord
{
    const SharedMaterialData* material = nullptr;
    Shader* shader = nullptr;
    ShaderPass* pass = nullptr;
    int32_t passIndex = 0;
    int32_t entryIndex = 0;
    Matrix4x4f previousViewProjection;
    Matrix4x4f previousWorld;
    Matrix4x4f nonJitteredViewProjection;
    // Both eyes' matrices, used instead of the two above while both eyes render in one pass.
    bool singlePassStereo = false;
    Matrix4x4f stereoPreviousViewProjection[2];
    Matrix4x4f stereoNonJitteredViewProjection[2];
};

class MotionVectorRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit MotionVectorRenderLoop(MemLabelId label) : Arg(label), entries(label), records(label) {}
    // Drops the material reference.
    ~MotionVectorRenderLoop() override;

    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectEntry> entries;
    dynamic_array<MotionVectorRecord> records;
    // The motion-vector material's shared data, one reference held.
    SharedMaterialData* material = nullptr;
    float depthBias = 0;
    JobFence sortFence;
};

class MotionVectorRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit MotionVectorRenderLoopScratch(MemLabelId label) : ArgScratch(label) {}
    // Drops the scratch's context reference.
    void ThreadedCleanup() override;

    RenderLoopContext* context = nullptr;
};

enum MotionVectorDraw : int32_t
{
    kMotionVectorSkip = 0,
    // With the object's own "MOTIONVECTORS" pass.
    kMotionVectorOwnPass = 1,
    // With the motion-vector material's object pass.
    kMotionVectorBuiltinPass = 2,
};

// Whether and how an object draws: mode 0 never; one that carries last frame's positions, or moved this frame
// (stamp equal to the frame, matrices apart by more than 1e-5), always; else only with its own pass or when it
// must show no motion (mode 2).
int32_t ChooseMotionVectorDraw(const RenderNode& node, uint32_t frame, bool hasOwnPass);
bool MotionVectorsSupported();
// The camera's non-jittered projection in the device's form times its view; for eye 0 or 1 that eye's
// projection and view (Camera::kEyeMono: the camera's own).
Matrix4x4f ComputeNonJitteredViewProjection(const Camera& camera, int32_t eye);
// The previous and current view-projections the motion is measured between: both eyes' while the device
// renders single-pass stereo, else the eye being rendered (mono for a camera that is not stereo).
void CaptureMotionMatrices(const Camera& camera, MotionVectorRecord& record);
// The current ones kept to become the previous ones of the next frame, for the eyes they belong to.
void StoreMotionMatrices(Camera& camera, const MotionVectorRecord& record);
// The record's matrices as the motion-vector shaders read them: "_StereoPreviousVP" and "_StereoNonJitteredVP"
// (two each) with single-pass stereo, else "_PreviousVP" and "_NonJitteredVP".
void SetMotionMatrices(ShaderPropertySheet& sheet, const MotionVectorRecord& record);
void RenderMotionVectors(RenderLoopContext& context);
