/*
 * Wraps one engine leaderboard request and passes its answers on to a script-side board. StartLoad
 * gives the engine this object together with the query and keeps the handle it returns, which
 * IsLoading and Dispose then pass back. The setters convert each incoming record or value and
 * assign it to the board given at construction. The registration at the end exposes the fields and
 * methods under string names.
 */
#include "ScriptAPI/GameCenter/GcLeaderboard.h"

#include "Runtime/Export/GameCenter/GameCenterBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::SocialPlatforms::GameCenter
{
namespace
{
// The rank range travels as two separate Int32 arguments, start then count, so the order here has
// to agree with the call in StartLoad.
Tarvik::InternalCall<GcLeaderboard_GcLeaderboard_LoadScores_Function> s_BoardLoadScores(
    "ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_LoadScores(System.Object,System.String,"
    "System.Int32,System.Int32,System.String[],System.Int32,System.Int32,System.Object)");
Tarvik::InternalCall<GcLeaderboard_GcLeaderboard_Loading_Function>
    s_BoardLoading("ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Loading(System.IntPtr)");
Tarvik::InternalCall<GcLeaderboard_GcLeaderboard_Dispose_Function>
    s_BoardDispose("ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Dispose(System.IntPtr)");
} // namespace

GcLeaderboard::GcLeaderboard(SocialLeaderboard* board) : m_GenericLeaderboard(board) {}

bool GcLeaderboard::Serves(ISocialLeaderboard* board)
{
    // Matches by object identity, so two boards with equal contents are still different. The null
    // test keeps a null argument from matching a load that holds no board.
    return board != nullptr && Tarvik::As<SocialLeaderboard>(board) == m_GenericLeaderboard;
}

void GcLeaderboard::SetScores(Tarvik::Array<GcScoreData>* records)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->AssignScores(ToScores(records));
}

void GcLeaderboard::SetLocalScore(GcScoreData record)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->AssignLocalScore(record.ToScore());
}

void GcLeaderboard::SetMaxRange(Tarvik::Object* boxedMaxRange)
{
    // The value is unboxed as uint32_t, and only when there is a board to receive it.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->AssignMaxRange(Tarvik::Unbox<uint32_t>(boxedMaxRange));
}

void GcLeaderboard::SetTitle(Tarvik::String* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->AssignTitle(title);
}

void GcLeaderboard::StartLoad(Tarvik::String* id, RankRange range, Tarvik::Array<Tarvik::String*>* userIDs,
                              int32_t userScope, int32_t timeScope, SocialResultCallback* callback)
{
    m_NativeLeaderboard =
        s_BoardLoadScores(ToScriptingObject(this), ToScriptingObject(id), range.from, range.count,
                          ToScriptingObject(userIDs), userScope, timeScope, ToScriptingObject(callback));
}

bool GcLeaderboard::IsLoading()
{
    return s_BoardLoading(m_NativeLeaderboard);
}

void GcLeaderboard::Dispose()
{
    s_BoardDispose(m_NativeLeaderboard);
    // Clearing the handle keeps a later Dispose, such as the finaliser's after an explicit one,
    // from passing the released handle again; that call passes null instead.
    m_NativeLeaderboard = nullptr;
}

void GcLeaderboard::Finalize()
{
    try
    {
        Dispose();
    }
    catch (...)
    {
        // The base finaliser runs on both paths, here before the exception continues and below
        // after a normal release.
        Tarvik::Object::Finalize();
        throw;
    }
    Tarvik::Object::Finalize();
}
} // namespace ZorvaEngine::SocialPlatforms::GameCenter

using namespace ZorvaEngine::SocialPlatforms::GameCenter;

TARVIK_REGISTER(GcLeaderboard, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms.GameCenter",
                "GcLeaderboard")
{
    r.Field("m_NativeLeaderboard", &GcLeaderboard::m_NativeLeaderboard);
    r.Field("m_GenericLeaderboard", &GcLeaderboard::m_GenericLeaderboard);
    r.Constructor<ZorvaEngine::SocialPlatforms::SocialLeaderboard*>();
    // The bridge looks the setters up by these strings, so renaming a C++ method must leave its
    // string unchanged.
    r.Method("Serves", &GcLeaderboard::Serves);
    r.Method("SetScores", &GcLeaderboard::SetScores);
    r.Method("SetLocalScore", &GcLeaderboard::SetLocalScore);
    r.Method("SetMaxRange", &GcLeaderboard::SetMaxRange);
    r.Method("SetTitle", &GcLeaderboard::SetTitle);
    r.Method("StartLoad", &GcLeaderboard::StartLoad);
    r.Method("IsLoading", &GcLeaderboard::IsLoading);
    r.Method("Dispose", &GcLeaderboard::Dispose);
}
