#include "Modules/ZorvaAnalytics/Public/Events/DeviceInfoEvent.h"

#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
void WriteVector(JSONWrite& writer, Vector3f& vector, const char* name)
{
    writer.TransferField(name, kNoTransferFlags,
                         [&]
                         {
                             writer.Transfer(vector.x, "x");
                             writer.Transfer(vector.y, "y");
                             writer.Transfer(vector.z, "z");
                         });
}

void WriteVectorList(JSONWrite& writer, dynamic_array<Vector3f>& list, const char* name)
{
    writer.TransferField(name, kNoTransferFlags,
                         [&]
                         {
                             writer.GetCurrentValue()->SetArray();
                             for (Vector3f& point : list)
                                 WriteVector(writer, point, "data");
                         });
}

bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

DeviceInfoEvent::DeviceInfoEvent() : BaseAnalyticsEvent("deviceInfo", 2)
{
    ReadAnalyticsDeviceIdentity(m_Facts);
    m_Fingerprint = AnalyticsDeviceFingerprint(m_Facts);
}

DeviceInfoEvent::DeviceInfoEvent(const AnalyticsDeviceFacts& identity)
    : BaseAnalyticsEvent("deviceInfo", 2), m_Facts(identity), m_Fingerprint(AnalyticsDeviceFingerprint(identity))
{
}

DeviceInfoEvent::DeviceInfoEvent(const core::string& advertisingId, bool trackingEnabled)
    : BaseAnalyticsEvent("deviceInfo", 2), m_AdsOnly(true), m_AdsId(advertisingId), m_AdsTracking(trackingEnabled)
{
}

void DeviceInfoEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    if (m_AdsOnly)
    {
        writer.Transfer(m_AdsId, "adsid");
        writer.Transfer(m_AdsTracking, "ads_tracking");
        return;
    }
    AnalyticsDeviceFacts& f = m_Facts;
    writer.Transfer(f.os_ver, "os_ver");
    writer.Transfer(f.app_ver, "app_ver");
    writer.Transfer(f.rooted_jailbroken, "rooted_jailbroken");
    writer.Transfer(f.debug_build, "debug_build");
    if (!f.vr_device_name.empty())
        writer.Transfer(f.vr_device_name, "vr_device_name");
    if (!f.vr_device_model.empty())
        writer.Transfer(f.vr_device_model, "vr_device_model");
    if (!f.vr_devices.empty())
        writer.Transfer(f.vr_devices, "vr_devices");
    if (!f.build_tags.empty())
        writer.Transfer(f.build_tags, "build_tags");
    if (f.ar_plugin_loaded)
        writer.Transfer(f.ar_plugin_loaded, "ar_plugin_loaded");
    writer.Transfer(m_Fingerprint, "device_info_hash");
    writer.Transfer(f.model, "model");
    writer.Transfer(f.device_name, "device_name");
    writer.Transfer(f.cpu, "cpu");
    writer.Transfer(f.cpu_count, "cpu_count");
    writer.Transfer(f.cpu_freq, "cpu_freq");
    writer.Transfer(f.ram, "ram");
    writer.Transfer(f.vram, "vram");
    writer.Transfer(f.screen, "screen");
    writer.Transfer(f.app_resolution, "app_resolution");
    writer.Transfer(f.dpi, "dpi");
    writer.Transfer(f.lang, "lang");
    writer.Transfer(f.sensors, "sensors");
    writer.Transfer(f.flags, "flags");
    writer.Transfer(f.app_name, "app_name");
    writer.Transfer(f.app_install_mode, "app_install_mode");
    writer.Transfer(f.app_install_store, "app_install_store");
    writer.Transfer(f.app_build_ver, "app_build_ver");
    writer.Transfer(f.license_type, "license_type");
    writer.Transfer(f.gfx_device_id, "gfx_device_id");
    writer.Transfer(f.gfx_device_vendor_id, "gfx_device_vendor_id");
    writer.Transfer(f.gfx_name, "gfx_name");
    writer.Transfer(f.gfx_vendor, "gfx_vendor");
    writer.Transfer(f.gfx_ver, "gfx_ver");
    writer.Transfer(f.gfx_driver, "gfx_driver");
    writer.Transfer(f.gfx_shader, "gfx_shader");
    writer.Transfer(f.gfx_api, "gfx_api");
    writer.Transfer(f.gfx_tex, "gfx_tex");
    writer.Transfer(f.gfx_rt, "gfx_rt");
    writer.Transfer(f.gfx_flags, "gfx_flags");
    writer.Transfer(f.max_texture_size, "max_texture_size");
    writer.Transfer(f.copy_texture_support, "copy_texture_support");
    writer.Transfer(f.max_cubemap_size, "max_cubemap_size");
    writer.Transfer(f.render_target_count, "render_target_count");
}

