#pragma once
// A phone-viewer library of our own behind the integration class "ZorvaGoogleVRCardboardIntegration": the class
// fills only the table entries the engine calls (an entry the engine should not call stays null) and sets the
// loaded flag. The viewer has fixed per-eye fields of view, a recommended size and a known radial distortion; its
// swap chain makes real GL framebuffers when asked (a current OpenGL ES context needed) and reads their pixels
// back at each submit, or hands out made-up framebuffer names otherwise. Main thread or the graphics thread, one
// at a time, as the engine calls it.

#include "Modules/VR/Daydream/DaydreamLibraryTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testcardboard
{
struct Script
{
    bool loads = true;
    bool makesContext = true;
    const char* vendor = "Zorva";
    // Null: the library names no model.
    const char* model = "Test Viewer 1";
    DaydreamFov fov[2] = {{40.0f, 35.0f, 45.0f, 45.0f}, {35.0f, 40.0f, 45.0f, 45.0f}};
    int32_t recommendedWidth = 128;
    int32_t recommendedHeight = 64;
    // Distorted = centre + (point - centre) * (1 + k * r²), about (0.5, 0.5).
    float distortion = 0.25f;
    // Every point lands on the centre instead.
    bool collapses = false;
    // The x translation of each eye from the head, in the library's convention.
    float eyeOffset[2] = {0.03f, -0.03f};
    DaydreamMatrix headPose = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    uint64_t now = 1000;
    bool multiview = false;
    bool realFramebuffers = false;
    // AcquireFrame answers null this many times before it hands the frame out.
    int acquireFailures = 0;
};

struct SwapChainMade
{
    int32_t width, height, samples, colorFormat, depthFormat, layers, buffers;
};

struct Record
{
    std::vector<int32_t> calls;
    std::vector<std::string> messages;
    std::vector<SwapChainMade> swapChains;
    int destroyedSwapChains = 0;
    int destroyedContexts = 0;
    int acquires = 0;
    int submits = 0;
    std::vector<DaydreamMatrix> submittedPoses;
    // Per submit, per buffer: every pixel (RGBA8, bottom row first) of the buffer's framebuffer.
    std::vector<std::array<std::vector<uint8_t>, 2>> submittedPixels;
    int32_t submittedWidth = 0, submittedHeight = 0;
    // The source rectangle (left, right, bottom, top) and buffer each list item holds.
    std::array<std::array<float, 4>, 2> itemRects = {};
    std::array<int32_t, 2> itemBuffers = {-1, -1};
    std::vector<float> adjustFactors;
    std::vector<uint64_t> poseTimes;

    int Count(int32_t entry) const;
};

Script& GetScript();
const Record& GetRecord();
// The script's defaults, the record emptied and every GL object of the swap chain deleted.
void Reset();
// The framebuffer names the swap chain hands out, buffer 0 then 1.
std::array<int32_t, 2> GetFramebuffers();

// The integration class registered for one scope.
class IntegrationClassScope
{
public:
    IntegrationClassScope() { Install(); }
    ~IntegrationClassScope() { Remove(); }
    static void Install();
    static void Remove();
    IntegrationClassScope(const IntegrationClassScope&) = delete;
    IntegrationClassScope& operator=(const IntegrationClassScope&) = delete;
};
} // namespace testcardboard
