/*
 * Builds the game's resources from constant tables, one table row per frame, and finishes the
 * start-up once the rows are used up. Each tick calls loadStuff, which adds one to the global
 * loadStep and maps that number to a table row, a code-page step or one of three closing steps. In
 * single-language mode extra steps are spliced into the numbering, and loadStuff subtracts them
 * again so that doStep sees one fixed numbering. Row order matters: textures are registered before
 * the fonts that look them up by name, and fonts before the code-page glyphs added to them. The
 * language mode is settled one step before finish uses it.
 */
#include "game/app/Loader.h"

#include <iterator>

#include "engine/core/ContextManager.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Skin.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/ProgressBar.h"
#include "game/menus/WidgetResources.h"
#include "language/Language.h"

// Kept outside the class, so the count outlives a Loader object and a later one would go on from
// here. loadStuff writes it only after the step's work has returned.
int32_t loadStep = 0;

namespace {

struct TextureEntry {
    const char* name;
    const char* file;
    // Handed unchanged to the Texture constructor; nothing here reads it.
    int flags;
};

struct SoundEntry {
    const char* name;
    const char* file;
    int flags; // bit 0 loops
    // Third argument of the Sound constructor. The jingles in kEarly have no such column and use
    // kJinglePlaybacks instead.
    int playbacks;
};

// Steps 2 to 13: the music streams (flags bit 0 loops), with the menu music started
// in between, and the two jingles, which are sounds.
enum class EarlyKind { Stream, StartMenuMusic, Sound };
// In a StartMenuMusic row, name is the stream to look up and play, while file and flags go unread.
struct EarlyEntry {
    EarlyKind kind;
    const char* name;
    const char* file;
    int flags;
};
// The row that starts the menu music has to stay after the one that registers "musicMenu", because
// it finds the stream by that name. Two names over one file, as with "musicWin" and
// "musicWinNoLoop", make two separate streams, here with different loop flags.
constexpr EarlyEntry kEarly[] = {
    {EarlyKind::Stream, "musicMenu", "sfx/music/TQZMainThemeFinal.ogg", 1},
    {EarlyKind::StartMenuMusic, "musicMenu", nullptr, 0},
    {EarlyKind::Stream, "musicTheme", "sfx/music/TQZMainThemeFinal.ogg", 1},
    {EarlyKind::Stream, "musicBossFight", "sfx/music/TQZBossBattleTheme.ogg", 1},
    {EarlyKind::Stream, "musicYolk", "sfx/music/YolkStarFinalTheme.ogg", 1},
    {EarlyKind::Stream, "musicGame1", "sfx/music/TQZIngame1.ogg", 1},
    {EarlyKind::Stream, "musicGame2", "sfx/music/TQZIngame2.ogg", 1},
    {EarlyKind::Stream, "musicGame3", "sfx/music/TQZIngame3.ogg", 1},
    {EarlyKind::Stream, "musicWin", "sfx/music/TQZMajorWinTheme.ogg", 1},
    {EarlyKind::Stream, "musicWinNoLoop", "sfx/music/TQZMajorWinTheme.ogg", 0},
    {EarlyKind::Sound, "soundMinorWin", "sfx/music/TQZMinorWinTheme.ogg", 0},
    {EarlyKind::Sound, "soundGameOver", "sfx/music/TQZGameOverTheme.ogg", 0},
};
constexpr int32_t kJinglePlaybacks = 2;

// Steps 14 to 22: the logos with their frames, then the fonts' glyph textures alone.
struct FontTextureEntry {
    const char* name;
    const char* file;
    int flags;
    // True registers the frames too, so "morvasse" can also be found as "morvasse:0" and so on.
    // False registers the texture name alone, which is enough for loadFont.
    bool withFrames;
};
constexpr FontTextureEntry kFontTextures[] = {
    {"morvasse", "gfx/system/morvasse.tga", 0, true},
    {"languageFlags", "gfx/system/languageflags.tga", 0, true},
    {"fontTinyTex", "gfx/font/font-tiny.tga", 10, false},
    {"fontSmallTex", "gfx/font/font-small.tga", 10, false},
    {"fontSmallOutlineTex", "gfx/font/font-small-outline.tga", 10, false},
    {"fontMediumTex", "gfx/font/font-medium.tga", 10, false},
    {"fontLargeTex1", "gfx/font/font-large-1.tga", 2, false},
    {"fontLargeTex2", "gfx/font/font-large-2.tga", 2, false},
    {"fontLargeTex3", "gfx/font/font-large-3.tga", 2, false},
};

// The code-page glyph textures of the four fonts that have them, in their order.
// Texture i of one is "gfx/font/" + code page + "/" + file + i + ".tga", registered
// as the font's name + "CodepageTex" + i.
struct CodePageFontEntry {
    const char* file;
    int flags;
    const char* font;
};
// Both code-page methods index this table with the same 0 to 3, so its row count has to match
// Loader::kCodePageSteps. A row added here without raising that constant would not be reached.
constexpr CodePageFontEntry kCodePageFonts[] = {
    {"font-small-", 10, "fontSmall"},
    {"font-small-outline-", 10, "fontSmallOutline"},
    {"font-medium-", 10, "fontMedium"},
    {"font-large-", 2, "fontLarge"},
};

// Shared by the step that registers a texture and the one that looks it up, so the two names
// cannot drift apart: "fontSmall" with 1 gives "fontSmallCodepageTex1".
std::string codePageTextureName(const char* font, int i) { return std::string(font) + "CodepageTex" + std::to_string(i); }

// Steps 23 to 147, each with its frames.
constexpr TextureEntry kTextures[] = {
    {"autoConfigure", "gfx/system/autoconfigure.tga", 0},
    {"networkPredictor", "gfx/system/networkPredictor.tga", 0},
    {"crosshair", "gfx/system/crosshair.tga", 0},
    {"worldmap", "gfx/system/worldmap_TQZ.jpg", 0},
    {"pushpin", "gfx/system/pushpin.tga", 0},
    {"ladder", "gfx/gui/game/dashedline.tga", 2},
    {"mapMarker", "gfx/gui/game/mapMarker.tga", 0},
    {"debugCircle", "gfx/system/debugcircle.tga", 0},
    {"debugGroup", "gfx/system/debuggroup.tga", 0},
    {"logo", "gfx/logo.tga", 0},
    {"starfield", "gfx/starfield.jpg", 0},
    {"starfieldHyperspace", "gfx/starfield-hyperspace.jpg", 1},
    {"galaxy", "gfx/galaxy.jpg", 0},
    {"gui-game-editbox", "gfx/gui/game/editbox.tga", 2},
    {"gui-game-button", "gfx/gui/game/button.tga", 2},
    {"gui-game-speechBubble", "gfx/gui/game/speechbubble.tga", 0},
    {"gui-game-scoreboard", "gfx/gui/game/scoreboard.tga", 0},
    {"hud", "gfx/gui/game/hud.tga", 0},
    {"percentageBar", "gfx/gui/game/percentageBar.tga", 2},
    {"progressBoss", "gfx/gui/game/progressBoss.tga", 2},
    {"medals", "gfx/medals.tga", 0},
    {"circleBlur", "gfx/circleblur.tga", 0},
    {"smoke", "gfx/smoke.tga", 0},
    {"explosion", "gfx/explosion.tga", 0},
    {"ring", "gfx/ring.tga", 0},
    {"ring2", "gfx/ring2.tga", 0},
    {"glint", "gfx/glint.tga", 0},
    {"warningStrip", "gfx/warningstrip.tga", 2},
    {"feather", "gfx/feather_anim.tga", 0},
    {"particle1", "gfx/particle-1.tga", 0},
    {"exhaust", "gfx/exhaust.tga", 0},
    {"energyPull", "gfx/energypull.tga", 0},
    {"spark", "gfx/spark.tga", 0},
    {"flareBig", "gfx/flarebig.tga", 0},
    {"flareSmall", "gfx/flareSmall.tga", 0},
    {"splatWhite", "gfx/splat_white.tga", 0},
    {"splatYolk", "gfx/splat_yolk.tga", 0},
    {"blackHole", "gfx/blackhole.tga", 0},
    {"sun", "gfx/sun.tga", 0},
    {"sunCorona", "gfx/sun-corona.tga", 0},
    {"earth", "gfx/earth.tga", 0},
    {"asteroid", "gfx/asteroid.tga", 0},
    {"flyingSaucer", "gfx/flyingSaucer.tga", 0},
    {"giftbox", "gfx/giftbox.tga", 0},
    {"giftbow", "gfx/giftbow.tga", 0},
    {"atom", "gfx/atom.tga", 0},
    {"coin", "gfx/coin.tga", 0},
    {"eggBreak", "gfx/eggbreak.tga", 0},
    {"introYolkStar", "gfx/yolkstar-intro.tga", 0},
    {"introBoss", "gfx/introBoss.tga", 0},
    {"spaceBurger", "gfx/spaceburger.tga", 0},
    {"introEgg", "gfx/introEgg.tga", 0},
    {"underConstruction", "gfx/underconstruction.tga", 0},
    {"roadSignFood", "gfx/roadSignFood.tga", 0},
    {"spaceship", "gfx/spaceship.tga", 0},
    {"spaceship360", "gfx/spaceship360.tga", 0},
    {"bulletDefault", "gfx/bulletDefault.tga", 0},
    {"bulletNeutron", "gfx/bulletNeutron.tga", 0},
    {"bulletGatling", "gfx/bulletGatling.tga", 2},
    {"bulletPurpleBolt", "gfx/bulletPurpleBolt.tga", 0},
    {"bulletZigZag", "gfx/bulletZigZag.tga", 0},
    {"lightning", "gfx/lightning-redone.tga", 2},
    {"laser", "gfx/laser.tga", 2},
    {"laserGreen", "gfx/laserGreen.tga", 2},
    {"thickLaser", "gfx/thicklaser.tga", 2},
    {"taperBeamRed", "gfx/taperBeamRed.tga", 2},
    {"taperBeamGreen", "gfx/taperBeamGreen.tga", 2},
    {"taperBeamYolk", "gfx/taperBeamYolk.tga", 2},
    {"tentacle", "gfx/tentacle.tga", 2},
    {"exhaustSpaceship", "gfx/exhaust2.tga", 0},
    {"superMissile", "gfx/supermissile.tga", 0},
    {"fryingPan", "gfx/fryingpan.tga", 0},
    {"food", "gfx/food.tga", 0},
    {"egg", "gfx/egg.tga", 0},
    {"present", "gfx/present.tga", 0},
    {"chickenWings", "gfx/chickenWings.tga", 0},
    {"chickenBody", "gfx/chickenBody.tga", 0},
    {"chickenBlink", "gfx/chickenBlink.tga", 0},
    {"chickenBalloon", "gfx/chickenBalloon.tga", 0},
    {"chickenBoss", "gfx/chickenboss.tga", 0},
    {"chickenBossHead", "gfx/chickenbosshead.tga", 0},
    {"chickenBossWing", "gfx/chickenbosswing.tga", 2},
    {"bossClothesGloves", "gfx/bossclothes_gloves.tga", 2},
    {"bossClothesGloves_0", "gfx/bossclothes_gloves.tga", 2},
    {"bossClothesScarf", "gfx/bossclothes_scarf.tga", 0},
    {"bossClothesScarf_0", "gfx/bossclothes_scarf.tga", 0},
    {"bossClothesBoots", "gfx/bossclothes_boots.tga", 0},
    {"bossClothesBoots_0", "gfx/bossclothes_boots.tga", 0},
    {"bossClothesCap", "gfx/bossclothes_cap.tga", 0},
    {"bossClothesCap_0", "gfx/bossclothes_cap.tga", 0},
    {"bossClothesPants", "gfx/bossclothes_pants.tga", 0},
    {"bossClothesPants_0", "gfx/bossclothes_pants.tga", 0},
    {"bossClothesCoat", "gfx/bossclothes_coat.tga", 0},
    {"bossClothesCoat_0", "gfx/bossclothes_coat.tga", 0},
    {"bossClothesShirt", "gfx/bossclothes_shirt.tga", 0},
    {"bossClothesShirt_0", "gfx/bossclothes_shirt.tga", 0},
    {"bossClothesUnderwear", "gfx/bossclothes_underwear.tga", 0},
    {"bossClothesUnderwear_0", "gfx/bossclothes_underwear.tga", 0},
    {"bossClothesUndershirt", "gfx/bossclothes_undershirt.tga", 0},
    {"bossClothesUndershirt_0", "gfx/bossclothes_undershirt.tga", 0},
    {"bossClothesNaked", "gfx/bossclothes_naked.tga", 0},
    {"bossUfo", "gfx/ufoboss.tga", 0},
    {"lasergun", "gfx/lasergun.tga", 0},
    {"rocket", "gfx/rocket.tga", 0},
    {"bossMotherHen", "gfx/motherHen.tga", 0},
    {"eggShip", "gfx/eggship.tga", 0},
    {"bugle", "gfx/bugle.tga", 0},
    {"redherring", "gfx/redherring.tga", 0},
    {"grandOpening", "gfx/grandopening.tga", 0},
    {"saturn", "gfx/saturn.tga", 0},
    {"billboard", "gfx/billboard.tga", 0},
    {"enterprise", "gfx/enterprise.tga", 0},
    {"confusingSign", "gfx/confusingsign.tga", 0},
    {"plasmaSmooth", "gfx/plasmaSmooth.tga", 2},
    {"plasmaNoise", "gfx/plasmaNoise.tga", 2},
    {"bulletFork", "gfx/bulletFork.tga", 0},
    {"sphereship", "gfx/sphereship.tga", 0},
    {"asteroidLava", "gfx/asteroid-lava.tga", 0},
    {"comet", "gfx/comet.tga", 0},
    {"cometTail", "gfx/cometTail.tga", 0},
    {"yolkSurface", "gfx/yolkSurface.tga", 0},
    {"yolkRaygun", "gfx/yolkRaygun.tga", 0},
    {"yolkYolk", "gfx/yolkYolk.tga", 0},
    {"yolkWhite", "gfx/yolkWhite.tga", 0},
    {"channelLogo", "channel.tga", 0},
};

// Steps 148 to 235.
constexpr SoundEntry kSounds[] = {
    {"mouseClick", "sfx/clickXP.ogg", 0, 2},
    {"pop", "sfx/pop.ogg", 0, 3},
    {"eggSplat", "sfx/(eggsplat,dopplered).ogg", 0, 3},
    {"glassSqueak", "sfx/(glasssqueak-long).ogg", 0, 3},
    {"lightningMiss", "sfx/(lightningMiss).ogg", 1, 2},
    {"lightningHit", "sfx/lightningHit.ogg", 1, 4},
    {"plasmaMiss", "sfx/(plasmaMiss).ogg", 1, 2},
    {"plasmaHit", "sfx/(plasmaHit).ogg", 1, 4},
    {"extraLife", "sfx/(extraLife).ogg", 0, 2},
    {"extraMissile", "sfx/(extraMissile).ogg", 0, 2},
    {"missileLaunch", "sfx/(missile).ogg", 0, 2},
    {"rocketSound", "sfx/(rocket).ogg", 0, 3},
    {"explosionMissile", "sfx/(missileexplosion).ogg", 0, 2},
    {"explosionPlayer", "sfx/(playerexplosion).ogg", 0, 2},
    {"explosionBoss", "sfx/(bossexplosion).ogg", 0, 1},
    {"explosionMedium", "sfx/(mediumExplosion).ogg", 0, 2},
    {"explosionSmall", "sfx/(smallExplosion).ogg", 0, 2},
    {"superMine", "sfx/(superMine).ogg", 0, 2},
    {"chickPluck1", "sfx/chicken1b1(pluck).ogg", 0, 2},
    {"chickPluck2", "sfx/chicken1b2(pluck).ogg", 0, 2},
    {"chickPluck3", "sfx/chicken2a1(pluck).ogg", 0, 2},
    {"chickPluck4", "sfx/chicken3b1(pluck).ogg", 0, 2},
    {"chickPluck5", "sfx/chicken3b2(pluck).ogg", 0, 2},
    {"chickPluck6", "sfx/chicken5b(pluck).ogg", 0, 2},
    {"chickDie1", "sfx/chicken1a(die).ogg", 0, 2},
    {"chickDie2", "sfx/chicken2b(die).ogg", 0, 2},
    {"chickDie3", "sfx/chicken3a(die).ogg", 0, 2},
    {"chickDie4", "sfx/chicken4a(die).ogg", 0, 2},
    {"chickDie5", "sfx/chicken4b(die).ogg", 0, 2},
    {"chickDie6", "sfx/chicken5a(die).ogg", 0, 2},
    {"chickBossCry", "sfx/(chickbossCry).ogg", 0, 1},
    {"chickBossDie", "sfx/(chickbossDie).ogg", 0, 1},
    {"ricochet1", "sfx/(ricochet1).ogg", 0, 1},
    {"ricochet2", "sfx/(ricochet2).ogg", 0, 1},
    {"ricochet3", "sfx/(ricochet3).ogg", 0, 1},
    {"rock1", "sfx/(rock1).ogg", 0, 1},
    {"rock2", "sfx/(rock2).ogg", 0, 1},
    {"rock3", "sfx/(rock3).ogg", 0, 1},
    {"rock4", "sfx/(rock4).ogg", 0, 1},
    {"yolkCrack1", "sfx/(yolkcrack1).ogg", 0, 1},
    {"yolkCrack2", "sfx/(yolkcrack2).ogg", 0, 1},
    {"yolkCrack3", "sfx/(yolkcrack3).ogg", 0, 1},
    {"yolkCrack4", "sfx/(yolkcrack4).ogg", 0, 1},
    {"eat1", "sfx/(eating1).ogg", 0, 2},
    {"eat2", "sfx/(eating2).ogg", 0, 2},
    {"eat3", "sfx/(eating3).ogg", 0, 2},
    {"eat4", "sfx/(eating4).ogg", 0, 2},
    {"eat5", "sfx/(eating5).ogg", 0, 2},
    {"eggShellCrack", "sfx/(eggshellcrack).ogg", 0, 1},
    {"yolkBubble", "sfx/(bubble).ogg", 0, 3},
    {"eggDrop", "sfx/(eggdrop).ogg", 0, 3},
    {"eggBreakSound", "sfx/(splat).ogg", 0, 3},
    {"ufoEngine", "sfx/(ufoEngine).ogg", 1, 2},
    {"saucerEngine", "sfx/(saucer).ogg", 0, 3},
    {"redBeamSound", "sfx/(redBeam).ogg", 1, 2},
    {"greenBeamSound", "sfx/(greenBeam).ogg", 1, 2},
    {"yolkBeamSound", "sfx/(yolkbeam).ogg", 1, 4},
    {"yolkBeamCharge", "sfx/(yolkbeamcharge).ogg", 0, 4},
    {"loseClothing", "sfx/(loseclothing).ogg", 0, 1},
    {"gatlingSound", "sfx/(gatling).ogg", 0, 5},
    {"defaultWeaponSound", "sfx/(defaultweapon).ogg", 0, 3},
    {"greenWeaponSound", "sfx/(greenWeaponSound).ogg", 0, 3},
    {"laserWeaponSound", "sfx/(laser).ogg", 0, 2},
    {"forkWeaponSound", "sfx/(sword).ogg", 0, 3},
    {"switchWeaponSound", "sfx/(robot).ogg", 0, 2},
    {"powerupWeaponSound", "sfx/(weaponPowerup).ogg", 0, 2},
    {"coinSound", "sfx/(coin).ogg", 0, 3},
    {"zap2", "sfx/(zap2).ogg", 0, 2},
    {"zap3", "sfx/(zap3).ogg", 0, 2},
    {"bugleZap", "sfx/(buglezap).ogg", 0, 2},
    {"zigzagZap", "sfx/(zigzagzap).ogg", 0, 2},
    {"tubePop", "sfx/(tubepop).ogg", 0, 3},
    {"messageBeep", "sfx/(messagebeep).ogg", 0, 1},
    {"bonusBeep", "sfx/(beep).ogg", 0, 2},
    {"speechBeep", "sfx/(speechbeep).ogg", 0, 2},
    {"overheatBeep", "sfx/(overheatBeep).ogg", 0, 2},
    {"bugleBeep", "sfx/(bugleBeep).ogg", 0, 3},
    {"overheat", "sfx/(overheat).ogg", 0, 2},
    {"hyperspaceEngine", "sfx/(hyperspaceengine).ogg", 0, 1},
    {"hyperspaceEngineStop", "sfx/(hyperspaceenginestop).ogg", 0, 1},
    {"balloonPop", "sfx/(balloonPop).ogg", 0, 2},
    {"balloonDeflate", "sfx/(balloonDeflate).ogg", 0, 3},
    {"sleighBells", "sfx/(sleigh).ogg", 0, 3},
    {"needleScratch", "sfx/(needleScratch).ogg", 0, 1},
    {"cometWhoosh", "sfx/(cometWhoosh).ogg", 0, 1},
    {"doorBell", "sfx/(doorBell).ogg", 0, 1},
    {"skid", "sfx/skid.ogg", 0, 1},
    {"bonk", "sfx/(bonk).ogg", 0, 1},
};

// A new start of "pop" within this many seconds of the last one is refused.
constexpr double kPopMinInterval = 0.025;

// Frame anchors the code relies on, whatever the skin files say (-1: every frame).
struct AnchorEntry {
    const char* name;
    int frame;
    int anchor;
};
// A row takes effect only if its name is in kTextures, since setAnchors runs for steps 23 to 147
// alone. The frame must exist in the loaded texture, or frameOf asserts. One name may have several
// rows, as "hud" does for frames 0 to 4.
constexpr AnchorEntry kAnchors[] = {
    {"autoConfigure", 0, 7}, {"starfield", 0, 1}, {"starfieldHyperspace", 0, 1}, {"gui-game-scoreboard", 0, 1},
    {"hud", 0, 7},           {"hud", 1, 1},       {"hud", 2, 3},                 {"hud", 3, 4},
    {"hud", 4, 4},           {"medals", -1, 5},   {"energyPull", 0, 6},          {"spark", 0, 6},
    {"earth", 0, 2},         {"introEgg", 0, 5},
};

// Steps 236 to 240: the interface fonts.
enum FontThen { FONT_NOTHING, FONT_COMPOSITES_THEN_CHECK, FONT_CHECK_THEN_COMPOSITES };
struct FontEntry {
    const char* name;
    // Pointer to the Global member that receives the finished font, so one loading routine can
    // fill five different fields.
    FontQuad* Global::*field;
    int32_t defaultWidth;
    // Becomes the font's spacing and may be negative, as for the outline font.
    int32_t advance;
    int32_t accentUpper;
    int32_t accentLower;
    bool bCache;
    bool bWhiteCache;
    // Entries left out of the initializer are null and end the loop in loadFont. The large font
    // fills all three, so there the bound of 3 ends it.
    const char* textures[3];
    FontThen then;
};
// The texture names must be among those registered in steps 14 to 22. The four fonts with
// code-page textures also need the names used in kCodePageFonts, because addCodePageGlyphs finds
// them by name.
const FontEntry kFonts[] = {
    {"fontTiny", &Global::fontTiny, 3, 1, 0, 0, true, true, {"fontTinyTex"}, FONT_NOTHING},
    {"fontSmall", &Global::fontSmall, 3, 1, 2, 4, true, true, {"fontSmallTex"}, FONT_COMPOSITES_THEN_CHECK},
    {"fontSmallOutline", &Global::fontSmallOutline, 3, -1, 3, 5, true, false, {"fontSmallOutlineTex"},
     FONT_COMPOSITES_THEN_CHECK},
    {"fontMedium", &Global::fontMedium, 6, 0, 3, 5, true, true, {"fontMediumTex"}, FONT_COMPOSITES_THEN_CHECK},
    {"fontLarge", &Global::fontLarge, 16, 1, 5, 11, false, false, {"fontLargeTex1", "fontLargeTex2", "fontLargeTex3"},
     FONT_CHECK_THEN_COMPOSITES},
};

// The counts come from the tables, so a new row moves the later first steps by itself; the
// assertions below then stop the build until the fixed numbers are updated as well.
constexpr int32_t kEarlyCount = int32_t(std::size(kEarly));
constexpr int32_t kFontTextureCount = int32_t(std::size(kFontTextures));
constexpr int32_t kTextureCount = int32_t(std::size(kTextures));
constexpr int32_t kSoundCount = int32_t(std::size(kSounds));
constexpr int32_t kFontCount = int32_t(std::size(kFonts));

// The first step of each part of the list in multilanguage mode.
constexpr int32_t kFirstEarly = 2;
constexpr int32_t kFirstFontTexture = kFirstEarly + kEarlyCount;
constexpr int32_t kFirstTexture = kFirstFontTexture + kFontTextureCount;
constexpr int32_t kFirstSound = kFirstTexture + kTextureCount;
constexpr int32_t kFirstFont = kFirstSound + kSoundCount;
constexpr int32_t kFirstFinal = kFirstFont + kFontCount;
// One more texture, for example, would make kFirstSound 149 and fail here, a reminder that the
// step numbers in the comments and kMultilanguageSteps have to move too.
static_assert(kFirstTexture == 23 && kFirstSound == 148 && kFirstFont == 236 && kFirstFinal == 241,
              "the list's steps keep their numbers");
// The last step number is itself a step: 241, 242 and 243 are the three closing steps, hence plus
// 2 and not plus 3. If the constant were too small, loadStuff would stop before finish.
static_assert(kFirstFinal + 2 == Loader::kMultilanguageSteps, "three last steps");

// Texture frames are reached by index; one outside the list ends the program.
Skin* frameOf(Texture* texture, int frame) {
    QEL_ASSERT(frame >= 0 && size_t(frame) < texture->skins.size());
    return texture->skins[size_t(frame)];
}

// Applies the rows of kAnchors that carry this name, going through the whole table because a name
// can occur more than once. It reads texture->skins, so the frames must already be there when it
// is called.
void setAnchors(const char* name, Texture* texture) {
    for (const AnchorEntry& a : kAnchors) {
        if (std::string_view(a.name) != name)
            continue;
        // The -1 marker has to be caught before frameOf, which rejects a negative index.
        if (a.frame < 0) {
            for (Skin* skin : texture->skins) skin->setOrigin(a.anchor);
        } else {
            frameOf(texture, a.frame)->setOrigin(a.anchor);
        }
    }
    // A second texture over a file: its frame 0 (the gloves' frame 1) is centred.
    const std::string_view n = name;
    // The size test keeps the subtraction from wrapping below zero on very short names.
    // "bossClothesBoots_0" gets a zero origin on frame 0, while "bossClothesBoots" is left alone,
    // as neither this test nor a row of kAnchors matches it.
    if (n.size() > 2 && n.substr(n.size() - 2) == "_0") {
        const int frame = n == "bossClothesGloves_0" ? 1 : 0;
        frameOf(texture, frame)->origin = D3DXVECTOR3(0, 0, 0);
    }
}

// Creates one font from its row: plain settings first, then the glyph textures, then registration,
// then composites and check as the row asks. The textures are found by name, so their steps must
// have run.
void loadFont(const FontEntry& entry) {
    auto* font = new FontQuad;
    font->defaultWidth = entry.defaultWidth;
    font->spacing = entry.advance;
    font->accentOffsetUpper = entry.accentUpper;
    font->accentOffsetLower = entry.accentLower;
    font->bUseCache = entry.bCache;
    font->bWhiteCacheBackground = entry.bWhiteCache;
    for (int i = 0; i < 3 && entry.textures[i]; ++i) {
        Texture* texture = findResourceAs<Texture>(entry.textures[i]);
        // The tiny font starts at the font's first code; every other first texture at 0.
        const bool first = i == 0 && std::string_view(entry.name) != "fontTiny";
        // For "fontLarge" the first texture is added at 0 and the other two with CONTINUE_CODES.
        // Swapping textures in the table would therefore shift which codes their glyphs get.
        font->addSourceTexture(texture, first ? 0 : FontQuad::CONTINUE_CODES);
    }
    theGlobal->*entry.field = font;
    // The registered name is how addCodePageGlyphs finds this font again several steps later.
    Loader::addResource(font, entry.name);
    // The two orders differ in what the check gets to see: the small, outline and medium fonts are
    // verified after setupComposites, the large one before it. The tiny font gets neither call.
    switch (entry.then) {
    case FONT_NOTHING:
        break;
    case FONT_COMPOSITES_THEN_CHECK:
        font->setupComposites();
        Global::verifyFontCompleteness(font);
        break;
    case FONT_CHECK_THEN_COMPOSITES:
        Global::verifyFontCompleteness(font);
        font->setupComposites();
        break;
    }
}

} // namespace

