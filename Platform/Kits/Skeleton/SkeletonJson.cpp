/*
 * Parses a skeleton's JSON text and builds setup data from it, checking names, indices and numbers
 * on the way. ReadSkeletonJson hands the parsed document to a Reader, whose methods fill one
 * SkeletonData section by section, each section resolving names against those read before it. The
 * first problem throws a Refusal with the path of the field at fault; the entry point catches it
 * and turns it into the error text and a null result. Positions and lengths of bones and
 * attachments are multiplied by the scale while reading, so the posing code meets scene units.
 */
#include "Platform/Kits/Skeleton/SkeletonJson.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstring>

namespace Zorva::Kits::Skeletons
{
namespace
{
using Value = rapidjson::Value;

// Refusal carrying the field at fault up to the reader's entry point.
struct Refusal
{
    std::string message;
};

// Being noreturn, it can end a branch that would otherwise leave a variable unset, as in the
// timeline kind checks of ReadAnimations.
[[noreturn]] void Refuse(const std::string& field, const std::string& why)
{
    throw Refusal{field + ": " + why};
}

// The view borrows the string's characters, so the string must outlive it.
std::string_view View(const GcString& s)
{
    return {s.data(), s.size()};
}

// Gives the fallback when the key is absent; a value that is present but no number, null included,
// is refused. FindMember needs an object, so callers check IsObject before they come here. The
// message names the full path, such as "bones[2].x: must be a number".
float Number(const Value& object, const char* key, float fallback, const std::string& field)
{
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd())
        return fallback;
    if (!it->value.IsNumber())
        Refuse(field + "." + key, "must be a number");
    const double value = it->value.GetDouble();
    // The check is done on the double, before narrowing, and its bound of 1e9 also keeps
    // WholeNumber's cast within int32_t, whose top is about 2.1e9.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        Refuse(field + "." + key, "must be a finite number");
    return float(value);
}

// Numbers are held within 1e9, so the whole part always fits.
int32_t WholeNumber(const Value& object, const char* key, int32_t fallback, const std::string& field)
{
    // The cast drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
    return int32_t(Number(object, key, float(fallback), field));
}

// Absent and null both count as missing: an empty text, or a refusal when required. An empty text
// that is present passes even then.
GcString Text(const Value& object, const char* key, const std::string& field, bool required = false)
{
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull())
    {
        if (required)
            Refuse(field + "." + key, "is missing");
        return {};
    }
    if (!it->value.IsString())
        Refuse(field + "." + key, "must be a text");
    return GcString(it->value.GetString(), it->value.GetStringLength());
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An absent or empty text gives opaque white, the default of Rgba. With six digits alpha stays 1:
// "ff8000" gives red 1, green 128/255 (about 0.5), blue 0 and alpha 1.
Rgba ColorOf(const Value& object, const char* key, const std::string& field)
{
    const GcString hex = Text(object, key, field);
    if (hex.empty())
        return {};
    if (hex.size() != 6 && hex.size() != 8)
        Refuse(field + "." + key, "must be six or eight hexadecimal digits");
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i)
    {
        const int hi = HexDigit(hex[i * 2]), lo = HexDigit(hex[i * 2 + 1]);
        if (hi < 0 || lo < 0)
            Refuse(field + "." + key, "must be six or eight hexadecimal digits");
        channels[i] = float(hi * 16 + lo) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// Null means the key is absent, so each caller decides whether that matters, while a value of the
// wrong type is refused here. The pointer leads into the parsed document and is good only as long
// as that lives.
const Value* Member(const Value& object, const char* key, bool (Value::*is)() const, const std::string& field,
                    const char* what)
{
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd())
        return nullptr;
    if (!(it->value.*is)())
        Refuse(field + "." + key, std::string("must be ") + what);
    return &it->value;
}

// Appends to `out`, each number times the scale. The value must already be known to be an array,
// and a bad number is reported under the array's name, without its index.
void ReadFloats(const Value& array, GcVector<float>& out, float scale, const std::string& field)
{
    out.reserve(array.Size());
    for (const Value& v : array.GetArray())
    {
        if (!v.IsNumber() || !std::isfinite(v.GetDouble()) || std::fabs(v.GetDouble()) > 1e9)
            Refuse(field, "must hold finite numbers only");
        out.push_back(float(v.GetDouble()) * scale);
    }
}

// A reader fills m_Data as it goes. When a check throws midway the data stays half filled, but
// Read never returns it, so callers see a whole skeleton or none.
class Reader
{
public:
    Reader(Atlas* atlas, float scale) : m_Atlas(atlas), m_Scale(scale) {}

