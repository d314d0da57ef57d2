/*
 * Applies damage through the IDamageable accessors, fills the cached signal bus pointer, and reads
 * directions from text or turns vectors into side flags. Text is compared with fixed words first;
 * failing that, it is stripped of parentheses, split at commas and read as two whole numbers.
 * These helpers keep no changing state of their own: results go to the target, the caller's cache
 * or the return value.
 */
#include "game/board/model/HealthRules.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace Game
{
bool HealthRules::ApplyDamage(int32_t damage, IDamageable* target)
{
    const Tarvik::Ref<IDamageable> damageable(target);
    const int32_t health = damageable->get_Health();
    if (health == 0)
        return false;
    // Comparing before subtracting keeps the result from passing below 0: health 5 with damage 8
    // gives 0, with damage 3 gives 2, and with damage -3 gives 8.
    damageable->set_Health(damage >= health ? 0 : health - damage);
    return true;
}

// The cache is the caller's own pointer, so writing it lets later ResolveSignalBus calls skip the
// container.
Zorva::Kits::SignalBus* ResolveSignalBusFirst(Zorva::Kits::SignalBus*& cache)
{
    cache = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    return cache;
}

namespace
{
int32_t ParseInt(const std::string& part)
{
    std::size_t begin = 0, end = part.size();
    // The cast matters because isspace is undefined for negative char values, which UTF-8 bytes
    // can be.
    while (begin < end && std::isspace(static_cast<unsigned char>(part[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(part[end - 1])))
        --end;
    // from_chars accepts a minus but no plus, so a leading plus is skipped here: " +3 " reads as
    // 3.
    if (begin < end && part[begin] == '+')
        ++begin;
    int32_t value = 0;
    const char* first = part.data() + begin;
    const char* last = part.data() + end;
    const auto [ptr, error] = std::from_chars(first, last, value);
    // Stopping before the end is an error too, so "3x" is refused, as is a number outside int32_t.
    if (first == last || error != std::errc() || ptr != last)
        Tarvik::Throw<Tarvik::FormatException>("The direction is not a pair of whole numbers.");
    return value;
}
} // namespace

ZorvaEngine::Vector2Int DirectionText::Parse(Tarvik::String* text)
{
    const std::string s = Tarvik::Ref<Tarvik::String>(text)->ToUtf8();
    static const struct
    {
        const char* word;
        ZorvaEngine::Vector2Int value;
    } kWords[] = {{"up", {0, 1}}, {"down", {0, -1}}, {"left", {-1, 0}}, {"right", {1, 0}}, {"zero", {0, 0}}};
    // The match is exact and comes before the parentheses are stripped: "Up" and "(up)" both go on
    // to the split, where they fail for want of a comma.
    for (const auto& entry : kWords)
        if (s == entry.word)
            return entry.value;

    std::size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == '(' || s[begin] == ')'))
        ++begin;
    while (end > begin && (s[end - 1] == '(' || s[end - 1] == ')'))
        --end;
    std::vector<std::string> parts;
    std::size_t start = begin;
    // Running to i == end closes the last part, which has no comma after it. For "(1,-2)" begin is
    // 1 and end is 5: i = 2 yields "1" and i = 5 yields "-2".
    for (std::size_t i = begin; i <= end; ++i)
        if (i == end || s[i] == ',')
        {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    // Parts after the second are ignored, so "1,2,x" still gives (1, 2).
    if (parts.size() < 2)
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>();
    // Both parts are split off before either is read, as the list is; x is read first.
    const int32_t x = ParseInt(parts[0]);
    const int32_t y = ParseInt(parts[1]);
    return ZorvaEngine::Vector2Int(x, y);
}

// Flags are not combined: a diagonal such as (1, 1) gives 0, just as the zero vector does.
int32_t DirectionText::ToFlags(ZorvaEngine::Vector2 vector)
{
    using ZorvaEngine::Vector2;
    if (vector == Vector2(-1.0f, 0.0f))
        return kDirectionLeft;
    if (vector == Vector2(1.0f, 0.0f))
        return kDirectionRight;
    if (vector == Vector2(0.0f, 1.0f))
        return kDirectionUp;
    if (vector == Vector2(0.0f, -1.0f))
        return kDirectionDown;
    return 0;
}
} // namespace Game

TARVIK_REGISTER(Game::HealthRules, Game::kGameImage, "Game", "HealthRules")
{
    r.Method("ApplyDamage", &Game::HealthRules::ApplyDamage);
}
TARVIK_REGISTER(Game::DirectionText, Game::kGameImage, "Game", "DirectionText")
{
    r.Method("Parse", &Game::DirectionText::Parse);
    r.Method("ToFlags", &Game::DirectionText::ToFlags);
}
