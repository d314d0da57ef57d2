#include "Modules/XR/XRPluginManifest.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"

namespace
{
// A property by its JSON value, tested in this order: string, floating point, false, true, 32-bit integer;
// anything else stays empty text.
void ReadManifestProperty(const JSONValue& node, XRManifestProperty& property)
{
    property = XRManifestProperty();
    if (node.IsString())
        property.text.assign(node.GetString(), node.GetStringLength());
    else if (node.IsDouble())
    {
        property.kind = XRManifestProperty::kNumber;
        property.value.number = node.GetDouble();
    }
    else if (node.IsFalse() || node.IsTrue())
    {
        property.kind = XRManifestProperty::kBoolean;
        property.value.boolean = node.IsTrue() ? 1 : 0;
    }
    else if (node.IsInt())
    {
        property.kind = XRManifestProperty::kInteger;
        property.value.integer = node.GetInt();
    }
}
} // namespace

void XRPluginManifest::Read(JSONRead& reader)
{
    reader.Transfer(name, "name");
    reader.Transfer(version, "version");
    reader.Transfer(libraryName, "libraryName");
    reader.Transfer(supportsManagedProviders, "supportsManagedProviders");
    properties.clear();
    const JSONValue* members = reader.GetMember("properties");
    if (members == nullptr || !members->IsObject())
        return;
    for (JSONValue::ConstMemberIterator it = members->MemberBegin(); it != members->MemberEnd(); ++it)
    {
        // A name that repeats replaces the earlier entry whole.
        const core::string key(it->name.GetString(), it->name.GetStringLength(), kMemVR);
        ReadManifestProperty(it->value, properties[key]);
    }
}