// Fixes everything the step numbering depends on, so the language mode must not change while
// loading runs. It loads nothing itself; the first step waits for the first tick.
Loader::Loader() {
    QEL_LOG("Loading resources...");
    bEscapeCloses = false;
    bPointerVisible = !theQel->releaseMode;
    bDeleteWhenDone = true;
    bHideFps = true;
    backgroundColour = 0xFF000000;

    // In multilanguage mode codePage stays empty, which makes loadStuff skip the code-page font
    // steps without a further test of the mode.
    bMultilanguage = theQel->bMultilanguage;
    if (!bMultilanguage)
        codePage = theQel->language->text(theQel->singleLanguage, TEXT_LANGUAGECODEPAGE);

    // No table here loads "gui-game-progressBar", so it has to be registered before a Loader is
    // constructed.
    progressBar = new ProgressBar(findResourceAs<Texture>("gui-game-progressBar"), 0, 1);
    append(progressBar);
    // Must come after bMultilanguage and codePage are set, since the total is worked out from
    // both. With true the call returns before it touches loadStep.
    totalSteps = loadStuff(true);
}

Loader::~Loader() = default;

// Casting before the division matters: as integers the quotient would stay 0 until the last step.
// In multilanguage mode the bar goes from 1/243 on the first tick to 243/243, which is 1, on the
// tick that runs finish.
void Loader::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    const int32_t step = loadStuff(false);
    progressBar->setProgress(float(step) / float(totalSteps));
}

