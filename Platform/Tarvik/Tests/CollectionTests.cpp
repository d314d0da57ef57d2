/*
 * Checks the list and dictionary from two sides: through their methods, and through the raw memory
 * and object lifetimes that code outside them relies on. Failing calls go through one helper that
 * turns a thrown script exception into its class, so a test can compare it with the expected one.
 * The last test fills a dictionary in a separate frame, collects, and reads the values back
 * through handles.
 */
#include "Samples.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/GC.h"
#include "Tarvik/List.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tarvik;
using namespace Samples;

namespace
{
// Gives the exact class of the script exception, so a subclass of the expected one does not match.
// Null means nothing was thrown; a C++ exception of another type passes through.
template <class F> Class* Raised(F&& f)
{
    try
    {
        f();
    }
    catch (const ThrownException& e)
    {
        return e.Get()->GetClass();
    }
    return nullptr;
}
} // namespace

TEST(Lists, LayoutTheEngineWritesInPlace)
{
    auto* list = New<List<int32_t>>();
    for (int32_t i = 0; i < 5; ++i)
        list->Add(i * 10);
    // Reads by fixed byte offset, not by member, so moving a field fails here: the items pointer
    // at 16, the count at 24, the version at 28. Five calls to Add leave both count and version at
    // 5.
    char* raw = reinterpret_cast<char*>(list);
    Array<int32_t>* items;
    int32_t size;
    int32_t version;
    std::memcpy(&items, raw + 16, 8);
    std::memcpy(&size, raw + 24, 4);
    std::memcpy(&version, raw + 28, 4);
    EXPECT_EQ(items, list->Items());
    EXPECT_EQ(size, 5);
    EXPECT_EQ(version, 5);
    EXPECT_GE(items->Length(), 5);
    EXPECT_EQ((*items)[4], 40);

    // The engine's way of filling a list: a longer items array, the count, version + 1.
    auto* longer = Array<int32_t>::New(8);
    for (int32_t i = 0; i < 8; ++i)
        (*longer)[i] = i;
    list->m_items = longer;
    list->m_size = 8;
    ++list->m_version;
    EXPECT_EQ(list->Count(), 8);
    EXPECT_EQ((*list)[7], 7);
    EXPECT_NE(New<List<Node*>>()->Items(), nullptr); // never null, even empty
}

TEST(Lists, Operations)
{
    auto* list = New<List<String*>>();
    String* b = String::New("b");
    list->Add(String::New("a"));
    list->Add(b);
    list->Insert(0, String::New("z"));
    EXPECT_EQ(list->Count(), 3);
    // The insert at 0 made the order z, a, b.
    EXPECT_EQ(list->IndexOf(String::New("a")), 1); // strings compare by content
    EXPECT_TRUE(list->Remove(b));
    EXPECT_FALSE(list->Contains(b));
    list->RemoveAt(0);
    EXPECT_EQ((*list)[0]->ToUtf8(), "a");
    EXPECT_EQ(list->ToArray()->Length(), 1);

    // Only "a" is left, so index 1 equals the count and is the first one out of range.
    EXPECT_EQ(Raised([&] { (*list)[1]; }), ArgumentOutOfRangeException::StaticClass());
    EXPECT_EQ(Raised([&] { list->Insert(5, b); }), ArgumentOutOfRangeException::StaticClass());
    EXPECT_EQ(Raised([&] { New<List<int32_t>>(-1); }), ArgumentOutOfRangeException::StaticClass());
    // The body changes the list it is walking; if that did not raise, every pass would append one
    // more element to visit.
    EXPECT_EQ(Raised(
                  [&]
                  {
                      for (String* s : *list)
                          list->Add(s);
                  }),
              InvalidOperationException::StaticClass());
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
}

TEST(Dictionaries, Operations)
{
    auto* d = New<Dictionary<String*, int32_t>>();
    for (int32_t i = 0; i < 100; ++i)
        d->Add(String::New("k" + std::to_string(i)), i);
    EXPECT_EQ(d->Count(), 100);
    EXPECT_EQ((*d)[String::New("k42")], 42); // content equality of keys
    int32_t value = -1;
    EXPECT_TRUE(d->TryGetValue(String::New("k7"), value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(d->TryGetValue(String::New("nope"), value));
    d->Set(String::New("k7"), 700);
    EXPECT_EQ((*d)[String::New("k7")], 700);
    // Drops the 50 even keys; "k1" and "k7" stay for the checks below.
    for (int32_t i = 0; i < 100; i += 2)
        EXPECT_TRUE(d->Remove(String::New("k" + std::to_string(i))));
    EXPECT_FALSE(d->Remove(String::New("k0")));
    EXPECT_EQ(d->Count(), 50);
    d->Add(String::New("again"), 1); // reuses a freed entry
    EXPECT_TRUE(d->ContainsKey(String::New("again")));
    int32_t seen = 0;
    for (auto& entry : *d)
        seen += entry.key != nullptr ? 1 : 0;
    // 50 odd keys plus "again".
    EXPECT_EQ(seen, 51);

    EXPECT_EQ(Raised([&] { d->Add(String::New("k1"), 0); }), ArgumentException::StaticClass());
    EXPECT_EQ(Raised([&] { (*d)[String::New("missing")]; }), KeyNotFoundException::StaticClass());
    EXPECT_EQ(Raised([&] { d->ContainsKey(nullptr); }), ArgumentNullException::StaticClass());
    d->Clear();
    EXPECT_EQ(d->Count(), 0);
    EXPECT_FALSE(d->ContainsKey(String::New("k1")));
}

namespace
{
// Kept out of line so that node addresses are less likely to linger in the caller's frame, where a
// conservative stack scan would find them.
[[gnu::noinline]] GCHandle FillDictionary(std::vector<GCHandle>& weak)
{
    auto* d = New<Dictionary<int32_t, Node*>>();
    for (int32_t i = 0; i < 300; ++i)
    {
        Node* n = New<Node>(i);
        weak.push_back(NewWeakHandle(n));
        d->Add(i, n);
    }
    return NewStrongHandle(d);
}
} // namespace

TEST(Dictionaries, ValuesStayAliveThroughTheDictionary)
{
    std::vector<GCHandle> weak;
    GCHandle dict = FillDictionary(weak);
    GC::Collect();
    auto* d = static_cast<Dictionary<int32_t, Node*>*>(HandleTarget(dict));
    for (int32_t i = 0; i < 300; ++i)
    {
        // Stops at the first collected node, before the next line reads through its pointer.
        ASSERT_NE(HandleTarget(weak[static_cast<std::size_t>(i)]), nullptr);
        ASSERT_EQ((*d)[i]->value, i);
    }
    FreeHandle(dict);
    for (GCHandle h : weak)
        FreeHandle(h);
}
