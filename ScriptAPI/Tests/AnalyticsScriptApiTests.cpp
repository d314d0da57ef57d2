// The analytics module's script side: custom event data and its size accounting, the conversion of a
// parameter dictionary by the values' run-time types, the sends with and without the analytics service,
// and the entry points through which the service speaks to scripts.
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/CoreStats/ZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Analytics/AnalyticsBindings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/ZorvaAnalytics/Analytics.h"
#include "ScriptAPI/ZorvaAnalytics/RemoteSettings.h"
#include "artifacts/iOS/codegenerator/ZorvaAnalyticsScriptingClasses.h"

#include "Tarvik/Decimal.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace modulescripts
{
namespace analyticsscripts
{
// A plain structure of the test image: sent as its string form.
struct LevelScore
{
    TARVIK_STRUCT(LevelScore)
    int32_t level;
    // The text is the word, a space and the number, so a level of 12 gives "level 12".
    // ParametersAreTypedByTheirValuesRunTimeType relies on both that wording and its length of
    // eight bytes.
    Tarvik::String* ToString() const { return Tarvik::String::New(("level " + std::to_string(level)).c_str()); }
};

// A class instance that is not a string, used as a parameter value that cannot be converted. Its
// registered namespace and name make up the "AnalyticsTests.Opponent" looked for in the exception
// message.
class Opponent final : public Tarvik::Object
{
    TARVIK_CLASS(Opponent, Tarvik::Object)
};

// The engine's service with its pipeline replaced by a list: every record it hands on is kept.
class CapturingAnalytics : public ZorvaAnalytics
{
public:
    // Puts the service straight into the started state, so sends get past the readiness check. It
    // must run before a test expects Done.
    void Start() { SetState(kStarted); }
    std::vector<std::string> names;
    std::vector<std::string> texts;

protected:
    bool IsDispatcherReady() override { return true; }
    void QueueRecord(DispatchEventData* record) override
    {
        // Both strings are copied, so the tests can read them whatever becomes of the record
        // afterwards. Names and texts grow together, which lets one index address the same record
        // in both lists.
        names.push_back(record->eventName.c_str());
        texts.push_back(record->text.c_str());
    }
};
} // namespace analyticsscripts
} // namespace modulescripts

TARVIK_REGISTER(modulescripts::analyticsscripts::LevelScore, modulescripts::kTestImage, "AnalyticsTests", "LevelScore")
{
    r.Field("level", &modulescripts::analyticsscripts::LevelScore::level);
}
TARVIK_REGISTER(modulescripts::analyticsscripts::Opponent, modulescripts::kTestImage, "AnalyticsTests", "Opponent")
{
}

