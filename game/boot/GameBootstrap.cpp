/*
 * Brings the game up in a fixed order: frame rate, screen size, session, first level, game flow,
 * then the remaining services. After that it follows focus, opening and closing a session around
 * the matching signal, and waits for the first state change to remove the splash and set up
 * tweening. The sessionActive flag keeps the session calls paired, and the screen size read first
 * is kept in statics as the base for scaling.
 */
#include "game/boot/GameBootstrap.h"

#include "game/board/config/GameSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/EventParameters.h"
#include "game/util/GameImage.h"
#include "game/util/tweens/TweenWaits.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/CrashReporting/CrashReportHandler.h"

#include "Tarvik/Registration.h"

namespace Game
{
int32_t GameBootstrap::dpiThreshold = 300;
// Empty until first read, which tells an unread size from any real one, 0 included.
std::optional<float> GameBootstrap::s_OriginalWidth;
std::optional<float> GameBootstrap::s_OriginalHeight;

float GameBootstrap::get_OriginalWidth()
{
    // Read once and kept: after SetResolution the screen may report the reduced size, and a second
    // CapResolution based on that would shrink it again.
    if (!s_OriginalWidth)
        s_OriginalWidth = static_cast<float>(ZorvaEngine::Screen::get_width());
    return *s_OriginalWidth;
}

float GameBootstrap::get_OriginalHeight()
{
    if (!s_OriginalHeight)
        s_OriginalHeight = static_cast<float>(ZorvaEngine::Screen::get_height());
    return *s_OriginalHeight;
}

void GameBootstrap::ForgetOriginalSize()
{
    // The next CapResolution that scales then measures the screen as it is at that moment.
    s_OriginalWidth.reset();
    s_OriginalHeight.reset();
}

void GameBootstrap::CapResolution()
{
    // 0 (density not reported) and exactly the threshold leave the screen alone.
    if (!(ZorvaEngine::Screen::get_dpi() > static_cast<float>(dpiThreshold)))
        return;
    // Both sides shrink by the same factor: at 450 dpi and a threshold of 300 it is 1.5, so 1080 x
    // 2400 becomes 720 x 1600. Fractions are cut off.
    const float factor = ZorvaEngine::Screen::get_dpi() / static_cast<float>(dpiThreshold);
    const auto width = static_cast<int32_t>(get_OriginalWidth() / factor);
    const auto height = static_cast<int32_t>(get_OriginalHeight() / factor);
    ZorvaEngine::Screen::SetResolution(width, height, true);
}

void GameBootstrap::Initialize()
{
    // Checked references: the first missing service raises a null-reference error that the engine logs, and
    // the steps after it do not run.
    using Tarvik::Ref;
    ZorvaEngine::Application::set_targetFrameRate(kTargetFrameRate);
    ZorvaEngine::CrashReportHandler::CrashReportHandler::set_logBufferSize(kCrashLogLines);
    CapResolution();
    // The game started by its scene draws the board: the element views are copies of the resources' prefabs.
    ElementView::FromPrefabs() = true;
    BeginSession();
    Ref<LevelProgressStore>(levelProgress)->UnlockFirstLevel();
    // Made once and kept, so that a repeated Initialize hands over the same delegate.
    if (m_StateChangeLog == nullptr)
        m_StateChangeLog = Tarvik::Action<>::Create(this, &GameBootstrap::LogStateChange);
    // Added before Start, so changes raised while starting are logged too; the Ref check here also
    // covers the plain uses of gameFlow below.
    Ref<GameFlow>(gameFlow)->add_StateChanged(m_StateChangeLog);
    gameFlow->Start();
    // Subscribed after Start, so a change raised within Start itself does not count as the first
    // one.
    ListenForFirstStateChange();
    Ref<ErrorLogReplay>(errorLogReplay)->Run();
    Ref<ReminderSetup>(reminderSetup)->ScheduleReturnReminders();
    reminderSetup->Attach();
    Ref<ReviewPrompt>(reviewPrompt)->Initialize();
    Ref<SocialSdk>(socialSdk)->InitializeOrActivate();
    Ref<AttributionSdk>(attributionSdk)->Initialize(attributionListener);
    EventParameters::get_Instance()->SetGameFlow(gameFlow);
}

void GameBootstrap::LogStateChange()
{
    GameState* state = gameFlow->get_CurrentState();
    const std::string name = state != nullptr ? state->Name()->ToUtf8() : std::string("none");
    ZorvaEngine::Debug::Log(Tarvik::String::New("GameFlow.StateChanged: " + name));
}

void GameBootstrap::BeginSession()
{
    // Initialize and a focus gain both come here; the second does nothing while a session is
    // active.
    if (sessionActive)
        return;
    ClientState* state = ClientState::get_Instance();
    // Initialized before the focus call, and skipped when already done, as on a return to the
    // game.
    if (!state->get_IsInitialized())
        state->Initialize(profile, true);
    state->OnFocusChanged(true);
    sessionActive = true;
}

void GameBootstrap::EndSession()
{
    if (!sessionActive)
        return;
    ClientState* state = ClientState::get_Instance();
    state->OnFocusChanged(false);
    state->FlushEvents();
    sessionActive = false;
}

void GameBootstrap::OnApplicationFocus(bool hasFocus)
{
    // Gets hasFocus unchanged: true stands for a return to the game, not for a pause.
    Tarvik::Ref<SocialSdk>(socialSdk)->OnPause(hasFocus);
    if (hasFocus)
    {
        // The session is open before the signal here, and closed only after it below, so handlers
        // that run during either signal run inside a session.
        BeginSession();
        Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire<ApplicationFocusGained>();
    }
    else
    {
        Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire<ApplicationFocusLost>();
        EndSession();
    }
}

void GameBootstrap::ListenForFirstStateChange()
{
    if (m_FirstStateChange == nullptr)
        m_FirstStateChange = Tarvik::Action<>::Create(this, &GameBootstrap::OnFirstStateChange);
    gameFlow->add_StateChanged(m_FirstStateChange);
}

void GameBootstrap::OnFirstStateChange()
{
    ZorvaEngine::Object::Destroy(splash);
    // Makes this a one-time handler; it has to be the delegate kept in m_FirstStateChange, the one
    // that was added.
    gameFlow->remove_StateChanged(m_FirstStateChange);
    Zorva::Kits::TweenKit::Init();
    Zorva::Kits::TweenKit::SetCapacity(kTweenCapacity, kSequenceCapacity);
    // Before the first path tween that faces along its way.
    TweenModuleSetup::Init();
}
} // namespace Game

