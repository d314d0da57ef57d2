/*
 * Turns a filled crash report into JSON and keeps its texts and lists within fixed limits.
 * WriteReportJson writes one flat run of fields, then the exception and native crash objects if
 * the report has them, then two arrays. Nested lists go down through PutArray, with PutThread and
 * PutFrame writing one element at a time into the object the writer has open. The limits apply
 * while a report is being filled, through AddThread, AddFrame, SetMessage and SetStackTrace; the
 * writing side cuts nothing, so data put straight into the public members goes out at full length.
 */
#include "Modules/CrashReporting/Public/CrashReportJson.h"

#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
// Null text becomes an empty string. The whole text is copied first, then shortened to a prefix of
// at most limit bytes that ends between characters. With limit 4, "abcé" takes 5 bytes because é
// needs two; cutting at byte 4 would split it, so 3 bytes remain and the result is "abc".
void AssignCut(core::string& out, const char* text, size_t limit)
{
    out.assign(text != nullptr ? text : "");
    out.resize(UTF8PrefixLength(out.data(), out.size(), limit));
}

// The writer takes fields by reference to serve reading too; writing leaves them as they are.
template <class T> void Put(JSONWrite& writer, const char* name, const T& value)
{
    writer.Transfer(const_cast<T&>(value), name);
}

// Writes a named array, calling element once per item inside a field of its own, so whatever the
// callback puts becomes that item's object. An empty list still produces the field, as an empty
// array.
template <class List, class F> void PutArray(JSONWrite& writer, const char* name, const List& list, F&& element)
{
    writer.TransferField(name, kNoTransferFlags,
                         [&]
                         {
                             // The value has to become an array before the loop, because the items
                             // are added without a name, which suits array elements but not object
                             // members.
                             writer.GetCurrentValue()->SetArray();
                             for (const auto& item : list)
                                 writer.TransferField(nullptr, kNoTransferFlags, [&] { element(item); });
                         });
}

// Writes into whichever object the writer has open, so it must run inside a field callback such as
// the one PutArray supplies; elsewhere the frame's keys would mix with those of the enclosing
// object.
void PutFrame(JSONWrite& writer, const CrashReportFrame& frame)
{
    Put(writer, "image_uuid", frame.imageUuid);
    Put(writer, "image_name", frame.imageName);
    Put(writer, "image_base_address", frame.imageBaseAddress);
    Put(writer, "pdb_name", frame.pdbName);
    Put(writer, "is_user_image", frame.isUserImage);
    Put(writer, "absolute_pc", frame.absolutePc);
    Put(writer, "relative_pc", frame.relativePc);
    Put(writer, "managed", frame.managed);
    Put(writer, "managed_frame_desc", frame.managedFrameDesc);
}

// Has the same need for an open object as PutFrame. The frames become an array nested inside the
// thread's object, in the order they were added.
void PutThread(JSONWrite& writer, const CrashReportThread& thread)
{
    Put(writer, "number", thread.number);
    Put(writer, "name", thread.name);
    Put(writer, "crashed", thread.crashed);
    PutArray(writer, "frames", thread.frames, [&](const CrashReportFrame& frame) { PutFrame(writer, frame); });
}
} // namespace