    SkeletonData* Read(const Value& root)
    {
        if (!root.IsObject())
            Refuse("(root)", "must be an object");
        m_Data = Tarvik::New<SkeletonData>();
        if (const Value* skeleton = Member(root, "skeleton", &Value::IsObject, "skeleton", "an object"))
        {
            m_Data->width = Number(*skeleton, "width", 0, "skeleton");
            m_Data->height = Number(*skeleton, "height", 0, "skeleton");
        }
        // The order matters: slots name bones, skins name slots and weighted meshes index bones,
        // and animations name bones, slots and events. Moving a section ahead of one it refers to
        // would make valid names look unknown.
        ReadBones(root);
        ReadSlots(root);
        ReadSkins(root);
        ReadEvents(root);
        ReadAnimations(root);
        return m_Data;
    }

private:
    void ReadBones(const Value& root)
    {
        const Value* bones = Member(root, "bones", &Value::IsArray, "bones", "an array");
        if (bones == nullptr || bones->Empty())
            Refuse("bones", "a skeleton needs at least one bone");
        for (rapidjson::SizeType i = 0; i < bones->Size(); ++i)
        {
            const std::string field = "bones[" + std::to_string(i) + "]";
            const Value& b = (*bones)[i];
            if (!b.IsObject())
                Refuse(field, "must be an object");
            BoneData bone;
            bone.name = Text(b, "name", field, true);
            // Children, slots and timelines refer to bones by name, so a second bone of the same
            // name could never be reached.
            if (m_Data->FindBone(View(bone.name)) >= 0)
                Refuse(field + ".name", "'" + std::string(View(bone.name)) + "' is used twice");
            // The bone joins the list only at the end of the loop body, so naming itself or a
            // later bone as parent fails. The first bone has none before it and therefore must be
            // without a parent, keeping -1.
            const GcString parent = Text(b, "parent", field);
            if (!parent.empty())
            {
                // Parents come first, so that posing in order sees each parent placed.
                bone.parent = m_Data->FindBone(View(parent));
                if (bone.parent < 0)
                    Refuse(field + ".parent", "'" + std::string(View(parent)) + "' is not a bone before it");
            }
            else if (i != 0)
                Refuse(field + ".parent", "only the first bone may have no parent");
            // Lengths and positions take the scale, while rotation and scale factors do not: at a
            // scale of 0.01, an x of 50 becomes 0.5 and a rotation of 90 stays 90.
            bone.x = Number(b, "x", 0, field) * m_Scale;
            bone.y = Number(b, "y", 0, field) * m_Scale;
            bone.rotation = Number(b, "rotation", 0, field);
            bone.scaleX = Number(b, "scaleX", 1, field);
            bone.scaleY = Number(b, "scaleY", 1, field);
            bone.length = Number(b, "length", 0, field) * m_Scale;
            m_Data->bones.push_back(std::move(bone));
        }
    }