namespace modulescripts
{
namespace
{
using namespace ZorvaEngine::Analytics;
using analyticsscripts::CapturingAnalytics;
using Parameters = Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>;

// Needs an event that still holds its native record: after Dispose m_Ptr is null and the returned
// reference would be invalid.
UserCustomEvent& RecordOf(CustomEventData* data)
{
    return *static_cast<UserCustomEvent*>(data->m_Ptr);
}

// The parameter name of the System.ArgumentException (or derived) a call raised; "" for none.
template <class F> std::string ParamNameRaisedBy(F&& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        // An empty result has three causes: no exception, an exception outside the argument
        // family, or an argument exception without a parameter name. A test that must tell them
        // apart also checks the class name through RaisedBy. Anything that is not a
        // ThrownException passes through to the caller.
        auto* argument = dynamic_cast<Tarvik::ArgumentException*>(e.Get());
        return argument != nullptr && argument->GetParamName() != nullptr ? argument->GetParamName()->ToUtf8() : "";
    }
    return "";
}

std::string ParamsText(CustomEventData* data)
{
    core::string text;
    RecordOf(data).GetParams().OutputToString(text, false);
    return text.c_str();
}

// Without a service by default; WithService puts a capturing one in its place, under enabled settings.
class AnalyticsScriptTest : public ModuleScriptTest
{
protected:
    void SetUp() override
    {
        ModuleScriptTest::SetUp();
        // Each test begins with no analytics service installed, which the NotReady expectations
        // depend on. TearDown initializes the module again as the counterpart.
        CleanupZorvaAnalyticsModule();
        // Remembered before WithService can replace the slot, so that TearDown can put back the
        // settings that were there.
        m_SavedSettings = GetZorvaConnectSettings();
    }
    void TearDown() override
    {
        if (m_Service != nullptr)
        {
            // The global pointer is cleared before the delete, so that Get cannot return a
            // destroyed service in between.
            BaseZorvaAnalytics::Set(nullptr);
            delete m_Service;
        }
        // The slot gets its earlier occupant back before the temporary settings object is
        // destroyed; in the opposite order the manager slot would briefly point at a dead object.
        // Without WithService this stores the same pointer again.
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, m_SavedSettings);
        if (m_Settings != nullptr)
            DestroyObjectHighLevel(m_Settings);
        InitializeZorvaAnalyticsModule();
        if (ZorvaAnalyticsScriptingClasses::IsBuilt())
            ZorvaAnalyticsScriptingClasses::Cleanup();
        ModuleScriptTest::TearDown();
    }

    // Call at most once per test. A second call would overwrite m_Service and m_Settings, and
    // TearDown releases just the objects these two fields point to at the end.
    CapturingAnalytics& WithService()
    {
        m_Settings = CreateObjectFromCode<ZorvaConnectSettings>();
        // The temporary settings take the slot before the enabled flag is stored and before the
        // service starts, so the service comes up with analytics switched on.
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, m_Settings);
        GetZorvaAnalyticsSettings().StoreEnabledFlag(true);
        m_Service = new CapturingAnalytics();
        BaseZorvaAnalytics::Set(m_Service);
        m_Service->Start();
        return *m_Service;
    }

    // The sent custom record's "custom_params" and "name", parsed.
    static rapidjson::Document Parsed(const std::string& text)
    {
        rapidjson::Document document;
        // A text that fails to parse leaves the document without an object at its root, so callers
        // test IsObject before they look up members.
        document.Parse(text.c_str());
        return document;
    }

    // Created by WithService and deleted by TearDown; null in tests that run without a service.
    CapturingAnalytics* m_Service = nullptr;
    ZorvaConnectSettings* m_Settings = nullptr;
    // Borrowed, not owned: the settings found in the manager slot at SetUp, restored but not
    // destroyed by TearDown.
    ZorvaConnectSettings* m_SavedSettings = nullptr;
};
} // namespace