// The writer's current value must be the report's root object. Facts are written as they stand, so
// PopulateReport has to run first, as SendReport does; otherwise the defaults of CrashReportFacts
// go out. The key strings are the format the receiver reads, and they differ from the member names
// in places, such as client_ts for clientTimeStamp.
void CrashReporter::WriteReportJson(const CrashReportJson& report, JSONWrite& writer)
{
    const CrashReportFacts& f = report.facts;
    Put(writer, "app_build", f.appBuild);
    Put(writer, "install_mode", f.installMode);
    Put(writer, "install_store", f.installStore);
    Put(writer, "name", f.name);
    Put(writer, "version", f.version);
    Put(writer, "build_guid", f.buildGuid);
    Put(writer, "build_tags", f.buildTags);
    Put(writer, "client_report_id", report.clientReportId);
    Put(writer, "client_ts", f.clientTimeStamp);
    Put(writer, "userid", f.userId);
    Put(writer, "debug_device", f.debugDevice);
    Put(writer, "cpu", f.cpu);
    Put(writer, "cpu_count", f.cpuCount);
    Put(writer, "cpu_freq", f.cpuFrequency);
    Put(writer, "device_info_flags", f.deviceInfoFlags);
    Put(writer, "rooted_or_jailbroken", f.rootedOrJailbroken);
    Put(writer, "device_model", f.deviceModel);
    Put(writer, "device_ram", f.deviceRam);
    Put(writer, "screen_size", f.screenSize);
    Put(writer, "screen_dpi", f.screenDpi);
    Put(writer, "refresh_rate", f.refreshRate);
    Put(writer, "sensor_flags", f.sensorFlags);
    Put(writer, "system_language", f.systemLanguage);
    // A constant, not a fact of the report. The cast fixes the type that Put deduces, and with it
    // the type handed to the writer; the same goes for os_family and platformid.
    Put(writer, "device_type", static_cast<int32_t>(1));
    Put(writer, "device_vram", f.deviceVram);
    Put(writer, "enabled_vr_devices", f.enabledVrDevices);
    Put(writer, "gpu_api", f.gpuApi);
    Put(writer, "gpu_caps", f.gpuCaps);
    Put(writer, "gpu_copy_texture_support", f.gpuCopyTextureSupport);
    Put(writer, "gpu_device_id", f.gpuDeviceId);
    Put(writer, "gpu_vendor_id", f.gpuVendorId);
    Put(writer, "gpu_driver", f.gpuDriver);
    Put(writer, "gpu_max_cubemap_size", f.gpuMaxCubemapSize);
    Put(writer, "gpu_max_texture_size", f.gpuMaxTextureSize);
    Put(writer, "gfx", f.gfx);
    Put(writer, "gpu_render_texture_support", f.gpuRenderTextureSupport);
    Put(writer, "gpu_shader_caps", f.gpuShaderCaps);
    Put(writer, "gpu_supported_render_target_count", f.gpuSupportedRenderTargetCount);
    Put(writer, "gpu_texture_format_support", f.gpuTextureFormatSupport);
    Put(writer, "gpu_vendor", f.gpuVendor);
    Put(writer, "gpu_version", f.gpuVersion);
    Put(writer, "is_editor", false);
    Put(writer, "is_fullscreen", f.isFullscreen);
    Put(writer, "is_wsar_remote", f.isWsarRemote);
    Put(writer, "is_ar_app", f.isArApp);
    Put(writer, "localprojectid", f.localProjectId);
    Put(writer, "os_family", static_cast<int32_t>(0));
    Put(writer, "os", f.os);
    // Wrapped in a string object because Put deduces its type from the argument: a bare literal
    // would reach Transfer as a character array.
    Put(writer, "platform", core::string("iPhonePlayer"));
    Put(writer, "platformid", static_cast<uint32_t>(8));
    Put(writer, "appid", f.appId);
    Put(writer, "screen_orientation", f.screenOrientation);
    Put(writer, "scripting_backend", core::string("TARVIK"));
    Put(writer, "sessionid", f.sessionId);
    Put(writer, "sdk_ver", f.sdkVersion);
    Put(writer, "sdk_ver_full", f.sdkVersionFull);
    Put(writer, "vr_device_name", f.vrDeviceName);
    Put(writer, "vr_device_model", f.vrDeviceModel);
    Put(writer, "counter", report.counter);
    // Without the flag the field is left out altogether, not written as an empty object. The flag
    // alone decides: an exception filled in while it is false does not appear.
    if (report.hasManagedException)
        writer.TransferField("managed_exception", kNoTransferFlags,
                             [&]
                             {
                                 Put(writer, "type", report.managedException.type);
                                 Put(writer, "message", report.managedException.message);
                                 Put(writer, "stack_trace", report.managedException.stackTrace);
                             });
    // Independent of the exception above: a report can carry both objects, one or neither.
    if (report.hasNativeCrash)
        writer.TransferField("native_crash", kNoTransferFlags,
                             [&]
                             {
                                 const CrashReportNativeCrash& crash = report.nativeCrash;
                                 Put(writer, "signal_name", crash.signalName);
                                 Put(writer, "signal_code", crash.signalCode);
                                 Put(writer, "signal_address", crash.signalAddress);
                                 Put(writer, "signal_pc", crash.signalPc);
                                 PutArray(writer, "threads", crash.threads,
                                          [&](const CrashReportThread& thread) { PutThread(writer, thread); });
                             });
    // Unlike the two objects above, both closing arrays are present in every report, empty when
    // there is nothing to list.
    PutArray(writer, "log_messages", report.logMessages,
             [&](const CrashLogMessage& message)
             {
                 Put(writer, "message", message.message);
                 Put(writer, "ts", message.timeStamp);
                 Put(writer, "frame", message.frame);
                 // Stored as 32 bits, written as 16, so a log type has to fit the smaller range.
                 Put(writer, "type", static_cast<int16_t>(message.logType));
             });
    PutArray(writer, "user_metadata", report.userMetadata,
             [&](const CrashReportMetadataEntry& entry)
             {
                 Put(writer, "key", entry.key);
                 Put(writer, "value", entry.value);
             });
}

// Stores a copy, so the caller may reuse its frame object. With 2047 frames held, the call adds
// the 2048th and returns true; the next one returns false and leaves the list alone.
bool CrashReportThread::AddFrame(const CrashReportFrame& frame)
{
    if (frames.size() >= kMaxFrames)
        return false;
    frames.push_back(frame);
    return true;
}

// Replaces any earlier message. Null is accepted and gives an empty one. The exception's type has
// no such setter and is not limited in length.
void CrashReportException::SetMessage(const char* text)
{
    AssignCut(message, text, kMaxMessageLength);
}

// Works as SetMessage does with the larger limit, so a long trace loses its end and keeps its
// beginning.
void CrashReportException::SetStackTrace(const char* text)
{
    AssignCut(stackTrace, text, kMaxStackTraceLength);
}

// The id is made once, here. The reporter stores a copy of a report it has posted and later posts
// that copy with the repeat count, so both posts carry the same client_report_id.
CrashReportJson::CrashReportJson()
    : clientReportId(GUIDToString(GenerateGUID())), logMessages(kMemCrashReporter), userMetadata(kMemCrashReporter)
{
}

// Copies the thread with its frames, so frames must be added to it before this call. It does not
// set hasNativeCrash; the caller has to, or WriteReportJson leaves the threads out.
bool CrashReportJson::AddThread(const CrashReportThread& thread)
{
    if (nativeCrash.threads.size() >= kMaxThreads)
        return false;
    nativeCrash.threads.push_back(thread);
    return true;
}