    void ReadSlots(const Value& root)
    {
        // Slots are optional, unlike bones. Their order in the file becomes their index, which
        // skins and slot timelines use from here on.
        const Value* slots = Member(root, "slots", &Value::IsArray, "slots", "an array");
        if (slots == nullptr)
            return;
        for (rapidjson::SizeType i = 0; i < slots->Size(); ++i)
        {
            const std::string field = "slots[" + std::to_string(i) + "]";
            const Value& s = (*slots)[i];
            if (!s.IsObject())
                Refuse(field, "must be an object");
            SlotData slot;
            slot.name = Text(s, "name", field, true);
            if (m_Data->FindSlot(View(slot.name)) >= 0)
                Refuse(field + ".name", "'" + std::string(View(slot.name)) + "' is used twice");
            const GcString bone = Text(s, "bone", field, true);
            slot.bone = m_Data->FindBone(View(bone));
            if (slot.bone < 0)
                Refuse(field + ".bone", "'" + std::string(View(bone)) + "' is not a bone");
            slot.color = ColorOf(s, "color", field);
            // The test keeps the black default of darkColor, as ColorOf would give white for an
            // absent key.
            if (s.HasMember("dark"))
                slot.darkColor = ColorOf(s, "dark", field);
            // The name is stored unchecked, since the skins that hold the attachments have not
            // been read yet.
            slot.attachment = Text(s, "attachment", field);
            m_Data->slots.push_back(std::move(slot));
        }
    }

    void ReadSkins(const Value& root)
    {
        const auto it = root.FindMember("skins");
        if (it == root.MemberEnd())
            return;
        // Two layouts are accepted: an array of objects with "name" and "attachments", or one
        // object whose keys are the skin names and whose values are the slots. Both end in
        // ReadSkin.
        if (it->value.IsArray())
        {
            for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i)
            {
                const std::string field = "skins[" + std::to_string(i) + "]";
                const Value& s = it->value[i];
                if (!s.IsObject())
                    Refuse(field, "must be an object");
                const GcString name = Text(s, "name", field, true);
                const Value* attachments =
                    Member(s, "attachments", &Value::IsObject, field, "an object of slots");
                ReadSkin(name, attachments, field);
            }
        }
        else if (it->value.IsObject())
        {
            for (const auto& s : it->value.GetObject())
            {
                const std::string field = std::string("skins.") + s.name.GetString();
                if (!s.value.IsObject())
                    Refuse(field, "must be an object of slots");
                ReadSkin(GcString(s.name.GetString(), s.name.GetStringLength()), &s.value, field);
            }
        }
        else
            Refuse("skins", "must be an array or an object");
    }

    void ReadSkin(const GcString& name, const Value* slots, const std::string& field)
    {
        if (m_Data->FindSkin(View(name)) != nullptr)
            Refuse(field + ".name", "'" + std::string(View(name)) + "' is used twice");
        Skin* skin = Tarvik::New<Skin>();
        skin->name = name;
        // The skin is listed even if it has no attachments. A file without a skin called "default"
        // leaves defaultSkin null, so users of the data must allow for that.
        m_Data->skins.push_back(skin);
        if (View(name) == "default")
            m_Data->defaultSkin = skin;
        if (slots == nullptr)
            return;
        for (const auto& slotEntry : slots->GetObject())
        {
            const std::string slotField = field + "." + slotEntry.name.GetString();
            const int32_t slot = m_Data->FindSlot(std::string_view(slotEntry.name.GetString(), slotEntry.name.GetStringLength()));
            if (slot < 0)
                Refuse(slotField, "is not a slot");
            if (!slotEntry.value.IsObject())
                Refuse(slotField, "must be an object of attachments");
            for (const auto& a : slotEntry.value.GetObject())
            {
                const std::string attachmentField = slotField + "." + a.name.GetString();
                if (!a.value.IsObject())
                    Refuse(attachmentField, "must be an object");
                Attachment* attachment =
                    ReadAttachment(GcString(a.name.GetString(), a.name.GetStringLength()), a.value, attachmentField);
                // Null marks a kind that draws nothing, and it is left out. The entry goes under
                // the key from the skin, not under attachment->name, which the file may set to
                // something else; Skin::Find therefore looks for the key.
                if (attachment != nullptr)
                    skin->entries.push_back({slot, GcString(a.name.GetString(), a.name.GetStringLength()), attachment});
            }
        }
    }