// The total is 243 in multilanguage mode, 247 for a single language without a code page (four
// glyph steps) and 251 with one (four font steps more). Counting has no side effects, so the
// constructor can call it before the first step.
int32_t Loader::loadStuff(bool countOnly) {
    int32_t total = kMultilanguageSteps;
    if (!bMultilanguage)
        total += kCodePageSteps + (codePage.empty() ? 0 : kCodePageSteps);
    if (countOnly)
        return total;
    // Once the last step is done, further ticks change nothing and the bar stays full.
    if (loadStep >= total)
        return loadStep;
    const int32_t step = loadStep + 1;
    // The first steps keep their numbers; after the font textures the code page's
    // font steps, after the fonts the glyph steps, each move the rest up.
    const int32_t fontSteps = codePage.empty() ? 0 : kCodePageSteps;
    // These two counts must agree with what was added to total above. Otherwise the last number
    // would not map to step 243 and finish would be missed or left behind.
    const int32_t glyphSteps = bMultilanguage ? 0 : kCodePageSteps;
    // With a code page, steps 1 to 22 pass unchanged, 23 to 26 load its textures, 27 to 244 become
    // 23 to 240, 245 to 248 add its glyphs, and 249 to 251 become 241 to 243. In multilanguage
    // mode both inserted ranges are empty and each step passes through as it is.
    if (step < kFirstTexture) {
        doStep(step);
    } else if (step < kFirstTexture + fontSteps) {
        loadCodePageFonts(step - kFirstTexture);
    } else if (step < kFirstFinal + fontSteps) {
        doStep(step - fontSteps);
    } else if (step < kFirstFinal + fontSteps + glyphSteps) {
        addCodePageGlyphs(step - kFirstFinal - fontSteps);
    } else {
        doStep(step - fontSteps - glyphSteps);
    }
    loadStep = step;
    return step;
}