TARVIK_REGISTER(Game::GameBootstrap, Game::kGameImage, "Game", "GameBootstrap")
{
    using Game::GameBootstrap;
    using Zorva::Kits::InjectField;
    InjectField(r, "gameFlow", &GameBootstrap::gameFlow);
    InjectField(r, "levelProgress", &GameBootstrap::levelProgress);
    InjectField(r, "profile", &GameBootstrap::profile);
    InjectField(r, "errorLogReplay", &GameBootstrap::errorLogReplay);
    InjectField(r, "socialSdk", &GameBootstrap::socialSdk);
    InjectField(r, "attributionSdk", &GameBootstrap::attributionSdk);
    InjectField(r, "reminderSetup", &GameBootstrap::reminderSetup);
    InjectField(r, "reviewPrompt", &GameBootstrap::reviewPrompt);
    InjectField(r, "signalBus", &GameBootstrap::signalBus);
    // A scene reference, not a service.
    r.Field("splash", &GameBootstrap::splash);
    InjectField(r, "attributionListener", &GameBootstrap::attributionListener);
    r.Field("sessionActive", &GameBootstrap::sessionActive);
    r.StaticField("dpiThreshold", &GameBootstrap::dpiThreshold);
    r.Method("CapResolution", &GameBootstrap::CapResolution);
    r.Method("get_OriginalWidth", &GameBootstrap::get_OriginalWidth);
    r.Method("get_OriginalHeight", &GameBootstrap::get_OriginalHeight);
    r.Method("Initialize", &GameBootstrap::Initialize);
    r.Method("Start", &GameBootstrap::Start);
    r.Method("BeginSession", &GameBootstrap::BeginSession);
    r.Method("EndSession", &GameBootstrap::EndSession);
    r.Method("OnApplicationFocus", &GameBootstrap::OnApplicationFocus);
    r.Method("OnFirstStateChange", &GameBootstrap::OnFirstStateChange);
}