    Attachment* ReadAttachment(const GcString& key, const Value& a, const std::string& field)
    {
        const GcString type = Text(a, "type", field);
        const bool mesh = View(type) == "mesh";
        // A missing type means a region. Known kinds without a picture are passed over, while an
        // unknown kind refuses the whole file.
        if (!type.empty() && View(type) != "region" && !mesh)
        {
            // Bounding boxes, points, paths and clipping shapes draw nothing; they are not kept.
            if (View(type) == "boundingbox" || View(type) == "point" || View(type) == "path" ||
                View(type) == "clipping")
                return nullptr;
            Refuse(field + ".type", "'" + std::string(View(type)) + "' is not an attachment type this kit draws");
        }
        Attachment* attachment = Tarvik::New<Attachment>();
        attachment->type = mesh ? AttachmentType::Mesh : AttachmentType::Region;
        attachment->name = Text(a, "name", field);
        // Name falls back to the key and path to the name: under the key "head" with neither
        // given, the region looked up is "head"; with only the name "head2" given, it is "head2".
        if (attachment->name.empty())
            attachment->name = key;
        attachment->path = Text(a, "path", field);
        if (attachment->path.empty())
            attachment->path = attachment->name;
        attachment->color = ColorOf(a, "color", field);
        // A null atlas ends in the same refusal as an unknown region, so an attachment that is
        // kept has a region, and the code below may use it without a test.
        attachment->region = m_Atlas != nullptr ? m_Atlas->FindRegion(View(attachment->path)) : nullptr;
        if (attachment->region == nullptr)
            Refuse(field + ".path", "'" + std::string(View(attachment->path)) + "' is not a region of the atlas");
        if (!mesh)
        {
            attachment->x = Number(a, "x", 0, field) * m_Scale;
            attachment->y = Number(a, "y", 0, field) * m_Scale;
            attachment->rotation = Number(a, "rotation", 0, field);
            attachment->scaleX = Number(a, "scaleX", 1, field);
            attachment->scaleY = Number(a, "scaleY", 1, field);
            // The default of 32 is in the file's units and is scaled like a given size, to 0.32 at
            // a scale of 0.01.
            attachment->width = Number(a, "width", 32, field) * m_Scale;
            attachment->height = Number(a, "height", 32, field) * m_Scale;
            // This has to come last, because the corners are worked out from the region and all
            // the fields set above.
            UpdateRegionOffsets(*attachment);
            return attachment;
        }
        const Value* uvs = Member(a, "uvs", &Value::IsArray, field, "an array");
        const Value* triangles = Member(a, "triangles", &Value::IsArray, field, "an array");
        const Value* vertices = Member(a, "vertices", &Value::IsArray, field, "an array");
        if (uvs == nullptr || triangles == nullptr || vertices == nullptr)
            Refuse(field, "a mesh needs uvs, triangles and vertices");
        ReadFloats(*uvs, attachment->regionUvs, 1, field + ".uvs");
        // With at most 65535 vertices the highest index is 65534, which fits the uint16_t of the
        // triangle list.
        if (attachment->regionUvs.size() % 2 != 0 || attachment->regionUvs.size() / 2 > 65535)
            Refuse(field + ".uvs", "must hold (u, v) pairs, at most 65535");
        attachment->vertexCount = int32_t(attachment->regionUvs.size() / 2);
        for (const Value& t : triangles->GetArray())
        {
            // IsUint turns away negative and fractional numbers, so the cast below loses nothing
            // once the index is under the vertex count.
            if (!t.IsUint() || t.GetUint() >= uint32_t(attachment->vertexCount))
                Refuse(field + ".triangles", "must index the mesh's vertices");
            attachment->triangles.push_back(uint16_t(t.GetUint()));
        }
        if (attachment->triangles.size() % 3 != 0)
            Refuse(field + ".triangles", "must hold whole triangles");
        GcVector<float> raw;
        // Read with a scale of 1, because weighted data mixes positions with bone counts, bone
        // indices and weights, which must not be scaled.
        ReadFloats(*vertices, raw, 1, field + ".vertices");
        // The length tells the two layouts apart. Four vertices have 8 uv numbers and 8 plain
        // coordinates, whereas weighted vertices take at least 5 numbers each, so at least 20; the
        // lengths cannot coincide for a mesh that has vertices.
        if (raw.size() == attachment->regionUvs.size())
        {
            for (float& v : raw)
                v *= m_Scale;
            attachment->vertices = std::move(raw);
        }
        else
        {
            // Weighted: for each vertex a bone count, then (bone, x, y, weight) per bone.
            attachment->weighted = true;
            size_t at = 0;
            for (int32_t vertex = 0; vertex < attachment->vertexCount; ++vertex)
            {
                if (at >= raw.size())
                    Refuse(field + ".vertices", "ends before its last vertex");
                const float count = raw[at];
                // The order of the tests matters: the count is known to be whole and within the
                // number of bones before it is cast and multiplied. `at` is below raw.size() here,
                // so the subtraction cannot wrap round.
                if (count < 1 || count != std::floor(count) || count > float(m_Data->bones.size()) ||
                    raw.size() - at - 1 < size_t(count) * 4)
                    Refuse(field + ".vertices", "vertex " + std::to_string(vertex) + " has a bad bone count");
                attachment->vertices.push_back(count);
                ++at;
                for (int32_t i = 0; i < int32_t(count); ++i, at += 4)
                {
                    const float bone = raw[at];
                    if (bone < 0 || bone != std::floor(bone) || bone >= float(m_Data->bones.size()))
                        Refuse(field + ".vertices", "vertex " + std::to_string(vertex) + " names no bone");
                    // Only x and y are scaled. A vertex on one bone given as 1, 2, 50, 10, 1 is
                    // stored at a scale of 0.01 as 1, 2, 0.5, 0.1, 1.
                    attachment->vertices.insert(attachment->vertices.end(),
                                                {bone, raw[at + 1] * m_Scale, raw[at + 2] * m_Scale, raw[at + 3]});
                }
            }
            // Numbers left over mean that the counts and the uvs disagree about how many vertices
            // there are.
            if (at != raw.size())
                Refuse(field + ".vertices", "holds more than its vertices");
        }
        // Page coordinates of each vertex (v from the top, as the atlas counts).
        const AtlasRegion& r = *attachment->region;
        attachment->uvs.resize(attachment->regionUvs.size());
        for (size_t i = 0; i < attachment->regionUvs.size(); i += 2)
        {
            const float ru = attachment->regionUvs[i], rv = attachment->regionUvs[i + 1];
            // A rotated region lies turned on its page, so the mesh's u runs along the page's v,
            // and its v runs backwards along the page's u. With u 0.5 to 0.75 and v 0 to 0.5, the
            // mesh point (1, 0) lands at (0.75, 0.5); unrotated it would land at (0.75, 0).
            if (r.rotate)
            {
                attachment->uvs[i] = r.u2 - rv * (r.u2 - r.u);
                attachment->uvs[i + 1] = r.v + ru * (r.v2 - r.v);
            }
            else
            {
                attachment->uvs[i] = r.u + ru * (r.u2 - r.u);
                attachment->uvs[i + 1] = r.v + rv * (r.v2 - r.v);
            }
        }
        return attachment;
    }