void ReadAnalyticsXRFacts(AnalyticsXRFacts& facts)
{
    facts = AnalyticsXRFacts();
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr || !device->IsActive())
        return;
    facts.refreshRate = device->GetRefreshRate();
    if (device->ProvidesFieldOfView())
        facts.fieldOfView = device->GetFieldOfView();
    facts.renderScale = device->GetRenderScale();
    if (device->ProvidesStereoSeparation())
        facts.userDeviceIPD = device->GetStereoSeparation();
}

XRDeviceInfoEvent::XRDeviceInfoEvent() : BaseAnalyticsEvent("xrDeviceInfo", 2)
{
    ReadAnalyticsXRFacts(m_Facts);
}

XRDeviceInfoEvent::XRDeviceInfoEvent(const AnalyticsXRFacts& facts)
    : BaseAnalyticsEvent("xrDeviceInfo", 2), m_Facts(facts)
{
}

void XRDeviceInfoEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    AnalyticsXRFacts& f = m_Facts;
    if (!f.deviceName.empty())
        writer.Transfer(f.deviceName, "xr_device_name");
    if (!f.deviceModel.empty())
        writer.Transfer(f.deviceModel, "xr_device_model");
    if (f.refreshRate != 0.0f)
        writer.Transfer(f.refreshRate, "vr_refresh_rate");
    if (!IsZero(f.playAreaDimension))
        WriteVector(writer, f.playAreaDimension, "vr_play_area_dimension");
    if (!IsZero(f.trackedAreaDimension))
        WriteVector(writer, f.trackedAreaDimension, "vr_tracked_area_dimension");
    if (!f.playAreaGeometry.empty())
        WriteVectorList(writer, f.playAreaGeometry, "vr_play_area_geometry");
    if (!f.trackedAreaGeometry.empty())
        WriteVectorList(writer, f.trackedAreaGeometry, "vr_tracked_area_geometry");
    if (f.renderScale != 0.0f)
        writer.Transfer(f.renderScale, "vr_render_scale");
    if (f.aspectRatio >= 0.0f)
        writer.Transfer(f.aspectRatio, "vr_aspectratio");
    if (f.fieldOfView != 0.0f)
        writer.Transfer(f.fieldOfView, "vr_field_of_view");
    if (f.userDeviceIPD != 0.0f)
        writer.Transfer(f.userDeviceIPD, "vr_user_device_ipd");
    if (f.mirrorMode != -1)
        writer.Transfer(f.mirrorMode, "vr_device_mirror_mode");
    if (f.stereoRenderingMode != -1)
        writer.Transfer(f.stereoRenderingMode, "stereo_rendering_mode");
}

uint32_t DeviceInfoState::Update(DeviceInfoEvent& event, uint32_t storedFingerprint, bool countAppVersion)
{
    const AnalyticsDeviceFacts& facts = event.GetFacts();
    bool changed = m_OSVersion != facts.os_ver;
    changed |= countAppVersion && m_AppVersion != facts.app_ver;
    changed |= m_EngineVersion != facts.engine_ver;
    changed |= m_Rooted != facts.rooted_jailbroken;
    changed |= m_DebugBuild != facts.debug_build;
    m_OSVersion = facts.os_ver;
    m_AppVersion = facts.app_ver;
    m_EngineVersion = facts.engine_ver;
    m_Rooted = facts.rooted_jailbroken;
    m_DebugBuild = facts.debug_build;
    if (!changed || event.GetFingerprint() == storedFingerprint)
        return storedFingerprint;
    event.FillDetails();
    return event.GetFingerprint();
}