// Each test checks only the upper end of its range, so the order of the blocks and the return in
// each of them keep the index in bounds. Step 30, for instance, falls through to the textures and
// picks kTextures[7], "debugCircle".
void Loader::doStep(int32_t step) {
    if (step < kFirstEarly)
        return; // the first frame only starts the count
    if (step < kFirstFontTexture) {
        const EarlyEntry& e = kEarly[step - kFirstEarly];
        switch (e.kind) {
        case EarlyKind::Stream:
            addResource(new SoundStream(e.file, e.flags), e.name);
            break;
        case EarlyKind::StartMenuMusic:
            // The settings are read directly because applySettings does not run until step 241,
            // while the music starts at step 3. A musicVolume of 24 gives 1.0 and 12 gives 0.5.
            // The volume is set before the stream so that it doesn't start at another level.
            theQel->audio->setVolume(float(theGlobal->settings->musicVolume) / 24.0f);
            theQel->audio->setMusic(findResourceAs<SoundStream>(e.name));
            break;
        case EarlyKind::Sound:
            addResource(new Sound(e.file, e.flags, kJinglePlaybacks), e.name);
            break;
        }
        return;
    }
    if (step < kFirstTexture) {
        const FontTextureEntry& e = kFontTextures[step - kFirstFontTexture];
        auto* texture = new Texture(e.file, e.flags);
        if (e.withFrames)
            addTexture(texture, e.name);
        else
            addResource(texture, e.name);
        return;
    }
    if (step < kFirstSound) {
        const TextureEntry& e = kTextures[step - kFirstTexture];
        auto* texture = new Texture(e.file, e.flags);
        addTexture(texture, e.name);
        // Comes after the constructor, so these origins replace the ones the frames had from
        // loading.
        setAnchors(e.name, texture);
        return;
    }
    if (step < kFirstFont) {
        const SoundEntry& e = kSounds[step - kFirstSound];
        auto* sound = new Sound(e.file, e.flags, e.playbacks);
        // The one sound given a minimum interval here; the others keep whatever their constructor
        // set.
        if (std::string_view(e.name) == "pop")
            sound->minInterval = kPopMinInterval;
        addResource(sound, e.name);
        return;
    }
    if (step < kFirstFinal) {
        loadFont(kFonts[step - kFirstFont]);
        return;
    }
    // Language mode has to be its own step before finish: if it pushes the language choice, the
    // loader is held there, and finish then runs on a later tick with the chosen language.
    switch (step - kFirstFinal) {
    case 0:
        theGlobal->applySettings();
        break;
    case 1:
        setLanguageMode();
        break;
    default:
        finish();
        break;
    }
}