    void ReadEvents(const Value& root)
    {
        const Value* events = Member(root, "events", &Value::IsObject, "events", "an object");
        if (events == nullptr)
            return;
        for (const auto& e : events->GetObject())
        {
            const std::string field = std::string("events.") + e.name.GetString();
            if (!e.value.IsObject())
                Refuse(field, "must be an object");
            EventData data;
            data.name.assign(e.name.GetString(), e.name.GetStringLength());
            // These values are the defaults for keys of event timelines, which ReadKeys copies
            // wherever a key has none of its own.
            data.floatValue = Number(e.value, "float", 0, field);
            data.intValue = WholeNumber(e.value, "int", 0, field);
            data.stringValue = Text(e.value, "string", field);
            m_Data->events.push_back(std::move(data));
        }
    }

    // No curve means linear. The control points come either as an array of four numbers or as the
    // separate members curve, c2, c3 and c4, where the last three default to 0, 1 and 1: a curve
    // of 0.25 with a c3 of 0.75 gives the points (0.25, 0) and (0.75, 1).
    Curve CurveOf(const Value& key, const std::string& field)
    {
        Curve curve;
        const auto it = key.FindMember("curve");
        if (it == key.MemberEnd())
            return curve;
        if (it->value.IsString() && std::strcmp(it->value.GetString(), "stepped") == 0)
            curve.kind = Curve::Stepped;
        else if (it->value.IsArray() && it->value.Size() == 4)
        {
            GcVector<float> c;
            ReadFloats(it->value, c, 1, field + ".curve");
            curve = {Curve::Bezier, c[0], c[1], c[2], c[3]};
        }
        else if (it->value.IsNumber())
            curve = {Curve::Bezier, Number(key, "curve", 0, field), Number(key, "c2", 0, field),
                     Number(key, "c3", 1, field), Number(key, "c4", 1, field)};
        else
            Refuse(field + ".curve", "must be \"stepped\" or four numbers");
        // Curve::Apply searches by bisection, which needs x to grow steadily along the curve;
        // control x values within 0..1 ensure that. The y values are left free, so a curve may
        // overshoot its end values.
        if (curve.kind == Curve::Bezier && (curve.cx1 < 0 || curve.cx1 > 1 || curve.cx2 < 0 || curve.cx2 > 1))
            Refuse(field + ".curve", "its x values must lie from 0 to 1");
        return curve;
    }

