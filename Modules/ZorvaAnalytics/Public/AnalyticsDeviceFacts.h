#pragma once
// What the analytics service and the crash reporter say about the device, the application and its graphics:
// read from the platform's device queries, the screen manager, the build and player settings and the graphics
// capabilities. The identity part decides when a new device description is due; the details are read only
// then.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AnalyticsDeviceFacts
{
    typedef dynamic_array<core::string> StringList;

    // Identity.
    core::string os_ver{kMemString};
    core::string app_ver{kMemString};
    core::string engine_ver{kMemString};
    bool rooted_jailbroken = false;
    bool debug_build = false;
    core::string vr_device_name{kMemString};
    core::string vr_device_model{kMemString};
    bool ar_plugin_loaded = false;

    // Details.
    StringList vr_devices{kMemString};
    StringList build_tags{kMemString};
    core::string model{kMemString};
    core::string device_name{kMemString};
    core::string cpu{kMemString};
    uint32_t cpu_count = 0;
    uint32_t cpu_freq = 0;
    uint32_t ram = 0;
    uint32_t vram = 0;
    core::string screen{kMemString};
    core::string app_resolution{kMemString};
    uint32_t dpi = 0;
    core::string lang{kMemString};
    uint32_t sensors = 0;
    uint32_t flags = 0;
    core::string app_name{kMemString};
    core::string app_install_mode{kMemString};
    core::string app_install_store{kMemString};
    core::string app_build_ver{kMemString};
    core::string license_type{kMemString};
    int32_t gfx_device_id = 0;
    int32_t gfx_device_vendor_id = 0;
    core::string gfx_name{kMemString};
    core::string gfx_vendor{kMemString};
    core::string gfx_ver{kMemString};
    core::string gfx_driver{kMemString};
    uint32_t gfx_shader = 0;
    uint32_t gfx_api = 0;
    uint32_t gfx_tex = 0;
    uint32_t gfx_rt = 0;
    uint32_t gfx_flags = 0;
    int32_t max_texture_size = 0;
    uint32_t copy_texture_support = 0;
    int32_t max_cubemap_size = 0;
    int32_t render_target_count = 0;
};

void ReadAnalyticsDeviceIdentity(AnalyticsDeviceFacts& facts);
void ReadAnalyticsDeviceDetails(AnalyticsDeviceFacts& facts);
// XXH32 (seed 0x8f37154b) of the identity as "%s%s%s%d%d%s%s".
uint32_t AnalyticsDeviceFingerprint(const AnalyticsDeviceFacts& facts);
// The version text without the driver text and the character before it, when the driver text starts at
// position 2 or later.
core::string AnalyticsGraphicsVersionWithoutDriver(const core::string& version, const core::string& driver);

// The values shared with the crash reporter.
const char* AnalyticsEngineVersion();
// The bundle's short version, or its build number when it has none.
core::string AnalyticsApplicationVersion();
core::string AnalyticsBundleBuildNumber();
// "store", "dev_release", "adhoc", "enterprise", "editor" for 1 to 5; "" for any other.
const char* AnalyticsInstallModeText(int mode);
// "Apple Store" for a store install (mode 1), else "".
const char* AnalyticsInstallStoreText(int mode);
// The main-thread graphics device's renderer, 0 without one.
uint32_t AnalyticsGraphicsDeviceType();
