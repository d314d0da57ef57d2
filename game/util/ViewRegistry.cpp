#include "game/util/ViewRegistry.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <array>
#include <cstddef>

namespace Game
{
KeyedListMap* ViewRegistry::s_Pool = nullptr;

KeyedListMap* ViewRegistry::get_Pool()
{
    if (s_Pool == nullptr)
        s_Pool = Tarvik::New<KeyedListMap>();
    return s_Pool;
}

void ViewRegistry::Register(IPooledView* view)
{
    if (view == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    get_Pool()->Add(view->get_Key(), Tarvik::AsObject(view));
    view->OnSpawn(0);
}

IPooledView* ViewRegistry::AsPooled(Tarvik::Object* view)
{
    struct Seen
    {
        const Tarvik::Class* klass;
        std::ptrdiff_t offset; // of the pooled side; -1: the class has none
    };
    static std::array<Seen, 8> s_Seen{};
    static std::size_t s_Count = 0;
    if (view == nullptr)
        return nullptr;
    const Tarvik::Class* klass = view->GetClass();
    for (std::size_t i = 0; i < s_Count; ++i)
        if (s_Seen[i].klass == klass)
            return s_Seen[i].offset < 0 ? nullptr
                                        : reinterpret_cast<IPooledView*>(reinterpret_cast<char*>(view) + s_Seen[i].offset);
    auto* pooled = Tarvik::As<IPooledView>(view);
    if (s_Count < s_Seen.size())
        s_Seen[s_Count++] = Seen{klass, pooled == nullptr ? -1
                                                          : reinterpret_cast<char*>(pooled) - reinterpret_cast<char*>(view)};
    return pooled;
}

Tarvik::Object* ViewRegistry::Spawn(Tarvik::String* key, ViewFactory make)
{
    if (key == nullptr || make == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(key == nullptr ? "key" : "make");
    Tarvik::Object* view = get_Pool()->CountOf(key) > 0 ? get_Pool()->Take(key) : make(key);
    IPooledView* pooled = AsPooled(view);
    if (pooled == nullptr)
        Tarvik::Throw<Tarvik::InvalidCastException>("A board view must be pooled.");
    pooled->set_Key(key);
    pooled->OnSpawn(1);
    return view;
}
} // namespace Game

TARVIK_REGISTER(Game::IPooledView, Game::kGameImage, "Game", "IPooledView")
{
    r.Method("get_Key", &Game::IPooledView::get_Key);
    r.Method("set_Key", &Game::IPooledView::set_Key);
    r.Method("OnSpawn", &Game::IPooledView::OnSpawn);
}
TARVIK_REGISTER(Game::ViewRegistry, Game::kGameImage, "Game", "ViewRegistry")
{
    r.Method("Register", &Game::ViewRegistry::Register);
    r.Method("get_Pool", &Game::ViewRegistry::get_Pool);
    r.Method("SetPool", &Game::ViewRegistry::SetPool);
    r.Method("NewPool", &Game::ViewRegistry::NewPool);
    r.StaticField("s_Pool", &Game::ViewRegistry::s_Pool);
}