    // The keys of one timeline: times ascending from 0, values per key, the curve to the next key.
    void ReadKeys(Timeline& timeline, const Value& keys, const std::string& field, float& duration)
    {
        if (!keys.IsArray())
            Refuse(field, "must be an array of keys");
        float last = 0;
        for (rapidjson::SizeType i = 0; i < keys.Size(); ++i)
        {
            const std::string keyField = field + "[" + std::to_string(i) + "]";
            const Value& k = keys[i];
            if (!k.IsObject())
                Refuse(keyField, "must be an object");
            const float time = Number(k, "time", 0, keyField);
            // Equal times are allowed, so 0, 0.5, 0.5 passes, but 0, 0.5, 0.4 is refused. Code
            // that divides by the gap between two keys must allow for a gap of 0.
            if (time < 0 || (i > 0 && time < last))
                Refuse(keyField + ".time", "keys must be in time order from 0");
            last = time;
            timeline.times.push_back(time);
            // Time and curve are added for each key whatever the timeline's type, so the two lists
            // keep the same length and share one index.
            timeline.curves.push_back(CurveOf(k, keyField));
            switch (timeline.type)
            {
            case TimelineType::Rotate:
                // The angle may be called "value" or "angle"; "value" wins when both are there,
                // and with neither it is 0.
                timeline.values.push_back(k.HasMember("value") ? Number(k, "value", 0, keyField)
                                                               : Number(k, "angle", 0, keyField));
                break;
            case TimelineType::Translate:
                timeline.values.push_back(Number(k, "x", 0, keyField) * m_Scale);
                timeline.values.push_back(Number(k, "y", 0, keyField) * m_Scale);
                break;
            case TimelineType::Scale:
                // A missing axis means unscaled, hence 1 where translation has 0. These are
                // factors, so the file scale does not apply.
                timeline.values.push_back(Number(k, "x", 1, keyField));
                timeline.values.push_back(Number(k, "y", 1, keyField));
                break;
            case TimelineType::Color:
            {
                const Rgba c = ColorOf(k, "color", keyField);
                timeline.values.insert(timeline.values.end(), {c.r, c.g, c.b, c.a});
                break;
            }
            case TimelineType::Attachment:
                // An absent or null name becomes an empty one, which stands for no attachment in
                // the slot from that key on.
                timeline.names.push_back(Text(k, "name", keyField));
                break;
            case TimelineType::Event:
            {
                const GcString name = Text(k, "name", keyField, true);
                const int32_t event = m_Data->FindEvent(View(name));
                if (event < 0)
                    Refuse(keyField + ".name", "'" + std::string(View(name)) + "' is not an event");
                timeline.events.push_back(event);
                // A key may carry its own values; the event's are the default.
                const EventData& data = m_Data->events[size_t(event)];
                // Each event key stores two floats, the int first, so key i has its pair at 2 * i.
                // A key that sets only "float" still gets the event's int.
                timeline.values.push_back(float(WholeNumber(k, "int", data.intValue, keyField)));
                timeline.values.push_back(Number(k, "float", data.floatValue, keyField));
                break;
            }
            }
        }
        // Keys ascend, so `last` is the timeline's end, and the animation lasts as long as its
        // longest timeline: ends at 1 and 2.5 give 2.5. A timeline without keys leaves the
        // duration alone.
        if (last > duration)
            duration = last;
    }