// Loads the numbered glyph textures of one font from the code page's own archive. The archive is
// opened at index 0 and left in use through index 3, so the four steps must run back to back and
// in order.
void Loader::loadCodePageFonts(int32_t index) {
    FileManager* files = theQel->fileManager;
    const std::string codePageArchive = getDataArchivePath() + "." + codePage;
    // Without its archive a code page has no glyphs of its own.
    const bool mounted = files->existsOnDisk(codePageArchive);
    if (index == 0 && mounted)
        files->useWad(codePageArchive);
    const CodePageFontEntry& e = kCodePageFonts[index];
    // A missing archive skips the loop altogether. Otherwise it ends at the first number with no
    // file, so the textures must be numbered from 1 without gaps: with 1, 2 and 4 present, 4 would
    // not be loaded.
    for (int i = 1; mounted; ++i) {
        const std::string file = "gfx/font/" + codePage + "/" + e.file + std::to_string(i) + ".tga";
        if (!files->exists(file))
            break;
        addResource(new Texture(file, e.flags), codePageTextureName(e.font, i));
    }
    // Runs even when no code-page archive was found. The next step goes on with kTextures, whose
    // files are loaded through the main data archive.
    if (index == kCodePageSteps - 1)
        files->useWad(getDataArchivePath());
}

