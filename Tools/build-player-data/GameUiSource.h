#pragma once
// The game's windows in the first scene: one screen-space overlay canvas, drawn over the sample screen and scaled from
// a 1080 x 1920 reference (width and height matched halfway), with a graphic raycaster, holding the loading screen
// (window 1), the download popup (window 21), the message box (window 11), the confirm window (window 31), the battle
// HUD (window 3) with its booster charge bar, the level start popup (window 4), the pause window (window 13), the continue offer (window 6), the reward popup (window 7), the
// level complete window (window 8), the coin offer (window 24), the shop windows (9, 23, 25), the reward collect
// window (29) and the tutorial overlay (window 26) as sibling window
// objects, each with its root (and the popups' background) beneath it. Taps reach them through the scene's event
// system. The art is flat colours; the fill bar draws from a small white sprite of its own. The loading screen's label
// and the message box's labels are looked up at run time; the download popup (window 21) shows the sample unit
// skeleton; the confirm window's fixed texts come from the localisation table when the data is built. The numbers below
// place everything; the player tests read them to find the windows on screen. The home screen and the settings window
// come with the back key's handler on the canvas.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
namespace Zorva::Kits::Skeletons
{
class SkeletonDataAsset;
}

namespace game_ui
{
constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;
// Above the sample screen's canvas (order 0).
constexpr int32_t kSortingOrder = 10;

// Canvas units from the canvas's centre, y up.
struct Box
{
    float x, y, width, height;
};

constexpr float kLoadingBackground[3] = {0.16f, 0.10f, 0.28f};
constexpr Box kPreparing = {0, -200, 120, 120};
constexpr float kPreparingColour[3] = {0.95f, 0.75f, 0.20f};
constexpr Box kLabel = {0, -110, 900, 80};
// The bar's frame, and the fill inside it, inset by kBarInset on every side; the fill grows from the left.
constexpr Box kBar = {0, -300, 800, 60};
constexpr float kBarInset = 8.0f;
constexpr float kBarFrameColour[3] = {0.05f, 0.03f, 0.10f};
constexpr float kFillColour[3] = {0.30f, 0.85f, 0.40f};
constexpr const char* kLoadingLabelKey = "loading.text";

// The download popup (window 21): a panel over the screen with the skeletal character above the slider and
// the count text below it. The character is the sample unit skeleton: it comes on with "attention", leaves
// with "hit" and idles on "idle2" (its only animations); the slider's fill grows from the left.
constexpr Box kDownloadPanel = {0, 0, 900, 1100};
constexpr float kDownloadPanelColour[3] = {0.12f, 0.20f, 0.36f};
constexpr Box kDownloadCharacter = {0, 160, 500, 500};
constexpr Box kDownloadSlider = {0, -300, 700, 50};
constexpr float kDownloadSliderInset = 6.0f;
constexpr Box kDownloadCount = {0, -400, 600, 70};
constexpr const char* kDownloadSkeleton = "unit";
constexpr const char* kDownloadAppear = "attention";
constexpr const char* kDownloadDisappear = "hit";
constexpr const char* kDownloadIdle = "idle2";

// The message box: a dimmed background over the screen, the panel, the message above a row of buttons (a
// horizontal layout, the visible ones centred), and a close button in the panel's top-right corner.
constexpr float kDimAlpha = 0.6f;
constexpr Box kPanel = {0, 0, 840, 520};
constexpr float kPanelColour[3] = {0.96f, 0.89f, 0.70f};
constexpr Box kMessage = {0, 80, 760, 240};
// Relative to the panel's centre.
constexpr Box kButtonRow = {0, -160, 760, 120};
constexpr float kButtonWidth = 300.0f;
constexpr float kButtonHeight = 110.0f;
constexpr float kButtonSpacing = 40.0f;
constexpr float kConfirmColour[3] = {0.25f, 0.65f, 0.35f};
constexpr float kCancelColour[3] = {0.80f, 0.30f, 0.25f};
constexpr float kCloseSide = 60.0f;
constexpr float kCloseColour[3] = {0.50f, 0.45f, 0.40f};

// The confirm window's panel (same place as the message box's): its message, the rate button (right, confirms)
// and the later button (left, closes), each at its centre relative to the panel's.
constexpr float kConfirmPanelColour[3] = {0.80f, 0.88f, 0.96f};
constexpr float kRateX = 170.0f;
constexpr float kLaterX = -170.0f;
constexpr const char* kConfirmMessageKey = "rating.message";
constexpr const char* kRateKey = "rating.button.rate";
constexpr const char* kLaterKey = "popup.button.later";

// The battle HUD: a bar across the top with the moves box on the left, the goals in a row beside it (each goal
// an icon over its count) and the pause button on the right; a bar across the bottom with the three action
// buttons and the avatar's character; a dim overlay over the board, clear until the board's state dims it.
// Nothing of it but its buttons takes taps, so swipes reach the board.
constexpr Box kHudTopBar = {0, 860, 1080, 200};
constexpr float kHudBarColour[3] = {0.12f, 0.18f, 0.35f};
constexpr Box kMovesBox = {-400, 860, 200, 160};
constexpr float kMovesBoxColour[3] = {0.95f, 0.75f, 0.20f};
constexpr float kMovesTextColour[3] = {0.10f, 0.05f, 0.20f};
constexpr int32_t kMovesFontSize = 96;
// The goals' row, left aligned; each goal view is kGoalWidth wide, kGoalSpacing apart.
constexpr Box kGoalRow = {60, 860, 600, 160};
constexpr float kGoalWidth = 140.0f;
constexpr float kGoalSpacing = 20.0f;
constexpr float kGoalIconSide = 90.0f;
constexpr float kGoalIconColour[3] = {0.30f, 0.80f, 0.45f};
constexpr int32_t kGoalFontSize = 48;
constexpr Box kPauseButton = {440, 860, 120, 120};
constexpr float kPauseColour[3] = {0.55f, 0.60f, 0.70f};
constexpr Box kHudBottomBar = {0, -880, 1080, 160};
// The booster charge bar, under the top bar's right end: a ring (a radial fill over its frame) with the marker at
// the fill's tip, and the button that shows once the charge is full.
constexpr Box kBoosterChargeRing = {440, 700, 110, 110};
constexpr float kBoosterChargeFrameColour[3] = {0.10f, 0.10f, 0.16f};
constexpr float kBoosterChargeFillColour[3] = {0.95f, 0.45f, 0.85f};
constexpr float kActionColour[3] = {0.35f, 0.45f, 0.75f};
constexpr float kActionXs[3] = {-300, 0, 300};
constexpr float kActionSide = 120.0f;
// The player's avatar character (the avatar catalogue's copy), left of the action buttons on the bottom bar.
constexpr Box kHudCharacter = {-455, -880, 140, 140};

// The level complete window: a panel with the title, five stars in a row (lit yellow, unlit grey), the score
// and coin counts and two buttons, next (right) and retry (left).
constexpr Box kResultPanel = {0, 0, 900, 900};
constexpr float kResultPanelColour[3] = {0.20f, 0.16f, 0.36f};
constexpr Box kResultTitle = {0, 330, 800, 100};
constexpr int32_t kStarCount = 5;
constexpr float kStarSide = 120.0f;
constexpr float kStarStep = 150.0f;
constexpr float kStarY = 150.0f;
constexpr float kStarOnColour[3] = {1.00f, 0.85f, 0.10f};
constexpr float kStarOffColour[3] = {0.35f, 0.35f, 0.40f};
constexpr Box kResultScore = {0, -20, 600, 90};
constexpr Box kResultCoins = {0, -130, 600, 90};
constexpr float kResultButtonY = -320.0f;
constexpr float kNextX = 190.0f;
constexpr float kRetryX = -190.0f;
constexpr const char* kResultTitleKey = "level.complete.title";

// The pause window (13): a panel over the dimmed board with the level's caption as its title, the sound and music switches, the
// resume, restart (with its energy cost) and exit buttons, and the close button in the panel's corner.
constexpr Box kPausePanel = {0, 0, 840, 1000};
constexpr float kPausePanelColour[3] = {0.18f, 0.22f, 0.38f};
constexpr float kPauseButtonYs[3] = {20, -140, -300};
constexpr Box kPauseRestartCost = {0, -210, 300, 50};
constexpr float kPauseResumeColour[3] = {0.25f, 0.65f, 0.35f};
constexpr float kPauseRestartColour[3] = {0.95f, 0.60f, 0.15f};
constexpr float kPauseExitColour[3] = {0.80f, 0.30f, 0.25f};

// The popups over the board share a frame: a dimmed background that taps close, and a panel of the popup's own
// colour holding its title at the top. Buttons are placed from the panel's centre.
constexpr Box kPopupTitle = {0, 300, 800, 100};
// The continue offer: the video layout (a coin button, the video button with its bonus) or the coin-only layout,
// only one of them shown, and the decline button below both.
constexpr Box kOfferPanel = {0, 0, 900, 800};
constexpr float kOfferPanelColour[3] = {0.10f, 0.42f, 0.48f};
constexpr Box kOfferCoinButton = {0, 120, 460, 130};
constexpr float kOfferCoinColour[3] = {0.95f, 0.60f, 0.15f};
constexpr Box kOfferAdButton = {0, -60, 460, 130};
constexpr float kOfferAdColour[3] = {0.55f, 0.30f, 0.80f};
constexpr Box kOfferDeclineButton = {0, -260, 300, 110};
// The coin offer: its price over the buy button, the video button beside it and the close button below.
constexpr Box kCoinOfferPanel = {0, 0, 860, 700};
constexpr float kCoinOfferPanelColour[3] = {0.45f, 0.30f, 0.12f};
constexpr Box kCoinOfferPrice = {0, 140, 600, 90};
// The reward popup and the level start popup: the rewards in a row, an energy label, and their two buttons.
constexpr Box kRewardPanel = {0, 0, 900, 860};
constexpr float kRewardPanelColour[3] = {0.15f, 0.35f, 0.20f};
constexpr Box kLevelStartPanel = {0, 0, 900, 900};
constexpr float kLevelStartPanelColour[3] = {0.30f, 0.20f, 0.45f};
constexpr Box kRewardRow = {0, 0, 800, 160};
constexpr Box kPopupEnergy = {0, -150, 300, 60};
// The level start popup's loadout: two item slots either side of the energy label; a slot shows its frame's
// colour when empty, and its icon's colour (the items have no pictures yet) with the count when filled.
constexpr int32_t kItemSlotCount = 2;
constexpr Box kItemSlots[kItemSlotCount] = {{-330, -150, 120, 120}, {330, -150, 120, 120}};
constexpr float kItemSlotInset = 12.0f;
constexpr float kItemSlotColour[3] = {0.18f, 0.12f, 0.28f};
constexpr float kItemEmptyColour[3] = {0.40f, 0.40f, 0.46f};
constexpr float kItemIconColour[3] = {0.20f, 0.75f, 0.85f};
// The price labels' two style objects, named after styles of the text package's default style sheet.
constexpr const char* kAffordableStyle = "normal";
constexpr const char* kUnaffordableStyle = "expensive";

// The home screen (window 2), under the popups: the three tabs in a strip along the bottom edge, each showing
// its selected or unselected look (tab 2 also a lock look), the play button above the middle tab, the energy
// bar and the two settings buttons (the screen's two action buttons) across the top, tab 2's badge, the gift marker and the featured
// character's card. The strip and the top row stay clear of the sample screen's controls under them.
constexpr float kTabY = -930.0f;
constexpr float kTabXs[3] = {-360, 0, 360};
constexpr float kTabWidth = 340.0f;
constexpr float kTabHeight = 60.0f;
constexpr float kTabSelectedColour[3] = {0.95f, 0.75f, 0.20f};
constexpr float kTabUnselectedColour[3] = {0.25f, 0.30f, 0.50f};
constexpr float kTabLockColour[3] = {0.20f, 0.20f, 0.22f};
// Right of the map's first level, above the tab bar, so that it covers no button of the first screen.
constexpr Box kHomePlay = {310, -760, 300, 110};
constexpr float kHomePlayColour[3] = {0.20f, 0.70f, 0.30f};
constexpr Box kHomeSettings = {440, 860, 120, 120};
constexpr float kHomeSettingsColour[3] = {0.55f, 0.60f, 0.70f};
constexpr Box kHomeSecondSettings = {300, 860, 120, 120};
constexpr Box kHomeEnergy = {0, 860, 440, 90};
// The energy bar's countdown, from the bar's centre.
constexpr Box kHomeEnergyTimer = {0, -70, 400, 50};
constexpr float kHomeEnergyColour[3] = {0.30f, 0.85f, 0.40f};
constexpr Box kHomeBadge = {500, -930, 40, 40};
constexpr float kHomeBadgeColour[3] = {0.90f, 0.15f, 0.15f};
constexpr Box kHomeGift = {440, 720, 80, 80};
constexpr Box kHomeCard = {-380, 560, 260, 320};
constexpr float kHomeCardColour[3] = {0.60f, 0.35f, 0.75f};
constexpr float kHomeCardExpandedY = 200.0f;
// The event button with its progress marker on its corner, and the developer toggle beside it; the screen
// hides all three until an event runs and a developer asks for the toggle.
constexpr Box kHomeEvent = {-440, 860, 120, 120};
constexpr float kHomeEventColour[3] = {0.85f, 0.30f, 0.55f};
constexpr Box kHomeEventMarker = {-395, 905, 36, 36};
constexpr Box kHomeDebugToggle = {-300, 860, 120, 120};

// The settings window (22): its panel over a dimmed background, the sound and music switches (a frame with a
// mark that shows while on), the consent, support and share buttons, the close button and the version line.
constexpr Box kSettingsPanel = {0, 0, 840, 1000};
constexpr float kSettingsPanelColour[3] = {0.82f, 0.90f, 0.78f};
constexpr Box kSettingsTitle = {0, 400, 760, 100};
constexpr Box kSoundSwitch = {-200, 220, 200, 120};
constexpr Box kMusicSwitch = {200, 220, 200, 120};
constexpr float kSwitchFrameColour[3] = {0.30f, 0.30f, 0.35f};
constexpr float kSwitchMarkColour[3] = {0.10f, 0.60f, 0.95f};
constexpr float kSwitchMarkInset = 20.0f;
constexpr float kSettingsButtonYs[3] = {40, -100, -240};
constexpr float kSettingsButtonColour[3] = {0.35f, 0.45f, 0.75f};
constexpr Box kSettingsVersion = {0, -420, 760, 60};
constexpr const char* kSettingsTitleKey = "settings.title";

// The consent window (34): a panel over the dimmed screen, the consent text with its four links (one line each,
// the settings page's last) and the accept button.
constexpr Box kConsentPanel = {0, 0, 860, 900};
constexpr float kConsentPanelColour[3] = {0.93f, 0.90f, 0.80f};
constexpr Box kConsentText = {0, 120, 760, 520};
constexpr Box kConsentAccept = {0, -320, 420, 130};
constexpr float kConsentAcceptColour[3] = {0.85f, 0.45f, 0.15f};
constexpr const char* kConsentTextKey = "consent.text";
constexpr const char* kConsentAcceptKey = "consent.accept";

// The profile editor (15, asked on the first start) and the name editor (16): a panel over the dimmed screen,
// the title, the name field (a text package input field) with the suggest button right of it, and the confirm
// button; the profile editor has the avatar row between (each option a frame with the picture inside it and a
// mark in its corner that shows while chosen), the name editor a close button in the panel's corner and a
// background that closes it.
constexpr Box kProfilePanel = {0, 0, 900, 1000};
constexpr float kProfilePanelColour[3] = {0.80f, 0.86f, 0.95f};
constexpr Box kProfileTitle = {0, 400, 800, 100};
constexpr Box kProfileNameField = {-60, 230, 620, 110};
constexpr float kProfileFieldColour[3] = {1.00f, 1.00f, 1.00f};
constexpr Box kProfileSuggest = {330, 230, 110, 110};
constexpr float kProfileSuggestColour[3] = {0.45f, 0.40f, 0.75f};
constexpr float kAvatarOptionXs[3] = {-260, 0, 260};
constexpr float kAvatarOptionY = -20.0f;
constexpr float kAvatarOptionSide = 200.0f;
constexpr float kAvatarFrameColour[3] = {0.25f, 0.28f, 0.40f};
constexpr float kAvatarPictureInset = 20.0f;
constexpr float kAvatarMarkSide = 50.0f;
constexpr float kAvatarMarkColour[3] = {0.20f, 0.85f, 0.30f};
constexpr Box kProfileConfirm = {0, -340, 420, 130};
constexpr float kProfileConfirmColour[3] = {0.25f, 0.65f, 0.35f};
constexpr const char* kProfileTitleKey = "profile.title";
constexpr const char* kRenameTitleKey = "profile.rename";
constexpr const char* kProfileConfirmKey = "profile.confirm";

// The tutorial overlay (26), over every window: the shade in its two colours, the hand and the frame the steps
// place over their targets, the mentor's panel in its three layouts (the caption within it, the continue button
// below), the highlight's four places, and the lift container's canvas order above the game UI canvas.
constexpr float kTutorialShade1[3] = {0.02f, 0.02f, 0.08f};
constexpr float kTutorialShade2[3] = {0.10f, 0.02f, 0.02f};
constexpr float kTutorialShadeAlpha = 0.7f;
constexpr Box kTutorialHand = {40, -60, 90, 90};
constexpr float kTutorialHandColour[3] = {1.00f, 0.85f, 0.65f};
constexpr Box kTutorialFrame = {0, 0, 220, 220};
constexpr Box kTutorialMentorTargets[4] = {{0, 500, 300, 300}, {-300, 300, 300, 300}, {300, 300, 300, 300},
                                           {0, -500, 300, 300}};
// The highlight shows only within the first three places; nothing of the sample UI stands at the fourth.
constexpr Box kTutorialPointedArea = {0, 400, 900, 500};
constexpr Box kTutorialPanel = {0, 560, 900, 260};
constexpr float kTutorialPanelColour[3] = {0.98f, 0.95f, 0.85f};
constexpr Box kTutorialCaption = {0, 580, 820, 180};
constexpr Box kTutorialContinue = {300, 420, 200, 90};
constexpr Box kTutorialPanelLayouts[3] = {{0, 560, 900, 260}, {120, 560, 700, 260}, {0, -560, 900, 260}};
constexpr Box kTutorialCaptionLayouts[3] = {{0, 580, 820, 180}, {140, 580, 620, 180}, {0, -540, 820, 180}};
constexpr int32_t kTutorialLiftOrder = 20;
// The booster panel (window 17, the home screen's third tab) and the booster information (window 18).
constexpr float kBoosterPanelColour[3] = {0.10f, 0.12f, 0.22f};
constexpr float kBoosterSlotColour[3] = {0.22f, 0.24f, 0.34f};
constexpr float kBoosterBarColour[3] = {0.05f, 0.05f, 0.08f};
constexpr float kBoosterMarkColour[3] = {0.30f, 0.85f, 0.35f};
constexpr float kBoosterLockColour[3] = {0.55f, 0.55f, 0.60f};
constexpr int kBoosterSlots = 6;
constexpr int kBoosterKinds = 7;
// The panel sits above the tab bar, so the tabs stay reachable.
constexpr Box kBoosterPanel = {0, 60, 1000, 1540};
constexpr Box kBoosterName = {0, 700, 800, 100};
constexpr Box kBoosterContinue = {0, -600, 400, 110};
// Right of the player's name: opens the name editor (16).
constexpr Box kBoosterRename = {440, 700, 100, 90};
constexpr float kBoosterSlotTop = 520.0f;
constexpr float kBoosterSlotStep = 180.0f;
// A slot's charge bar: its fill runs from the bar's left edge.
constexpr Box kBoosterBar = {60, 0, 600, 50};
// The shop (window 9, the home screen's first tab, above the tab bar like the booster panel) and the coin shop
// (window 25): a column of cards, one per offer and coin item, ordered by their sort orders from the top.
constexpr float kShopPanelColour[3] = {0.14f, 0.10f, 0.20f};
constexpr float kShopSmallCardColour[3] = {0.30f, 0.30f, 0.45f};
constexpr float kShopLargeCardColour[3] = {0.45f, 0.28f, 0.30f};
constexpr float kShopCoinCardColour[3] = {0.22f, 0.38f, 0.42f};
constexpr Box kShopPanel = {0, 60, 1000, 1540};
constexpr Box kShopCards = {0, 80, 900, 940};
constexpr float kShopCardHeight = 220.0f;
constexpr float kShopCardSpacing = 20.0f;
// A card's artwork, left in the card; the artwork sprites are this many texels square at 100 per unit.
constexpr float kShopArtworkX = -330.0f;
constexpr int32_t kShopArtworkTexels = 96;
constexpr Box kShopTimer = {0, -620, 700, 130};
constexpr Box kShopTimerClaim = {150, 0, 300, 110};
// The shop's pictures by name (the resource "Settings/ShopSprites"): the content's offer and coin-item images.
struct ShopArtwork
{
    const char* name;
    float colour[3];
};
constexpr ShopArtwork kShopArtworks[4] = {{"offer_unlimited", {1.00f, 0.55f, 0.00f}},
                                          {"energy_small", {0.00f, 0.80f, 0.90f}},
                                          {"offer_refill", {0.90f, 0.20f, 0.60f}},
                                          {"energy_large", {0.60f, 0.90f, 0.10f}}};
// Kind 1 of the sample value table: the factor of colours 1 to 6.
constexpr float kUnitFactors[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.5f, 1.0f};
// The level start popup's portraits of the colours a level can open (4 and 5), in the panel's top corners, each
// with a badge in its upper right corner, shown when the colour's factor is not 1.
constexpr int32_t kPortraitSkins[2] = {4, 5};
constexpr Box kPortraits[2] = {{-380, 390, 80, 80}, {380, 390, 80, 80}};
constexpr Box kPortraitBadge = {28, 28, 24, 24};
constexpr float kPortraitColours[2][3] = {{0.85f, 0.45f, 0.10f}, {0.10f, 0.55f, 0.30f}};
constexpr float kPortraitBadgeColour[3] = {1.00f, 0.90f, 0.30f};
} // namespace game_ui