TEST_F(AnalyticsScriptTest, AddCallsCountKeyAndValueBytesAndRefuseARepeatedKey)
{
    CustomEventData* data = Tarvik::New<CustomEventData>(Text("Win"));
    ASSERT_NE(data->m_Ptr, nullptr);
    EXPECT_TRUE(data->AddInt32(Text("level"), 3));
    // The five key bytes of "level" plus four for a 32-bit integer make 9. The refused repeat
    // below must leave this total alone, as must a call with a null key.
    EXPECT_EQ(RecordOf(data).GetTotalParamSize(), 9u);
    EXPECT_FALSE(data->AddInt32(Text("level"), 4));
    EXPECT_EQ(RecordOf(data).GetTotalParamSize(), 9u);

    struct Case
    {
        const char* key;
        bool (*add)(CustomEventData*, Tarvik::String*);
        // Expected growth of the total: key bytes plus value bytes. For "name" with "abc" that is
        // 4 + 3 = 7, for "i64" 3 + 8 = 11, and for "ok" 2 + 1 = 3, since a bool counts one byte.
        uint64_t grows;
    };
    const Case cases[] = {
        {"name", [](CustomEventData* d, Tarvik::String* k) { return d->AddString(k, Tarvik::String::New("abc")); }, 7},
        {"u", [](CustomEventData* d, Tarvik::String* k) { return d->AddUInt32(k, 4000000000u); }, 5},
        {"i64", [](CustomEventData* d, Tarvik::String* k) { return d->AddInt64(k, -1); }, 11},
        {"u64", [](CustomEventData* d, Tarvik::String* k) { return d->AddUInt64(k, ~uint64_t(0)); }, 11},
        {"ok", [](CustomEventData* d, Tarvik::String* k) { return d->AddBool(k, true); }, 3},
        {"d", [](CustomEventData* d, Tarvik::String* k) { return d->AddDouble(k, 2.5); }, 9},
        // UTF-8 bytes, not UTF-16 units: "é" is two.
        {"s", [](CustomEventData* d, Tarvik::String* k) { return d->AddString(k, Tarvik::String::New("\xC3\xA9")); }, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // The cases add to the same event one after another, so the starting size is read afresh
        // for each and just the difference is compared.
        const uint64_t before = RecordOf(data).GetTotalParamSize();
        EXPECT_TRUE(c.add(data, Text(c.key)));
        EXPECT_EQ(RecordOf(data).GetTotalParamSize(), before + c.grows);
    }
    // Parameters come out in the order they were added. "level" still shows 3, which proves that
    // the refused second add did not replace the value. The unsigned values use their full range,
    // so a signed conversion on the way would show up as a negative number.
    EXPECT_EQ(ParamsText(data), R"({"level":3,"name":"abc","u":4000000000,"i64":-1,"u64":18446744073709551615,)"
                                R"("ok":true,"d":2.5,"s":"é"})");

    const uint64_t before = RecordOf(data).GetTotalParamSize();
    const Raised nullKey = RaisedBy([&] { data->AddInt32(nullptr, 1); });
    EXPECT_EQ(nullKey.className, "System.ArgumentNullException");
    // The null check has to name the script-side parameter "key", and it applies to the string
    // overload as well as to the integer one above.
    EXPECT_EQ(ParamNameRaisedBy([&] { data->AddString(nullptr, Text("v")); }), "key");
    EXPECT_EQ(RecordOf(data).GetTotalParamSize(), before);
    data->Dispose();
}

TEST_F(AnalyticsScriptTest, AReleasedEventRaisesFromItsNativesAndIsRefusedBySend)
{
    CustomEventData* data = Tarvik::New<CustomEventData>(Text("Win"));
    data->Dispose();
    EXPECT_EQ(data->m_Ptr, nullptr);
    // A second release destroys nothing (a double destroy would fault under the address checker).
    data->Dispose();
    data->Release();
    // One call for each typed add. With m_Ptr null, each must raise for the missing native object
    // and not touch released memory.
    const std::vector<std::function<void()>> adds = {
        [&] { data->AddString(Text("k"), Text("v")); }, [&] { data->AddInt32(Text("k"), 1); },
        [&] { data->AddUInt32(Text("k"), 1); },         [&] { data->AddInt64(Text("k"), 1); },
        [&] { data->AddUInt64(Text("k"), 1); },         [&] { data->AddBool(Text("k"), true); },
        [&] { data->AddDouble(Text("k"), 1.0); },
    };
    for (const auto& add : adds)
    {
        const Raised raised = RaisedBy(add);
        EXPECT_EQ(raised.className, "System.ArgumentNullException");
        // The name reported is that of the native's own self argument, which tells a released
        // event apart from a null key, reported as "key". The call runs a second time here, so the
        // failure must also be repeatable.
        EXPECT_EQ(ParamNameRaisedBy(add), "_zorva_self");
    }
    // A running service rules out NotReady as the answer, so the BadInput results below come from
    // the event itself, whether released or null.
    WithService();
    EXPECT_EQ(Analytics::SendCustomEvent(data), AnalyticsOutcome::BadInput);
    EXPECT_EQ(Analytics::SendCustomEvent(nullptr), AnalyticsOutcome::BadInput);
    EXPECT_TRUE(m_Service->texts.empty());
}

TEST_F(AnalyticsScriptTest, ParametersAreTypedByTheirValuesRunTimeType)
{
    Parameters* parameters = Tarvik::New<Parameters>();
    parameters->Add(Text("i"), Tarvik::Box(int32_t(7)));
    parameters->Add(Text("f"), Tarvik::Box(0.1f));
    parameters->Add(Text("s"), Text("red"));
    // A null value is not skipped: it is sent as the string "null" and counts four bytes.
    parameters->Add(Text("n"), nullptr);
    parameters->Add(Text("c"), Tarvik::Box(char16_t(u'x')));
    parameters->Add(Text("sb"), Tarvik::Box(int8_t(-8)));
    parameters->Add(Text("b"), Tarvik::Box(uint8_t(200)));
    parameters->Add(Text("h"), Tarvik::Box(int16_t(-300)));
    parameters->Add(Text("uh"), Tarvik::Box(uint16_t(60000)));
    parameters->Add(Text("u"), Tarvik::Box(uint32_t(4000000000u)));
    parameters->Add(Text("l"), Tarvik::Box(int64_t(-5000000000)));
    parameters->Add(Text("ul"), Tarvik::Box(uint64_t(10000000000000000000u)));
    parameters->Add(Text("ok"), Tarvik::Box(false));
    parameters->Add(Text("d"), Tarvik::Box(0.1));
    // The decimal is built from its low, middle and high parts, a sign and a scale: 199 with scale
    // 2 is 1.99. It leaves as a JSON number and is counted as a double.
    parameters->Add(Text("m"), Tarvik::Box(Tarvik::Decimal(199, 0, 0, false, 2)));
    parameters->Add(Text("score"), Tarvik::Box(analyticsscripts::LevelScore{12}));

    CustomEventData* data = Tarvik::New<CustomEventData>(Text("Round"));
    EXPECT_TRUE(data->AddParameters(parameters));
    // The float prints as 0.1 because it passes through a seven-digit decimal; widened directly to
    // double it would read 0.10000000149011612. The char becomes a one-letter string and the
    // structure its ToString text.
    EXPECT_EQ(ParamsText(data), R"({"i":7,"f":0.1,"s":"red","n":"null","c":"x","sb":-8,"b":200,"h":-300,)"
                                R"("uh":60000,"u":4000000000,"l":-5000000000,"ul":10000000000000000000,)"
                                R"("ok":false,"d":0.1,"m":1.99,"score":"level 12"})");
    // 32-bit calls count 4, 64-bit and doubles 8: the widened small integers went through the 32-bit calls.
    const uint64_t keys = 1 + 1 + 1 + 1 + 1 + 2 + 1 + 1 + 2 + 1 + 1 + 2 + 2 + 1 + 1 + 5;
    // In the order of the Add calls above. The strings count their own length: "red" 3, "null" 4,
    // "x" 1 and "level 12" 8. The values come to 81 bytes and the keys to 24, so the total is 105.
    const uint64_t values = 4 + 8 + 3 + 4 + 1 + 4 + 4 + 4 + 4 + 4 + 8 + 8 + 1 + 8 + 8 + 8;
    EXPECT_EQ(RecordOf(data).GetTotalParamSize(), keys + values);

    // A repeated key keeps its first value; the dictionary cannot hold one twice, so a second call adds it.
    Parameters* again = Tarvik::New<Parameters>();
    again->Add(Text("i"), Tarvik::Box(int32_t(8)));
    EXPECT_TRUE(data->AddParameters(again));
    // The call answers true although its single entry was refused as a repeat, so the result of
    // AddParameters does not tell whether every entry was stored.
    EXPECT_NE(ParamsText(data).find(R"("i":7)"), std::string::npos);

    // A class other than string: ArgumentException naming it; what came before it stays.
    Parameters* withClass = Tarvik::New<Parameters>();
    withClass->Add(Text("first"), Tarvik::Box(int32_t(1)));
    withClass->Add(Text("who"), Tarvik::New<analyticsscripts::Opponent>());
    withClass->Add(Text("after"), Tarvik::Box(int32_t(2)));
    CustomEventData* partial = Tarvik::New<CustomEventData>(Text("Round"));
    // Entries are converted and added one at a time in dictionary order. "first" is already in the
    // event when "who" raises, and "after" is not reached. There is no rollback, so a caller that
    // catches the exception holds a partly filled event.
    const Raised raised = RaisedBy([&] { partial->AddParameters(withClass); });
    EXPECT_EQ(raised.className, "System.ArgumentException");
    EXPECT_NE(raised.message.find("AnalyticsTests.Opponent"), std::string::npos) << raised.message;
    EXPECT_EQ(ParamsText(partial), R"({"first":1})");
    data->Dispose();
    partial->Dispose();
}

TEST_F(AnalyticsScriptTest, FloatsBecomeSevenDigitDecimalsAndOutOfRangeOnesOverflow)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // Rounding is to seven significant digits with ties going to the even digit: 12345675 lies
    // halfway and becomes 12345680, while 12345665 becomes 12345660. The float nearest 123456789
    // is 123456792, which gives 123456800. 1e-30 is below the 28 decimal places a decimal can hold
    // and becomes 0.
    const Case cases[] = {
        {0.1f, "0.1"},          {1.0f / 3.0f, "0.3333333"}, {123456789.0f, "123456800"},
        {-2.5f, "-2.5"},        {12345675.0f, "12345680"},   {12345665.0f, "12345660"},
        {1e-30f, "0"},          {0.0f, "0"},                 {9.999999e27f, "9999999000000000000000000000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tarvik::Decimal::FromSingle(c.value).ToString()->ToUtf8(), c.text);
    }
    // Converting back gives exactly the double 0.1, without the float's representation error. This
    // is what keeps the sent number short.
    EXPECT_EQ(Tarvik::Decimal::ToDouble(Tarvik::Decimal::FromSingle(0.1f)), 0.1);
    EXPECT_EQ(Tarvik::Decimal::ToDouble(Tarvik::Decimal(-7)), -7.0);

    // A decimal holds a 96-bit integer part, so 2^96 is the first magnitude too large. Infinities
    // and NaN have no decimal form and raise the same exception.
    const float overflowing[] = {INFINITY, -INFINITY, NAN, 0x1p96f, -0x1p97f};
    for (float value : overflowing)
    {
        const Raised raised = RaisedBy([&] { Tarvik::Decimal::FromSingle(value); });
        EXPECT_EQ(raised.className, "System.OverflowException") << value;
    }
    // The largest float below 2^96 must still convert, which fixes the limit from the other side.
    // An empty class name means that nothing was raised.
    EXPECT_EQ(RaisedBy([&] { Tarvik::Decimal::FromSingle(0x1.fffffep95f); }).className, "");

    // In a parameter dictionary: the send is not made.
    CapturingAnalytics& service = WithService();
    Parameters* parameters = Tarvik::New<Parameters>();
    parameters->Add(Text("speed"), Tarvik::Box(INFINITY));
    EXPECT_EQ(RaisedBy([&] { Analytics::SendEvent(Text("Run"), parameters); }).className, "System.OverflowException");
    EXPECT_TRUE(service.texts.empty());
}

TEST_F(AnalyticsScriptTest, WithoutTheServiceSendsAnswerNotReadyAfterTheArgumentChecks)
{
    // Guards the premise of the test: with a service left installed, the NotReady answers below
    // would mean nothing.
    ASSERT_EQ(BaseZorvaAnalytics::Get(), nullptr);
    EXPECT_FALSE(Analytics::IsInitialized());
    Parameters* parameters = Tarvik::New<Parameters>();
    EXPECT_EQ(Analytics::SendEvent(Text("Win"), parameters), AnalyticsOutcome::NotReady);
    EXPECT_EQ(Analytics::SendEvent(Text("Win"), nullptr), AnalyticsOutcome::NotReady);
    // The natives themselves, which scripts could reach without the script check.
    EXPECT_EQ(Analytics::SendCustomEventName(Text("Win")), AnalyticsOutcome::NotReady);
    CustomEventData* data = Tarvik::New<CustomEventData>(Text("Win"));
    EXPECT_EQ(Analytics::SendCustomEvent(data), AnalyticsOutcome::NotReady);
    data->Dispose();
    // The native takes the amount as a double and reports through the engine's own result
    // constant. Null receipt and signature are accepted here as well.
    EXPECT_EQ(Analytics_CUSTOM_Transaction(ZorvaEngine::ToScriptingObject(Text("gems")), 0.99,
                                           ZorvaEngine::ToScriptingObject(Text("EUR")), nullptr, nullptr, false),
              kAnalyticsResultNotInitialized);

    const Tarvik::Decimal amount(99, 0, 0, false, 2);
    struct Case
    {
        const char* productId;
        const char* currency;
        std::string raised;
    };
    // Either text being null or empty raises the same exception, although no service exists: the
    // arguments are checked first. The last row has valid arguments and so gets as far as
    // NotReady.
    const Case cases[] = {
        {"gems", "", "System.ArgumentException"},  {"gems", nullptr, "System.ArgumentException"},
        {"", "EUR", "System.ArgumentException"},   {nullptr, "EUR", "System.ArgumentException"},
        {"gems", "EUR", ""},
    };
    for (const Case& c : cases)
    {
        // Starts from a value the valid case must not return, so a call that failed to assign it
        // could not pass as NotReady.
        AnalyticsOutcome outcome = AnalyticsOutcome::Done;
        const Raised raised = RaisedBy(
            [&]
            {
                outcome = Analytics::Transaction(c.productId ? Text(c.productId) : nullptr,
                                                 amount, c.currency ? Text(c.currency) : nullptr, nullptr, nullptr,
                                                 false);
            });
        EXPECT_EQ(raised.className, c.raised);
        if (c.raised.empty())
        {
            EXPECT_EQ(outcome, AnalyticsOutcome::NotReady);
        }
    }
    EXPECT_EQ(RaisedBy([&] { Analytics::SendEvent(Text(""), nullptr); }).className, "System.ArgumentException");
    // A null name raises plain ArgumentException, just like an empty one, and not the
    // ArgumentNullException that a null parameter key gets.
    EXPECT_EQ(RaisedBy([&] { Analytics::SendEvent(nullptr, nullptr); }).className, "System.ArgumentException");
}

TEST_F(AnalyticsScriptTest, SentEventsLeaveTheServiceAsOneJsonObjectOrComeBackRefused)
{
    CapturingAnalytics& service = WithService();
    EXPECT_TRUE(Analytics::IsInitialized());

    EXPECT_EQ(Analytics::SendEvent(Text("NameOnly"), nullptr), AnalyticsOutcome::Done);
    // An empty dictionary is sent like a missing one: the record must carry no "custom_params"
    // member at all, which the loop checks for the first two events.
    EXPECT_EQ(Analytics::SendEvent(Text("Empty"), Tarvik::New<Parameters>()), AnalyticsOutcome::Done);
    Parameters* parameters = Tarvik::New<Parameters>();
    parameters->Add(Text("level"), Tarvik::Box(int32_t(7)));
    parameters->Add(Text("ratio"), Tarvik::Box(0.1f));
    parameters->Add(Text("hero"), Text("Ada"));
    EXPECT_EQ(Analytics::SendEvent(Text("LevelWon"), parameters), AnalyticsOutcome::Done);
    ASSERT_EQ(service.texts.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(service.texts[i]);
        EXPECT_EQ(service.names[i], "analytics.custom.v1");
        const rapidjson::Document record = Parsed(service.texts[i]);
        ASSERT_TRUE(record.IsObject());
        const char* expectedName = i == 0 ? "NameOnly" : i == 1 ? "Empty" : "LevelWon";
        // The record text wraps the event; its name and parameters sit in one object.
        std::string found;
        const rapidjson::Value* event = nullptr;
        // The search looks for a member object that has a "name" and falls back to the root, so
        // the test does not depend on what the wrapper is called. The pointer refers into the
        // parsed document and is valid for this pass of the loop.
        for (auto& member : record.GetObject())
            if (member.value.IsObject() && member.value.HasMember("name"))
                event = &member.value;
        if (event == nullptr && record.HasMember("name"))
            event = &record;
        ASSERT_NE(event, nullptr);
        EXPECT_STREQ((*event)["name"].GetString(), expectedName);
        EXPECT_EQ(event->HasMember("custom_params"), i == 2);
        if (i == 2)
        {
            const rapidjson::Value& params = (*event)["custom_params"];
            EXPECT_EQ(params["level"].GetInt(), 7);
            EXPECT_TRUE(params["level"].IsInt());
            // Compared exactly, since the float's decimal conversion must survive both writing and
            // parsing.
            EXPECT_EQ(params["ratio"].GetDouble(), 0.1);
            EXPECT_STREQ(params["hero"].GetString(), "Ada");
        }
    }

    // The service's limits: more parameters than allowed, a name too long.
    Parameters* many = Tarvik::New<Parameters>();
    // Eleven distinct keys, so the refusal comes from their number and not from a repeat.
    for (int i = 0; i < 11; ++i)
        many->Add(Text(("p" + std::to_string(i)).c_str()), Tarvik::Box(int32_t(i)));
    EXPECT_EQ(Analytics::SendEvent(Text("Many"), many), AnalyticsOutcome::TooManyParameters);
    EXPECT_EQ(Analytics::SendEvent(Text(std::string(101, 'w').c_str()), nullptr), AnalyticsOutcome::TooLarge);
    // Refused events must not reach the queue: the count stays at the three records sent before.
    EXPECT_EQ(service.texts.size(), 3u);

    // A transaction with a null receipt sends an empty one.
    EXPECT_EQ(Analytics::Transaction(Text("gems"), Tarvik::Decimal(499, 0, 0, false, 2), Text("EUR"), nullptr,
                                     nullptr, true),
              AnalyticsOutcome::Done);
    // Asserted, not just expected, because the lines below index the fourth record.
    ASSERT_EQ(service.texts.size(), 4u);
    EXPECT_EQ(service.names[3], "analytics.transaction.v1");
    // The decimal 499 with scale 2 must appear in the record as 4.99, with its scale applied.
    EXPECT_NE(service.texts[3].find("4.99"), std::string::npos) << service.texts[3];
    EXPECT_NE(service.texts[3].find("\"gems\""), std::string::npos) << service.texts[3];
}

TEST_F(AnalyticsScriptTest, EntryPointsPassTheirValuesToHandlersAndDoNothingWithoutThem)
{
    // Without handlers, through the engine's invokers: nothing raised, nothing logged.
    ScriptingExceptionPtr exception = nullptr;
    Invoke_AnalyticsSessionInfo_CallSessionStateChanged(1, 42, 7, true, &exception);
    Invoke_RemoteSettings_RemoteSettingsUpdated(true, &exception);
    Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(&exception);
    Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(true, false, 304, &exception);
    EXPECT_EQ(exception, nullptr);

    // Static because the handlers are captureless lambdas turned into plain function pointers by
    // the leading plus, so they cannot capture a local list. It is cleared because a repeated run
    // in the same process would find the earlier entries.
    static std::vector<std::string> heard;
    heard.clear();
    using SessionHandler = AnalyticsSessionInfo::SessionStateChangedHandler;
    auto* session = SessionHandler::Create<SessionHandler>(
        +[](AnalyticsSessionState state, int64_t id, int64_t elapsed, bool changed)
        {
            heard.push_back("session " + std::to_string(int(state)) + " " + std::to_string(id) + " " +
                            std::to_string(elapsed) + " " + (changed ? "new" : "same"));
        });
    AnalyticsSessionInfo::add_stateChanged(session);
    using Updated = ZorvaEngine::RemoteSettings::RemoteSettingsUpdatedHandler;
    auto* updated = Updated::Create<Updated>(+[] { heard.push_back("updated"); });
    ZorvaEngine::RemoteSettings::add_updated(updated);
    using Fetch = ZorvaEngine::RemoteSettings::FetchStartingHandler;
    auto* fetch = Fetch::Create<Fetch>(+[] { heard.push_back("fetch"); });
    ZorvaEngine::RemoteSettings::add_fetchStarting(fetch);
    using Finished = ZorvaEngine::RemoteSettings::UpdateFinishedHandler;
    auto* finished = Finished::Create<Finished>(
        +[](bool fromServer, bool changed, int32_t response)
        {
            heard.push_back(std::string("finished ") + (fromServer ? "server " : "cache ") +
                            (changed ? "changed " : "same ") + std::to_string(response));
        });
    ZorvaEngine::RemoteSettings::add_updateFinished(finished);

    // The same four entry points as above, now with handlers attached. Each argument must arrive
    // in its place: 2, 42, 1800 and false become "session 2 42 1800 same". The updated handler
    // takes no arguments, so the flag passed to that entry point is not visible to it.
    Invoke_AnalyticsSessionInfo_CallSessionStateChanged(2, 42, 1800, false, &exception);
    Invoke_RemoteSettings_RemoteSettingsUpdated(true, &exception);
    Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(&exception);
    Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(true, false, 304, &exception);
    EXPECT_EQ(exception, nullptr);
    const std::vector<std::string> expected = {"session 2 42 1800 same", "updated", "fetch",
                                               "finished server same 304"};
    EXPECT_EQ(heard, expected);

    // These events are static, so handlers left attached could still be called after this test.
    // The same delegate objects are passed to remove, and the call that follows must add nothing
    // to the list.
    AnalyticsSessionInfo::remove_stateChanged(session);
    ZorvaEngine::RemoteSettings::remove_updated(updated);
    ZorvaEngine::RemoteSettings::remove_fetchStarting(fetch);
    ZorvaEngine::RemoteSettings::remove_updateFinished(finished);
    Invoke_RemoteSettings_RemoteSettingsUpdated(false, &exception);
    EXPECT_EQ(heard.size(), expected.size());

    // A remote-config object's own handlers hear the flag.
    ZorvaEngine::RemoteConfigSettings* config = Tarvik::New<ZorvaEngine::RemoteConfigSettings>();
    // Raised before a handler is attached, so it must do nothing. The later call passes false, and
    // "config cache" as the last entry shows the handler ran with that value.
    config->RemoteConfigSettingsUpdated(true);
    using ConfigHandler = ZorvaEngine::RemoteConfigSettings::UpdatedHandler;
    config->add_configUpdated(ConfigHandler::Create<ConfigHandler>(
        +[](bool fromServer) { heard.push_back(fromServer ? "config server" : "config cache"); }));
    config->RemoteConfigSettingsUpdated(false);
    EXPECT_EQ(heard.back(), "config cache");
    config->Dispose();
    // A second Dispose must be harmless, the same rule that CustomEventData keeps.
    config->Dispose();
}
} // namespace modulescripts