    void ReadAnimations(const Value& root)
    {
        const Value* animations = Member(root, "animations", &Value::IsObject, "animations", "an object");
        if (animations == nullptr)
            return;
        for (const auto& a : animations->GetObject())
        {
            const std::string field = std::string("animations.") + a.name.GetString();
            if (!a.value.IsObject())
                Refuse(field, "must be an object");
            Animation* animation = Tarvik::New<Animation>();
            animation->name.assign(a.name.GetString(), a.name.GetStringLength());
            // Only the members "bones", "slots" and "events" of an animation are read; others are
            // passed over silently. Inside bones and slots it is stricter, and an unknown timeline
            // kind refuses the file.
            if (const Value* bones = Member(a.value, "bones", &Value::IsObject, field, "an object"))
                for (const auto& b : bones->GetObject())
                {
                    const std::string boneField = field + ".bones." + b.name.GetString();
                    const int32_t bone = m_Data->FindBone(std::string_view(b.name.GetString(), b.name.GetStringLength()));
                    if (bone < 0)
                        Refuse(boneField, "is not a bone");
                    if (!b.value.IsObject())
                        Refuse(boneField, "must be an object of timelines");
                    for (const auto& t : b.value.GetObject())
                    {
                        const std::string_view kind(t.name.GetString(), t.name.GetStringLength());
                        TimelineType type;
                        if (kind == "rotate")
                            type = TimelineType::Rotate;
                        else if (kind == "translate")
                            type = TimelineType::Translate;
                        else if (kind == "scale")
                            type = TimelineType::Scale;
                        else
                            Refuse(boneField + "." + std::string(kind), "is not a bone timeline this kit plays");
                        // The braces follow the field order of Timeline, with five empty lists
                        // after type and target, so a field added in the middle of the struct must
                        // be added here and in the two similar lines below.
                        Timeline timeline{type, bone, {}, {}, {}, {}, {}};
                        ReadKeys(timeline, t.value, boneField + "." + std::string(kind), animation->duration);
                        animation->timelines.push_back(std::move(timeline));
                    }
                }
            if (const Value* slots = Member(a.value, "slots", &Value::IsObject, field, "an object"))
                for (const auto& s : slots->GetObject())
                {
                    const std::string slotField = field + ".slots." + s.name.GetString();
                    const int32_t slot = m_Data->FindSlot(std::string_view(s.name.GetString(), s.name.GetStringLength()));
                    if (slot < 0)
                        Refuse(slotField, "is not a slot");
                    if (!s.value.IsObject())
                        Refuse(slotField, "must be an object of timelines");
                    for (const auto& t : s.value.GetObject())
                    {
                        const std::string_view kind(t.name.GetString(), t.name.GetStringLength());
                        TimelineType type;
                        // "color" and "rgba" are two names for the same timeline, with the same
                        // keys.
                        if (kind == "attachment")
                            type = TimelineType::Attachment;
                        else if (kind == "color" || kind == "rgba")
                            type = TimelineType::Color;
                        else
                            Refuse(slotField + "." + std::string(kind), "is not a slot timeline this kit plays");
                        Timeline timeline{type, slot, {}, {}, {}, {}, {}};
                        ReadKeys(timeline, t.value, slotField + "." + std::string(kind), animation->duration);
                        animation->timelines.push_back(std::move(timeline));
                    }
                }
            if (const auto events = a.value.FindMember("events"); events != a.value.MemberEnd())
            {
                // Events belong to the animation as a whole, so the target of 0 has no meaning
                // here. This timeline is added after those of the bones and slots.
                Timeline timeline{TimelineType::Event, 0, {}, {}, {}, {}, {}};
                ReadKeys(timeline, events->value, field + ".events", animation->duration);
                animation->timelines.push_back(std::move(timeline));
            }
            m_Data->animations.push_back(animation);
        }
    }

