#pragma once
// Handlers on the script side's subsystem events that record what arrives: the camera's and the depth
// kind's events by their kind's name in xrscripttest::Seen(), a finished mesh request as one line there (the
// tracking kinds' listener is in XRTrackingTestSupport.h).

#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/XR/PluginSubsystems.h"

#include <cstring>
#include <string>
#include <vector>

namespace xrscripttest
{
std::vector<std::string>& Seen();

namespace script = ZorvaEngine::Experimental::XR;

inline void ListenToCamera(ScriptingObjectPtr object)
{
    ZorvaEngine::FromScriptingObject<script::XRCameraSubsystem>(object)->add_FrameReceived(
        script::XRCameraSubsystem::Handler::FromLambda<script::XRCameraSubsystem::Handler>(
            [](script::FrameReceivedEventArgs args)
            { Seen().push_back(args.m_CameraSubsystem != nullptr ? "Camera" : "Camera without subsystem"); }));
}

inline void ListenToDepth(ScriptingObjectPtr object)
{
    ZorvaEngine::FromScriptingObject<script::XRDepthSubsystem>(object)->add_PointCloudUpdated(
        script::XRDepthSubsystem::Handler::FromLambda<script::XRDepthSubsystem::Handler>(
            [](script::PointCloudUpdatedEventArgs args)
            { Seen().push_back(args.m_DepthSubsystem != nullptr ? "Depth" : "Depth without subsystem"); }));
}

// "InvokeMeshReadyDelegate <status> <attributes> <mesh or null> <id words>".
inline ScriptingObjectPtr MeshReadyRecorder()
{
    using Handler = script::XRMeshSubsystem::ReadyHandler;
    return ZorvaEngine::ToScriptingObject(Handler::FromLambda<Handler>(
        [](script::MeshGenerationResult result)
        {
            Seen().push_back("InvokeMeshReadyDelegate " + std::to_string(int32_t(result.m_Status)) + " " +
                             std::to_string(uint32_t(result.m_Attributes)) + " " +
                             (result.m_Mesh != nullptr ? "mesh" : "null") + " " +
                             std::to_string(result.m_MeshId.m_SubId1) + ":" + std::to_string(result.m_MeshId.m_SubId2));
        }));
}

} // namespace xrscripttest