// Extends one finished font with the textures loadCodePageFonts registered. It can run only after
// the font steps, because the font itself is looked up by name.
void Loader::addCodePageGlyphs(int32_t index) {
    // The same fonts in the same order; "fontTiny" gets none.
    const char* fontName = kCodePageFonts[index].font;
    FontQuad* font = findResourceAs<FontQuad>(fontName);
    for (int i = 1;; ++i) {
        // Passing false lets the lookup come back null, which is how the loop ends. Without a code
        // page nothing was registered under these names, so the step passes without adding a
        // glyph.
        Texture* texture = findResourceAs<Texture>(codePageTextureName(fontName, i), false);
        if (!texture)
            break;
        // The first extra texture starts at code 256, past the single-byte codes 0 to 255, and
        // later ones carry on from where the previous one ended.
        font->addSourceTexture(texture, i == 1 ? 256 : FontQuad::CONTINUE_CODES);
    }
}

// Brings the stored language numbers into range and leaves in defaultLanguage the value finish
// will use. The two modes have different upper limits: LANGUAGE_MAX for the single language, the
// number of selectable languages for the default.
void Loader::setLanguageMode() {
    if (theQel->singleLanguage < 0 || theQel->singleLanguage >= Language::LANGUAGE_MAX)
        theQel->singleLanguage = 0;
    if (bMultilanguage) {
        // -1 means that no language has been chosen yet. An out-of-range value is turned into it,
        // so a bad stored number leads to the choice screen, while a valid one skips it.
        if (theQel->defaultLanguage < 0 || theQel->defaultLanguage >= ContextLanguageSelect::kLanguages)
            theQel->defaultLanguage = -1;
        QEL_LOG("Multilanguage mode (%d).", int(theQel->defaultLanguage));
        // The loader waits under the choice until a flag is clicked.
        if (theQel->defaultLanguage == -1)
            theGlobal->contextManager->pushContext(new ContextLanguageSelect);
    } else {
        // Copied so that finish can read defaultLanguage in both modes.
        theQel->defaultLanguage = theQel->singleLanguage;
        QEL_LOG("Single language mode (%d).", int(theQel->singleLanguage));
    }
}

// The language is set before initPostLoader, so whatever that creates already finds the current
// language in place. bDone is set last, when nothing is left to do.
void Loader::finish() {
    theQel->language->setCurrentLanguage(theQel->defaultLanguage);
    theGlobal->initPostLoader();
    bDone = true;
}

// The one path by which streams, sounds, textures and fonts enter the game. It is static so that
// loadFont, which is not a member, can use it.
void Loader::addResource(QelBase* resource, const std::string& name) {
    theGlobal->resources->append(resource);
    theQel->resourceManager->addResource(name, resource);
}

void Loader::addTexture(Texture* texture, const std::string& name) {
    addResource(texture, name);
    // Only the texture itself joins the container; its frames are just given names, such as
    // "hud:0" to "hud:4" for the first five. The names are fixed from the frames present at this
    // moment, so skins must be filled by the time the texture is passed in.
    for (size_t i = 0; i < texture->skins.size(); ++i)
        theQel->resourceManager->addResource(format("%s:%d", name.c_str(), int(i)), texture->skins[i]);
}