    Atlas* m_Atlas;
    float m_Scale;
    SkeletonData* m_Data = nullptr;
};
} // namespace

// Works out the quad's four corners in the bone's space and their page coordinates. The region,
// size, scale, rotation and position must be set beforehand, and a later change to any of them
// needs another call.
void UpdateRegionOffsets(Attachment& a)
{
    const AtlasRegion& r = *a.region;
    // The stripped margins are part of the attachment's size: the packed image sits inside it at its offset.
    const float regionScaleX = a.width / float(r.originalWidth) * a.scaleX;
    const float regionScaleY = a.height / float(r.originalHeight) * a.scaleY;
    // With a width of 1, an original image 100 wide, a packed part 80 wide at offset 10 and a
    // scale of 1, one pixel is 0.01: left is -0.5 + 0.1 = -0.4 and right is -0.4 + 0.8 = 0.4.
    const float left = -a.width / 2 * a.scaleX + r.offsetX * regionScaleX;
    const float bottom = -a.height / 2 * a.scaleY + r.offsetY * regionScaleY;
    const float right = left + float(r.width) * regionScaleX;
    const float top = bottom + float(r.height) * regionScaleY;
    const float radians = a.rotation * float(M_PI) / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2)
    {
        // The corner is first turned about the attachment's centre, then moved to its position;
        // the other way round, the position would turn as well. At 90 degrees the corner (0.4, 0)
        // goes to (0, 0.4) plus (x, y).
        a.offset[i] = corners[i] * c - corners[i + 1] * s + a.x;
        a.offset[i + 1] = corners[i] * s + corners[i + 1] * c + a.y;
    }
    // Bottom-left, top-left, top-right, bottom-right of the image on the page, v from the top.
    if (r.rotate)
    {
        // The same corners, each shifted one step round the page rectangle: the image's
        // bottom-left is at (u, v) when rotated and at (u, v2) otherwise. This agrees with the
        // mapping for meshes in ReadAttachment.
        const float uvs[8] = {r.u, r.v, r.u2, r.v, r.u2, r.v2, r.u, r.v2};
        std::memcpy(a.quadUvs, uvs, sizeof(uvs));
    }
    else
    {
        const float uvs[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
        std::memcpy(a.quadUvs, uvs, sizeof(uvs));
    }
}

SkeletonData* ReadSkeletonJson(std::string_view json, Atlas* atlas, float scale, std::string& error)
{
    rapidjson::Document document;
    // The length is passed along, so the text need not end in a null character.
    document.Parse(json.data(), json.size());
    if (document.HasParseError())
    {
        error = "(text): not JSON, at byte " + std::to_string(document.GetErrorOffset());
        return nullptr;
    }
    try
    {
        // The names and texts in the result are copies, so it stays valid once the document goes
        // at the end of this function.
        return Reader(atlas, scale).Read(document);
    }
    catch (const Refusal& refusal)
    {
        // `error` is written only on failure, so callers should go by the null result. Exceptions
        // of other types are not caught here and pass on to the caller.
        error = refusal.message;
        return nullptr;
    }
}
} // namespace Zorva::Kits::Skeletons
