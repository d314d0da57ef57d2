#pragma once
// ZorvaEngine.Analytics.CustomEventData: one custom analytics event under construction, owning its native
// record from construction until Release (by Dispose or, when the script forgets it, the finaliser). After
// that every Add raises System.ArgumentNullException ("_zorva_self").

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kZorvaAnalyticsModuleImage = "ZorvaEngine.ZorvaAnalyticsModule.dll";

namespace Analytics
{
class CustomEventData final : public Tarvik::Object
{
    TARVIK_CLASS(CustomEventData, Tarvik::Object)

public:
    CustomEventData() = default;
    explicit CustomEventData(Tarvik::String* name);
    void Finalize() override;

    // Destroys the native record once; later calls do nothing.
    void Release();
    void Dispose();

    // Each false when the event already has the key (the first value stays); a null key raises
    // System.ArgumentNullException ("key") and adds nothing.
    bool AddString(Tarvik::String* key, Tarvik::String* value);
    bool AddInt32(Tarvik::String* key, int32_t value);
    bool AddUInt32(Tarvik::String* key, uint32_t value);
    bool AddInt64(Tarvik::String* key, int64_t value);
    bool AddUInt64(Tarvik::String* key, uint64_t value);
    bool AddBool(Tarvik::String* key, bool value);
    bool AddDouble(Tarvik::String* key, double value);
    // Each entry in order, typed by its value's run-time type; a reference type other than a string raises
    // System.ArgumentException naming it, and the entries before it stay. Always true.
    bool AddParameters(Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* eventData);

    // What a null value is sent as.
    static constexpr const char* kNullValueText = "null";

    // The native record; null once released.
    void* m_Ptr = nullptr;
};
} // namespace Analytics
} // namespace ZorvaEngine