namespace Zorva::Kits::Skeletons
{
class SkeletonDataAsset;
}
namespace Game
{
class AvatarCatalogue;
class ValueTable;
}

struct GameSettingsAsset;
class Sprite;

// The shop's sprite catalogue and its artwork (textures and sprites), appended to the resources' assets; false
// with `error` when its class is not listed.
bool MakeShopSprites(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<GameSettingsAsset>& assets,
                     std::string& error);

// The value table of the level popup's portraits and the result window's unit bars ("Settings/ValueTable"): kind 1's
// factors of the six colours (kUnitFactors), appended to the resources' assets; false with `error` when its class is not
// listed. Find gives the table made, or null.
bool MakeValueTable(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<GameSettingsAsset>& assets,
                    std::string& error);
Game::ValueTable* FindValueTable(const std::vector<GameSettingsAsset>& assets);

class GameUiScreen
{
public:
    GameUiScreen() = default;
    // The white sprite and its texture go once the scene is written; the game objects go with the scene's roots.
    ~GameUiScreen();
    GameUiScreen(const GameUiScreen&) = delete;
    GameUiScreen& operator=(const GameUiScreen&) = delete;

    // Appends the canvas, its windows and their assets to the scene's objects; false with `error` when a script
    // class is not listed, the font is missing or the localisation table (`localization`) cannot be read. The
    // booster views draw `boosterArt` (a skin per upgrade level), the reward window `rewardArt` (a skin per reward
    // look, the opening and idle animations and those of each row count); `downloadCharacter` is the download
    // popup's skeleton data asset; the profile editor and the battle HUD bind `avatars`, the resources' avatar
    // catalogue.
    bool Add(const std::string& localization, const std::vector<std::pair<int64_t, Object*>>& scripts, Object* font,
             Zorva::Kits::Skeletons::SkeletonDataAsset* boosterArt,
             Zorva::Kits::Skeletons::SkeletonDataAsset* rewardArt,
             Zorva::Kits::Skeletons::SkeletonDataAsset* downloadCharacter, Game::AvatarCatalogue* avatars,
             Game::ValueTable* values, std::vector<Object*>& objects, std::string& error);

private:
    // A flat sprite of the colour (4 texels square) and its texture, kept by the screen and listed in `objects`.
    Sprite* AddFlatSprite(const char* name, const float (&colour)[3], std::vector<Object*>& objects);

    std::vector<Object*> m_Assets;
};
