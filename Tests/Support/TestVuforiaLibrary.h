#pragma once
// A headset library of our own behind the integration class "ZorvaVuforiaVRIntegration": fixed eye poses, render
// size, field of view and projections, and per eye a distortion mesh of the given grid whose index count the
// script sets (it may claim more or fewer indices than the grid has). Calls are recorded by entry name.

#include "Modules/VR/Vuforia/VuforiaLibraryTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testvuforia
{
struct Script
{
    bool loads = true;
    bool present = true;
    bool changed = true;
    bool cullingEntry = true;
    bool cullingAnswers = true;
    bool projectionAnswers = true;
    int32_t renderWidth = 1024, renderHeight = 512;
    // Radians, their sum the horizontal field of view.
    float fov[2] = {0.5f, 0.7f};
    int32_t columns = 3, rows = 2;
    // Of the mesh each eye's record gets; its index array holds this many entries.
    int32_t indexCount = 12;
    float leftPosition[3] = {-0.03f, 1.5f, 0.0f};
    float leftRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float rightPosition[3] = {0.03f, 1.5f, 0.0f};
    float rightRotation[4] = {0.0f, 0.7071068f, 0.0f, 0.7071068f};
};

struct Record
{
    std::vector<std::string> calls;
    int Count(const std::string& entry) const;
};

Script& GetScript();
const Record& GetRecord();
void Reset();
// What the library's mesh for an eye holds: per vertex x, y, z positions and u, v coordinates, and the indices.
const std::vector<float>& MeshPositions(int32_t eye);
const std::vector<float>& MeshCoordinates(int32_t eye);
const std::vector<uint16_t>& MeshIndices(int32_t eye);
// The matrices the culling entry answers: its first and its second output.
const float* CullingProjection();
const float* CullingView();

class IntegrationClassScope
{
public:
    IntegrationClassScope() { Install(); }
    ~IntegrationClassScope() { Remove(); }
    IntegrationClassScope(const IntegrationClassScope&) = delete;
    IntegrationClassScope& operator=(const IntegrationClassScope&) = delete;
    static void Install();
    static void Remove();
};
} // namespace testvuforia
