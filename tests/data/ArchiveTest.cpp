// The built data archive checked against the game's own list of what it loads:
// every texture, skin file, sound and music file under its exact name, read by the
// engine's own loaders (textures with their skin files on the null graphics device,
// sounds and streams decoded by the audio layer on the null device), with at least
// the frames the code uses and the shapes, origins and colours the drawing code
// relies on. Every missing or wrong resource is reported, not only the first. Also:
// nothing unlisted in the archive, its size, the configuration beside it, and the
// same bytes from a second run of the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/FileManager.h"
#include "engine/core/LoadedFile.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/menus/MenuPanel.h"
#include "media/TextureFixture.h"
#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"
#include "qelplat/media_backend.h"
#include "support/TestRoot.h"

namespace {

// Compares the built archive with tables of expected names, paths, frame counts and shapes. For
// textures, loadAll decodes a listed image twice, once to plain pixels and once through the
// engine's loader, and keeps both under the row's name in `loaded`. The rule tables then refer to
// images by that name, so a test has to load the rows before find or framesOf can give it
// anything. The audio tests take bytes out of the archive in the same way and hand them to BASS
// from memory. The remaining tests compare the archive's directory with the tables, or whole files
// on disk with each other.
const std::string kDataDir = QEL_DATA_DIR;
// Built from kDataDir, so it has to stay below it: within one source file such constants are
// initialised in the order they are defined. The same string is compared with directory names in
// the test for unlisted entries.
const std::string kArchive = kDataDir + "/TQZ.dat";

// ---- What the game loads: name, archive path, texture flags, frames. ----

struct TextureRow {
    // Key of the image in `loaded`, and the name by which the rule tables find it. Two rows may
    // share a path, as bossClothesCap and bossClothesCap_0 do, but a repeated name would replace
    // the earlier image.
    const char* name;
    const char* path;
    // Handed to the engine's loader unchanged. The bit of value 1 is also read here: it makes a
    // JPEG row expect alpha, as for starfieldHyperspace.
    int flags;
    int frames;            // the least number of skins
    // Checked one by one against the real frame count, apart from the minimum in `frames`. The
    // list may have gaps: circleBlur needs 5 frames but names just 1 and 4. Font rows leave it
    // empty.
    std::vector<int> uses; // skins the code names
};

// Textures registered with their frames ("name:i").
const std::vector<TextureRow> kTextures = {
    {"gui-game-progressBar", "gfx/gui/game/progressbar.tga", 2, 2, {0, 1}},
    {"mousePointer", "gfx/gui/game/mousepointer.tga", 0, 1, {0}},
    {"morvasse", "gfx/system/morvasse.tga", 0, 1, {0}},
    {"languageFlags", "gfx/system/languageflags.tga", 0, 5, {0, 1, 2, 3, 4}},
    {"autoConfigure", "gfx/system/autoconfigure.tga", 0, 4, {0, 1, 3}},
    {"networkPredictor", "gfx/system/networkPredictor.tga", 0, 1, {0}},
    {"crosshair", "gfx/system/crosshair.tga", 0, 1, {0}},
    {"worldmap", "gfx/system/worldmap_TQZ.jpg", 0, 1, {0}},
    {"pushpin", "gfx/system/pushpin.tga", 0, 2, {0, 1}},
    {"ladder", "gfx/gui/game/dashedline.tga", 2, 2, {0, 1}},
    {"mapMarker", "gfx/gui/game/mapMarker.tga", 0, 1, {0}},
    {"debugCircle", "gfx/system/debugcircle.tga", 0, 1, {0}},
    {"debugGroup", "gfx/system/debuggroup.tga", 0, 1, {0}},
    {"logo", "gfx/logo.tga", 0, 4, {0, 1, 2, 3}},
    {"starfield", "gfx/starfield.jpg", 0, 1, {0}},
    {"starfieldHyperspace", "gfx/starfield-hyperspace.jpg", 1, 1, {0}},
    {"galaxy", "gfx/galaxy.jpg", 0, 1, {0}},
    {"gui-game-editbox", "gfx/gui/game/editbox.tga", 2, 2, {0, 1}},
    {"gui-game-button", "gfx/gui/game/button.tga", 2, 3, {0, 1, 2}},
    {"gui-game-speechBubble", "gfx/gui/game/speechbubble.tga", 0, 2, {0, 1}},
    {"gui-game-scoreboard", "gfx/gui/game/scoreboard.tga", 0, 1, {0}},
    {"hud", "gfx/gui/game/hud.tga", 0, 5, {0, 1, 2, 3, 4}},
    {"percentageBar", "gfx/gui/game/percentageBar.tga", 2, 2, {0, 1}},
    {"progressBoss", "gfx/gui/game/progressBoss.tga", 2, 2, {0, 1}},
    {"medals", "gfx/medals.tga", 0, 13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {"circleBlur", "gfx/circleblur.tga", 0, 5, {1, 4}},
    {"smoke", "gfx/smoke.tga", 0, 1, {0}},
    {"explosion", "gfx/explosion.tga", 0, 1, {0}},
    {"ring", "gfx/ring.tga", 0, 4, {0, 1, 2, 3}},
    {"ring2", "gfx/ring2.tga", 0, 1, {0}},
    {"glint", "gfx/glint.tga", 0, 1, {0}},
    {"warningStrip", "gfx/warningstrip.tga", 2, 1, {0}},
    {"feather", "gfx/feather_anim.tga", 0, 1, {0}},
    {"particle1", "gfx/particle-1.tga", 0, 1, {0}},
    {"exhaust", "gfx/exhaust.tga", 0, 1, {0}},
    {"energyPull", "gfx/energypull.tga", 0, 1, {0}},
    {"spark", "gfx/spark.tga", 0, 2, {0, 1}},
    {"flareBig", "gfx/flarebig.tga", 0, 1, {0}},
    {"flareSmall", "gfx/flareSmall.tga", 0, 4, {0, 1, 2, 3}},
    {"splatWhite", "gfx/splat_white.tga", 0, 1, {0}},
    {"splatYolk", "gfx/splat_yolk.tga", 0, 1, {0}},
    {"blackHole", "gfx/blackhole.tga", 0, 1, {0}},
    {"sun", "gfx/sun.tga", 0, 1, {0}},
    {"sunCorona", "gfx/sun-corona.tga", 0, 1, {0}},
    {"earth", "gfx/earth.tga", 0, 1, {0}},
    {"asteroid", "gfx/asteroid.tga", 0, 41, {0, 40}},
    {"flyingSaucer", "gfx/flyingSaucer.tga", 0, 1, {0}},
    {"giftbox", "gfx/giftbox.tga", 0, 1, {0}},
    {"giftbow", "gfx/giftbow.tga", 0, 1, {0}},
    {"atom", "gfx/atom.tga", 0, 1, {0}},
    {"coin", "gfx/coin.tga", 0, 1, {0}},
    {"eggBreak", "gfx/eggbreak.tga", 0, 1, {0}},
    {"introYolkStar", "gfx/yolkstar-intro.tga", 0, 6, {0, 1, 2, 3, 4, 5}},
    {"introBoss", "gfx/introBoss.tga", 0, 1, {0}},
    {"spaceBurger", "gfx/spaceburger.tga", 0, 2, {0, 1}},
    {"introEgg", "gfx/introEgg.tga", 0, 1, {0}},
    {"underConstruction", "gfx/underconstruction.tga", 0, 1, {0}},
    {"roadSignFood", "gfx/roadSignFood.tga", 0, 1, {0}},
    {"spaceship", "gfx/spaceship.tga", 0, 1, {0}},
    {"spaceship360", "gfx/spaceship360.tga", 0, 1, {0}},
    {"bulletDefault", "gfx/bulletDefault.tga", 0, 2, {0, 1}},
    {"bulletNeutron", "gfx/bulletNeutron.tga", 0, 3, {0, 1, 2}},
    {"bulletGatling", "gfx/bulletGatling.tga", 2, 2, {1}},
    {"bulletPurpleBolt", "gfx/bulletPurpleBolt.tga", 0, 1, {0}},
    {"bulletZigZag", "gfx/bulletZigZag.tga", 0, 1, {0}},
    {"lightning", "gfx/lightning-redone.tga", 2, 1, {0}},
    {"laser", "gfx/laser.tga", 2, 4, {0, 1, 2, 3}},
    {"laserGreen", "gfx/laserGreen.tga", 2, 1, {0}},
    {"thickLaser", "gfx/thicklaser.tga", 2, 1, {0}},
    {"taperBeamRed", "gfx/taperBeamRed.tga", 2, 1, {0}},
    {"taperBeamGreen", "gfx/taperBeamGreen.tga", 2, 1, {0}},
    {"taperBeamYolk", "gfx/taperBeamYolk.tga", 2, 1, {0}},
    {"tentacle", "gfx/tentacle.tga", 2, 2, {0, 1}},
    {"exhaustSpaceship", "gfx/exhaust2.tga", 0, 4, {0, 1, 2, 3}},
    {"superMissile", "gfx/supermissile.tga", 0, 1, {0}},
    {"fryingPan", "gfx/fryingpan.tga", 0, 1, {0}},
    {"food", "gfx/food.tga", 0, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"egg", "gfx/egg.tga", 0, 4, {0, 1, 2, 3}},
    {"present", "gfx/present.tga", 0, 2, {0, 1}},
    {"chickenWings", "gfx/chickenWings.tga", 0, 1, {0}},
    {"chickenBody", "gfx/chickenBody.tga", 0, 25, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    {"chickenBlink", "gfx/chickenBlink.tga", 0, 1, {0}},
    {"chickenBalloon", "gfx/chickenBalloon.tga", 0, 6, {0, 1, 2, 3, 4, 5}},
    {"chickenBoss", "gfx/chickenboss.tga", 0, 2, {0, 1}},
    {"chickenBossHead", "gfx/chickenbosshead.tga", 0, 1, {0}},
    {"chickenBossWing", "gfx/chickenbosswing.tga", 2, 1, {0}},
    {"bossClothesGloves", "gfx/bossclothes_gloves.tga", 2, 2, {0, 1}},
    {"bossClothesGloves_0", "gfx/bossclothes_gloves.tga", 2, 2, {0, 1}},
    {"bossClothesScarf", "gfx/bossclothes_scarf.tga", 0, 1, {0}},
    {"bossClothesScarf_0", "gfx/bossclothes_scarf.tga", 0, 1, {0}},
    {"bossClothesBoots", "gfx/bossclothes_boots.tga", 0, 1, {0}},
    {"bossClothesBoots_0", "gfx/bossclothes_boots.tga", 0, 1, {0}},
    {"bossClothesCap", "gfx/bossclothes_cap.tga", 0, 1, {0}},
    {"bossClothesCap_0", "gfx/bossclothes_cap.tga", 0, 1, {0}},
    {"bossClothesPants", "gfx/bossclothes_pants.tga", 0, 1, {0}},
    {"bossClothesPants_0", "gfx/bossclothes_pants.tga", 0, 1, {0}},
    {"bossClothesCoat", "gfx/bossclothes_coat.tga", 0, 1, {0}},
    {"bossClothesCoat_0", "gfx/bossclothes_coat.tga", 0, 1, {0}},
    {"bossClothesShirt", "gfx/bossclothes_shirt.tga", 0, 1, {0}},
    {"bossClothesShirt_0", "gfx/bossclothes_shirt.tga", 0, 1, {0}},
    {"bossClothesUnderwear", "gfx/bossclothes_underwear.tga", 0, 1, {0}},
    {"bossClothesUnderwear_0", "gfx/bossclothes_underwear.tga", 0, 1, {0}},
    {"bossClothesUndershirt", "gfx/bossclothes_undershirt.tga", 0, 1, {0}},
    {"bossClothesUndershirt_0", "gfx/bossclothes_undershirt.tga", 0, 1, {0}},
    {"bossClothesNaked", "gfx/bossclothes_naked.tga", 0, 1, {0}},
    {"bossUfo", "gfx/ufoboss.tga", 0, 1, {0}},
    {"lasergun", "gfx/lasergun.tga", 0, 5, {0, 1, 2, 4}},
    {"rocket", "gfx/rocket.tga", 0, 1, {0}},
    {"bossMotherHen", "gfx/motherHen.tga", 0, 2, {0, 1}},
    {"eggShip", "gfx/eggship.tga", 0, 1, {0}},
    {"bugle", "gfx/bugle.tga", 0, 1, {0}},
    {"redherring", "gfx/redherring.tga", 0, 1, {0}},
    {"grandOpening", "gfx/grandopening.tga", 0, 1, {0}},
    {"saturn", "gfx/saturn.tga", 0, 1, {0}},
    {"billboard", "gfx/billboard.tga", 0, 1, {0}},
    {"enterprise", "gfx/enterprise.tga", 0, 1, {0}},
    {"confusingSign", "gfx/confusingsign.tga", 0, 1, {0}},
    {"plasmaSmooth", "gfx/plasmaSmooth.tga", 2, 1, {0}},
    {"plasmaNoise", "gfx/plasmaNoise.tga", 2, 1, {0}},
    {"bulletFork", "gfx/bulletFork.tga", 0, 2, {0, 1}},
    {"sphereship", "gfx/sphereship.tga", 0, 1, {0}},
    {"asteroidLava", "gfx/asteroid-lava.tga", 0, 1, {0}},
    {"comet", "gfx/comet.tga", 0, 1, {0}},
    {"cometTail", "gfx/cometTail.tga", 0, 1, {0}},
    {"yolkSurface", "gfx/yolkSurface.tga", 0, 1, {0}},
    {"yolkRaygun", "gfx/yolkRaygun.tga", 0, 1, {0}},
    {"yolkYolk", "gfx/yolkYolk.tga", 0, 1, {0}},
    {"yolkWhite", "gfx/yolkWhite.tga", 0, 1, {0}},
    {"channelLogo", "channel.tga", 0, 1, {0}},
};

// Font glyph textures, registered without frames; skin i is the glyph of code
// start + i (fontTiny starts at '!', the others at 0).
const std::vector<TextureRow> kFontTextures = {
    {"fontTinyTex", "gfx/font/font-tiny.tga", 10, 0x7E - 0x21 + 1, {}},
    {"fontSmallTex", "gfx/font/font-small.tga", 10, 256, {}},
    {"fontSmallOutlineTex", "gfx/font/font-small-outline.tga", 10, 256, {}},
    {"fontMediumTex", "gfx/font/font-medium.tga", 10, 256, {}},
    {"fontLargeTex1", "gfx/font/font-large-1.tga", 2, 1, {}},
    {"fontLargeTex2", "gfx/font/font-large-2.tga", 2, 1, {}},
    {"fontLargeTex3", "gfx/font/font-large-3.tga", 2, 1, {}},
};
// The large font's three textures together hold a glyph for every code.
constexpr int kLargeFontCodes = 256;

struct SoundRow {
    const char* name;
    const char* path;
    // Turned into BASS_SAMPLE_LOOP when the sample is loaded, so a looping sound is tested with
    // the loop flag set.
    bool loop;
    // How many playbacks of the sample may sound at once. It goes to BASS_SampleLoad as the
    // maximum, which has to be at least 1.
    int playbacks;
};

// The paths are compared as exact strings with the archive's directory in the test for unlisted
// entries, so parentheses, commas and letter case all count. A changed file name has to be changed
// here in the same way.
const std::vector<SoundRow> kSounds = {
    {"soundMinorWin", "sfx/music/TQZMinorWinTheme.ogg", false, 2},
    {"soundGameOver", "sfx/music/TQZGameOverTheme.ogg", false, 2},
    {"mouseClick", "sfx/clickXP.ogg", false, 2},
    {"pop", "sfx/pop.ogg", false, 3},
    {"eggSplat", "sfx/(eggsplat,dopplered).ogg", false, 3},
    {"glassSqueak", "sfx/(glasssqueak-long).ogg", false, 3},
    {"lightningMiss", "sfx/(lightningMiss).ogg", true, 2},
    {"lightningHit", "sfx/lightningHit.ogg", true, 4},
    {"plasmaMiss", "sfx/(plasmaMiss).ogg", true, 2},
    {"plasmaHit", "sfx/(plasmaHit).ogg", true, 4},
    {"extraLife", "sfx/(extraLife).ogg", false, 2},
    {"extraMissile", "sfx/(extraMissile).ogg", false, 2},
    {"missileLaunch", "sfx/(missile).ogg", false, 2},
    {"rocketSound", "sfx/(rocket).ogg", false, 3},
    {"explosionMissile", "sfx/(missileexplosion).ogg", false, 2},
    {"explosionPlayer", "sfx/(playerexplosion).ogg", false, 2},
    {"explosionBoss", "sfx/(bossexplosion).ogg", false, 1},
    {"explosionMedium", "sfx/(mediumExplosion).ogg", false, 2},
    {"explosionSmall", "sfx/(smallExplosion).ogg", false, 2},
    {"superMine", "sfx/(superMine).ogg", false, 2},
    {"chickPluck1", "sfx/chicken1b1(pluck).ogg", false, 2},
    {"chickPluck2", "sfx/chicken1b2(pluck).ogg", false, 2},
    {"chickPluck3", "sfx/chicken2a1(pluck).ogg", false, 2},
    {"chickPluck4", "sfx/chicken3b1(pluck).ogg", false, 2},
    {"chickPluck5", "sfx/chicken3b2(pluck).ogg", false, 2},
    {"chickPluck6", "sfx/chicken5b(pluck).ogg", false, 2},
    {"chickDie1", "sfx/chicken1a(die).ogg", false, 2},
    {"chickDie2", "sfx/chicken2b(die).ogg", false, 2},
    {"chickDie3", "sfx/chicken3a(die).ogg", false, 2},
    {"chickDie4", "sfx/chicken4a(die).ogg", false, 2},
    {"chickDie5", "sfx/chicken4b(die).ogg", false, 2},
    {"chickDie6", "sfx/chicken5a(die).ogg", false, 2},
    {"chickBossCry", "sfx/(chickbossCry).ogg", false, 1},
    {"chickBossDie", "sfx/(chickbossDie).ogg", false, 1},
    {"ricochet1", "sfx/(ricochet1).ogg", false, 1},
    {"ricochet2", "sfx/(ricochet2).ogg", false, 1},
    {"ricochet3", "sfx/(ricochet3).ogg", false, 1},
    {"rock1", "sfx/(rock1).ogg", false, 1},
    {"rock2", "sfx/(rock2).ogg", false, 1},
    {"rock3", "sfx/(rock3).ogg", false, 1},
    {"rock4", "sfx/(rock4).ogg", false, 1},
    {"yolkCrack1", "sfx/(yolkcrack1).ogg", false, 1},
    {"yolkCrack2", "sfx/(yolkcrack2).ogg", false, 1},
    {"yolkCrack3", "sfx/(yolkcrack3).ogg", false, 1},
    {"yolkCrack4", "sfx/(yolkcrack4).ogg", false, 1},
    {"eat1", "sfx/(eating1).ogg", false, 2},
    {"eat2", "sfx/(eating2).ogg", false, 2},
    {"eat3", "sfx/(eating3).ogg", false, 2},
    {"eat4", "sfx/(eating4).ogg", false, 2},
    {"eat5", "sfx/(eating5).ogg", false, 2},
    {"eggShellCrack", "sfx/(eggshellcrack).ogg", false, 1},
    {"yolkBubble", "sfx/(bubble).ogg", false, 3},
    {"eggDrop", "sfx/(eggdrop).ogg", false, 3},
    {"eggBreakSound", "sfx/(splat).ogg", false, 3},
    {"ufoEngine", "sfx/(ufoEngine).ogg", true, 2},
    {"saucerEngine", "sfx/(saucer).ogg", false, 3},
    {"redBeamSound", "sfx/(redBeam).ogg", true, 2},
    {"greenBeamSound", "sfx/(greenBeam).ogg", true, 2},
    {"yolkBeamSound", "sfx/(yolkbeam).ogg", true, 4},
    {"yolkBeamCharge", "sfx/(yolkbeamcharge).ogg", false, 4},
    {"loseClothing", "sfx/(loseclothing).ogg", false, 1},
    {"gatlingSound", "sfx/(gatling).ogg", false, 5},
    {"defaultWeaponSound", "sfx/(defaultweapon).ogg", false, 3},
    {"greenWeaponSound", "sfx/(greenWeaponSound).ogg", false, 3},
    {"laserWeaponSound", "sfx/(laser).ogg", false, 2},
    {"forkWeaponSound", "sfx/(sword).ogg", false, 3},
    {"switchWeaponSound", "sfx/(robot).ogg", false, 2},
    {"powerupWeaponSound", "sfx/(weaponPowerup).ogg", false, 2},
    {"coinSound", "sfx/(coin).ogg", false, 3},
    {"zap2", "sfx/(zap2).ogg", false, 2},
    {"zap3", "sfx/(zap3).ogg", false, 2},
    {"bugleZap", "sfx/(buglezap).ogg", false, 2},
    {"zigzagZap", "sfx/(zigzagzap).ogg", false, 2},
    {"tubePop", "sfx/(tubepop).ogg", false, 3},
    {"messageBeep", "sfx/(messagebeep).ogg", false, 1},
    {"bonusBeep", "sfx/(beep).ogg", false, 2},
    {"speechBeep", "sfx/(speechbeep).ogg", false, 2},
    {"overheatBeep", "sfx/(overheatBeep).ogg", false, 2},
    {"bugleBeep", "sfx/(bugleBeep).ogg", false, 3},
    {"overheat", "sfx/(overheat).ogg", false, 2},
    {"hyperspaceEngine", "sfx/(hyperspaceengine).ogg", false, 1},
    {"hyperspaceEngineStop", "sfx/(hyperspaceenginestop).ogg", false, 1},
    {"balloonPop", "sfx/(balloonPop).ogg", false, 2},
    {"balloonDeflate", "sfx/(balloonDeflate).ogg", false, 3},
    {"sleighBells", "sfx/(sleigh).ogg", false, 3},
    {"needleScratch", "sfx/(needleScratch).ogg", false, 1},
    {"cometWhoosh", "sfx/(cometWhoosh).ogg", false, 1},
    {"doorBell", "sfx/(doorBell).ogg", false, 1},
    {"skid", "sfx/skid.ogg", false, 1},
    {"bonk", "sfx/(bonk).ogg", false, 1},
};

// Has no playback count, unlike SoundRow, because a BASS stream is a single channel with one play
// position.
struct MusicRow {
    const char* name;
    const char* path;
    bool loop;
};

// Names may share a file: musicMenu and musicTheme are the same track, and musicWin and
// musicWinNoLoop differ just in the loop flag. Each row is still decoded and played separately.
const std::vector<MusicRow> kMusic = {
    {"musicMenu", "sfx/music/TQZMainThemeFinal.ogg", true},
    {"musicTheme", "sfx/music/TQZMainThemeFinal.ogg", true},
    {"musicBossFight", "sfx/music/TQZBossBattleTheme.ogg", true},
    {"musicYolk", "sfx/music/YolkStarFinalTheme.ogg", true},
    {"musicGame1", "sfx/music/TQZIngame1.ogg", true},
    {"musicGame2", "sfx/music/TQZIngame2.ogg", true},
    {"musicGame3", "sfx/music/TQZIngame3.ogg", true},
    {"musicWin", "sfx/music/TQZMajorWinTheme.ogg", true},
    {"musicWinNoLoop", "sfx/music/TQZMajorWinTheme.ogg", false},
};

// ---- What the drawing code relies on beyond the frame counts. ----

// Animations whose phase never reaches the last frame: it repeats frame 0.
const std::vector<std::string> kLastFrameRepeatsFirst = {
    "coin", "giftbox", "giftbow", "atom", "flyingSaucer", "asteroid", "asteroidLava", "bossUfo", "superMissile", "feather",
};

// Sprites the code tints by the vertex colour: white or grey art (frame -1: all).
struct FrameRef {
    const char* name;
    // Index among the frames that were really loaded. framesOf expands -1 to that real number of
    // frames and not to the minimum in the table, so extra frames are checked too.
    int frame;
};
// A tint multiplies the texel's colour, so coloured art would shift the result: a pure red texel
// under a pure blue tint comes out black. For spark just frame 0 is held to this, so its frame 1
// may have a colour of its own.
const std::vector<FrameRef> kTinted = {
    {"coin", -1},      {"giftbox", -1},    {"giftbow", -1},    {"present", -1},      {"mapMarker", -1},
    {"glint", -1},     {"spark", 0},       {"flareBig", -1},   {"flareSmall", -1},   {"particle1", -1},
    {"energyPull", -1}, {"ring2", -1},     {"warningStrip", -1}, {"debugCircle", -1}, {"smoke", -1},
    {"circleBlur", -1}, {"fontTinyTex", -1}, {"fontSmallTex", -1}, {"fontSmallOutlineTex", -1},
    {"fontMediumTex", -1}, {"fontLargeTex1", -1}, {"fontLargeTex2", -1}, {"fontLargeTex3", -1},
};

// Where a frame's origin (the point drawn at the object's position) must lie.
enum class Origin {
    RightMiddle,   // streaks and flames whose head is at the position
    TopLeft,       // the pointer's hotspot, in the top-left quarter
    AheadOfCentre, // the comet tail lies behind the position it is drawn at
    Moved,         // placed on its owner by the skin file, not centred
};
struct OriginRule {
    const char* name;
    int frame; // -1: every frame
    Origin origin;
};
// The rules are read against originPixel, that is in image pixels with y down, and not in the
// quad's own origin units. A rule whose frame does not exist fails the test, so a row has to be
// changed together with the art.
const std::vector<OriginRule> kOrigins = {
    {"exhaustSpaceship", -1, Origin::RightMiddle}, {"spark", 1, Origin::RightMiddle},
    {"mousePointer", -1, Origin::TopLeft},         {"cometTail", 0, Origin::AheadOfCentre},
    {"pushpin", -1, Origin::Moved},                {"chickenBoss", 1, Origin::Moved},
    {"bossClothesBoots", 0, Origin::Moved},
};

// Overlays drawn with exactly the transform of another frame: same size and origin
// (frame -1: every frame of the first, against the same index of the second, or
// against the one frame given).
struct SameShape {
    FrameRef overlay;
    FrameRef base;
    // When true, the base's own frame number is ignored. A row that gives -1 for the base, as
    // giftbow over giftbox does, therefore has to set this, since nothing else turns the base's -1
    // into a real index.
    bool sameIndex; // frame k of the overlay over frame k of the base
};
// With a base frame given, every overlay frame is held to that one frame: all chickenBody frames
// must match chickenBody:0, and so must the wings and the blink. Changing the size or origin of
// chickenBody:0 thus means changing all of these together.
const std::vector<SameShape> kSameShape = {
    {{"chickenBody", -1}, {"chickenBody", 0}, false}, {{"chickenWings", -1}, {"chickenBody", 0}, false},
    {{"chickenBlink", 0}, {"chickenBody", 0}, false}, {{"present", 1}, {"present", 0}, false},
    {{"bossMotherHen", 1}, {"bossMotherHen", 0}, false}, {{"yolkYolk", 0}, {"yolkWhite", 0}, false},
    {{"logo", 1}, {"logo", 0}, false},               {{"logo", 3}, {"logo", 2}, false},
    {{"spaceBurger", 1}, {"spaceBurger", 0}, false}, {{"introYolkStar", -1}, {"introYolkStar", 0}, false},
    {{"giftbow", -1}, {"giftbox", -1}, true},
};
// The booted leg is placed where the bare leg is.
const std::vector<std::pair<FrameRef, FrameRef>> kSameOrigin = {
    {{"bossClothesBoots", 0}, {"chickenBoss", 1}},
};

// ---- Helpers. ----

// The archive's bytes of `path`, empty when the archive lacks it.
std::vector<uint8_t> entryBytes(FileManager& files, const std::string& path) {
    // An empty result stands for three cases alike: the entry is absent, it has length zero, or it
    // could not be read in full. Callers therefore need a single test for emptiness.
    if (!files.existsInWad(path)) return {};
    uint32_t size = 0;
    std::unique_ptr<FileStream> in = files.open(path, &size);
    std::vector<uint8_t> bytes(size);
    // A short read gives up the whole buffer, so a decoder is not handed a tail of zero bytes.
    // Testing the size first skips the read for an empty entry, where data() may be null.
    if (size && in->read(bytes.data(), size) != int32_t(size)) return {};
    return bytes;
}

// A file that cannot be opened gives an empty vector, because the iterators of a failed stream are
// at their end at once. Two missing files would therefore compare equal, and a caller that
// compares results has to check for emptiness as well.
std::vector<uint8_t> diskBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // These iterators read raw characters and do not skip white space, which, together with binary
    // mode, keeps the bytes exact.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The point of the image (pixels, y down) that a skin draws at the object's position.
struct Point {
    double x, y;
};
// The quad's origin is an offset from the frame's centre with y up, while image rows count
// downwards, so x is added and y subtracted. For a 32x32 frame at left 64, top 0 with origin (16,
// 0) this gives (96, 16): the right edge at half height.
Point originPixel(const Quad& q) {
    return {q.pixelRect.left + q.pixelRect.width() / 2.0 + q.origin.x,
            q.pixelRect.top + q.pixelRect.height() / 2.0 - q.origin.y};
}

// Looks for ".jpg" anywhere in the path; any other name is taken to be a TGA. The answer picks the
// decoder and also decides whether the texture is expected to have alpha.
bool isJpeg(const TextureRow& row) { return std::string(row.path).find(".jpg") != std::string::npos; }

// Decodes an image as the engine picks its format, by the name.
bool decodeImage(const TextureRow& row, const std::vector<uint8_t>& bytes, imagecodec::DecodedImage& out,
                 imagecodec::DecodeFailure& why) {
    return isJpeg(row) ? imagecodec::decodeJPG(bytes.data(), bytes.size(), out, why)
                       : imagecodec::decodeTGA(bytes.data(), bytes.size(), out, why);
}

// Nearly transparent pixels pass whatever their colour, since their tint hardly shows; the limit
// is an alpha of 32 in 255.
bool greyPixel(UColor c) {
    if (c.alpha() < 32) return true;
    const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
    // Measures how far the channels lie apart. (40, 40, 64) has a spread of 24 and still counts as
    // grey, while (40, 40, 65) does not.
    return hi - lo <= 24; // the dark outline ink is a little blue
}

std::string rectText(const PixelRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// One image of the archive, loaded as the game loads it, with its pixels.
struct LoadedImage {
    // Comes from the fixture's load and is not deleted by the tests here.
    Texture* texture = nullptr;
    // Decoded directly from the archive's bytes at the image's full size, so the pixel checks do
    // not depend on how the texture was placed on the device.
    imagecodec::DecodedImage pixels;
    // Runs parallel to the texture's skins, so one index serves both. An entry is null where the
    // skin is not a Quad, and the pointers are good as long as the texture is.
    std::vector<const Quad*> quads;

    // Pixels lie row by row from the top: in an image 256 wide, (3, 2) is element 2 * 256 + 3 =
    // 515. The coordinates are not checked here, so the callers first pass the frame through
    // frameValid.
    UColor at(int x, int y) const { return pixels.pixels[size_t(y) * size_t(pixels.width) + size_t(x)]; }
};

// Fixture of the texture tests. GoogleTest builds a new fixture object for each test, so `loaded`
// starts empty and every test has to load the rows it looks at.
class ArchiveTest : public test::TextureFixture {
protected:
    // The base has to run first, because `files` belongs to it and is used two lines further on. A
    // missing archive is a fatal failure, and GoogleTest then skips the test body, which avoids a
    // flood of reports about missing images.
    void SetUp() override {
        TextureFixture::SetUp();
        ASSERT_TRUE(std::filesystem::exists(kArchive)) << kArchive << " was not built";
        files->useWad(kArchive);
    }

    // Loads every row that the archive holds, reporting the broken ones and, when
    // asked, the missing ones (one test reports those, the others skip them).
    void loadAll(const std::vector<TextureRow>& rows, bool reportMissing = false) {
        // The failures in this loop are non-fatal and followed by `continue`, so one bad row does
        // not hide those after it.
        for (const TextureRow& row : rows) {
            const bool present = files->exists(row.path);
            if (reportMissing) {
                EXPECT_TRUE(present) << "missing texture " << row.name << ": " << row.path;
            }
            if (!present) continue;
            LoadedImage image;
            // Decoding the bytes here, before the engine's loader runs, provides the pixels and a
            // message saying why an image is broken.
            const std::vector<uint8_t> bytes = entryBytes(*files, row.path);
            imagecodec::DecodeFailure why;
            const bool decoded = decodeImage(row, bytes, image.pixels, why);
            EXPECT_TRUE(decoded) << row.name << ": " << row.path << " does not decode: " << why.message;
            // An image that fails to decode is not stored and not passed to load. From then on
            // find treats it like a missing one.
            if (!decoded) continue;
            image.texture = load(row.path, row.flags);
            // The cast gives null for a skin of another kind. The entry is kept all the same so
            // that the indices still match the skins; checkFrames reports it.
            for (Skin* skin : image.texture->skins) image.quads.push_back(dynamic_cast<const Quad*>(skin));
            // Moving is fine for the quads, since they point into the texture and not into
            // `image`.
            loaded[row.name] = std::move(image);
        }
    }

    // Null means the image was missing, did not decode or was not loaded by this test. The loops
    // over the tables skip such names, while tests about a single image assert on the result.
    // Later insertions do not move a map's elements, so several results can be held at once.
    const LoadedImage* find(const std::string& name) const {
        auto it = loaded.find(name);
        return it == loaded.end() ? nullptr : &it->second;
    }
    // The frames a rule names (-1: all) of a loaded texture; empty when it is missing.
    std::vector<int> framesOf(const FrameRef& ref) const {
        // A frame number beyond the loaded frames gives an empty list too: asking for spark:1 when
        // just one skin was loaded finds nothing. The origin test turns that case into a failure.
        const LoadedImage* image = find(ref.name);
        std::vector<int> out;
        if (!image) return out;
        for (int i = 0; i < int(image->quads.size()); ++i)
            if (ref.frame < 0 || ref.frame == i) out.push_back(i);
        return out;
    }

    // Runs on what loadAll stored and passes over absent images, so it belongs after it. The count
    // is a minimum: an image may hold more frames than its row asks for, and the extra ones must
    // lie inside the image as well.
    void checkFrames(const std::vector<TextureRow>& rows) {
        for (const TextureRow& row : rows) {
            const LoadedImage* image = find(row.name);
            if (!image) continue;
            const int count = int(image->quads.size());
            EXPECT_GE(count, row.frames) << row.name << " has too few frames";
            for (int used : row.uses) EXPECT_LT(used, count) << row.name << ":" << used << " is used but missing";
            for (int i = 0; i < count; ++i) {
                const Quad* q = image->quads[size_t(i)];
                // Fatal, because the rectangle is read through this pointer on the next line.
                ASSERT_NE(q, nullptr);
                const PixelRect& r = q->pixelRect;
                // Right and bottom are exclusive, so they may equal the image's size: a frame with
                // left 32 and width 32 fits an image 64 wide. Width and height must be positive,
                // which also rejects a rectangle with swapped edges.
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.width() > 0 && r.height() > 0 &&
                            r.right <= image->pixels.width && r.bottom <= image->pixels.height)
                    << row.name << ":" << i << " (" << rectText(r) << ") is not inside the " << image->pixels.width
                    << "x" << image->pixels.height << " image";
            }
        }
    }

    // Guard for the tests that read pixels: it keeps LoadedImage::at inside the image. It says no
    // instead of failing, since checkFrames already reports a bad rectangle in the test that loads
    // everything. An empty rectangle passes, because loops over it simply do nothing. The frame
    // has to be a Quad, since its pointer is followed.
    bool frameValid(const LoadedImage& image, int frame) const {
        if (frame < 0 || frame >= int(image.quads.size())) return false;
        const PixelRect& r = image.quads[size_t(frame)]->pixelRect;
        return r.left >= 0 && r.top >= 0 && r.right <= image.pixels.width && r.bottom <= image.pixels.height;
    }

    std::map<std::string, LoadedImage> loaded;
};

TEST_F(ArchiveTest, EveryTextureLoadsWithTheFramesTheCodeUses) {
    // This is the one test that asks for missing files to be reported, so an absent image gives
    // one failure and not one in every test that uses it.
    loadAll(kTextures, true);
    loadAll(kFontTextures, true);
    checkFrames(kTextures);
    checkFrames(kFontTextures);

    // The three rows ask for just one skin each, because it is the sum that matters: 100 + 100 +
    // 56 glyphs would be enough for the 256 codes. A texture that is missing adds nothing.
    int largeCodes = 0;
    for (const char* name : {"fontLargeTex1", "fontLargeTex2", "fontLargeTex3"})
        if (const LoadedImage* image = find(name)) largeCodes += int(image->quads.size());
    EXPECT_GE(largeCodes, kLargeFontCodes) << "the large font's textures hold too few glyphs";

    const LoadedImage* box = find("giftbox");
    const LoadedImage* bow = find("giftbow");
    // Compared when both were loaded. With unequal counts, an index that is good for the box could
    // lie past the end of the bow.
    if (box && bow) {
        EXPECT_EQ(box->quads.size(), bow->quads.size()) << "one frame index drives box and bow";
    }
}

// JPEG images have no alpha and are drawn opaque; the hyperspace stars are the one
// JPEG that is blended (force-alpha).
TEST_F(ArchiveTest, ImagesHaveTheFormatTheirNameSays) {
    loadAll(kTextures);
    for (const TextureRow& row : kTextures) {
        const LoadedImage* image = find(row.name);
        if (!image) continue;
        // Spelled out: a TGA must have alpha whatever its flags, starfield.jpg with flags 0 must
        // not, and starfield-hyperspace.jpg with flags 1 must.
        EXPECT_EQ(image->texture->hasAlpha, !isJpeg(row) || (row.flags & 1) != 0) << row.name;
    }
}

TEST_F(ArchiveTest, AnimationsThatNeverShowTheirLastFrameRepeatTheFirst) {
    loadAll(kTextures);
    for (const std::string& name : kLastFrameRepeatsFirst) {
        const LoadedImage* image = find(name);
        // With a single frame, first and last are the same one and there is nothing to compare.
        if (!image || image->quads.size() < 2) continue;
        // Taken from the loaded frames and not from the table, whose minimum is often 1 here. If
        // asteroid has 41 frames, this compares frame 40 with frame 0.
        const int last = int(image->quads.size()) - 1;
        if (!frameValid(*image, 0) || !frameValid(*image, last)) continue;
        const PixelRect& a = image->quads[0]->pixelRect;
        const PixelRect& b = image->quads[size_t(last)]->pixelRect;
        // Fatal, because the loops below use the first frame's size to walk through both
        // rectangles; a smaller last frame would be read beyond its edge.
        ASSERT_EQ(a.width(), b.width()) << name;
        ASSERT_EQ(a.height(), b.height()) << name;
        // Counting gives one message per animation where a check inside the loop could give
        // thousands. The comparison takes in all four channels, so even a difference in the colour
        // of transparent pixels counts.
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (image->at(a.left + x, a.top + y).argb != image->at(b.left + x, b.top + y).argb) ++differing;
        EXPECT_EQ(differing, 0) << name << ":" << last << " differs from " << name << ":0";
    }
}

TEST_F(ArchiveTest, TintedSpritesAreWhiteOrGrey) {
    loadAll(kTextures);
    // The table also names font textures, which live in a list of their own; without this call
    // those rules would find nothing and be skipped.
    loadAll(kFontTextures);
    for (const FrameRef& ref : kTinted) {
        const LoadedImage* image = find(ref.name);
        if (!image) continue;
        for (int frame : framesOf(ref)) {
            if (!frameValid(*image, frame)) continue;
            const PixelRect& r = image->quads[size_t(frame)]->pixelRect;
            int coloured = 0;
            // Walks the frame's own rectangle and not the whole image, so neighbouring frames that
            // are not tinted may have colours.
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    if (!greyPixel(image->at(x, y))) ++coloured;
            EXPECT_EQ(coloured, 0) << ref.name << ":" << frame << " has coloured pixels";
        }
    }
}

TEST_F(ArchiveTest, OriginsLieWhereTheDrawingCodeExpectsThem) {
    loadAll(kTextures);
    for (const OriginRule& rule : kOrigins) {
        const LoadedImage* image = find(rule.name);
        if (!image) continue;
        const std::vector<int> frames = framesOf({rule.name, rule.frame});
        // An empty list means the named frame is gone; without this check the loop below would
        // pass without looking at anything.
        EXPECT_FALSE(frames.empty()) << rule.name << ":" << rule.frame;
        for (int frame : frames) {
            const Quad& q = *image->quads[size_t(frame)];
            const PixelRect& r = q.pixelRect;
            const Point o = originPixel(q);
            // The centre is also where originPixel lands for an origin of (0, 0), so it serves as
            // the reference for the rules below.
            const double cx = r.left + r.width() / 2.0, cy = r.top + r.height() / 2.0;
            const std::string where = std::string(rule.name) + ":" + std::to_string(frame) + " origin at (" +
                                      std::to_string(o.x) + ", " + std::to_string(o.y) + ") of " + rectText(r);
            switch (rule.origin) {
            case Origin::RightMiddle:
                // For a 64x16 frame at (0, 0) the origin has to lie between 63.5 and 64.5 across
                // and between 7 and 9 down. In the quad's own units that is about (32, 0).
                EXPECT_NEAR(o.x, r.right, 0.5) << where;
                EXPECT_NEAR(o.y, cy, 1.0) << where;
                break;
            case Origin::TopLeft:
                // For a 32x32 frame at (0, 0) both coordinates may be at most 8.
                EXPECT_LE(o.x, r.left + r.width() / 4.0) << where;
                EXPECT_LE(o.y, r.top + r.height() / 4.0) << where;
                break;
            case Origin::AheadOfCentre:
                // The origin must lie in the last quarter of the width: in a frame 128 wide that
                // starts at 0 the centre is 64, so x has to be above 96. The height is left free.
                EXPECT_GT(o.x, cx + r.width() / 4.0) << where;
                break;
            case Origin::Moved:
                // Asks for any shift of more than one pixel from the centre, in whatever
                // direction. This catches a skin file that was lost or left at the default,
                // without fixing the exact placement.
                EXPECT_GT(std::hypot(o.x - cx, o.y - cy), 1.0) << where;
                break;
            }
        }
    }
}

TEST_F(ArchiveTest, OverlaysMatchTheFramesTheyAreDrawnOver) {
    loadAll(kTextures);
    // Puts size and origin into one string, so that a single comparison covers all four numbers
    // and a failure prints both shapes in full. The rectangle's position is left out, as the
    // frames lie at different places in their images.
    auto shape = [](const Quad& q) {
        return std::to_string(q.pixelRect.width()) + "x" + std::to_string(q.pixelRect.height()) + " origin (" +
               std::to_string(q.origin.x) + ", " + std::to_string(q.origin.y) + ")";
    };
    for (const SameShape& rule : kSameShape) {
        const LoadedImage* overlay = find(rule.overlay.name);
        const LoadedImage* base = find(rule.base.name);
        if (!overlay || !base) continue;
        for (int frame : framesOf(rule.overlay)) {
            // For giftbow the frame's own index is used, so bow 3 is held to box 3; for logo:1 the
            // rule names base frame 0.
            const int baseFrame = rule.sameIndex ? frame : rule.base.frame;
            if (baseFrame >= int(base->quads.size())) continue; // counted by the frame check
            EXPECT_EQ(shape(*overlay->quads[size_t(frame)]), shape(*base->quads[size_t(baseFrame)]))
                << rule.overlay.name << ":" << frame << " over " << rule.base.name << ":" << baseFrame;
        }
    }
    // Just the origins are compared here; the two frames may differ in size, as a boot need not
    // fill the same rectangle as the leg.
    for (const auto& [a, b] : kSameOrigin) {
        const LoadedImage* first = find(a.name);
        const LoadedImage* second = find(b.name);
        if (!first || !second || a.frame >= int(first->quads.size()) || b.frame >= int(second->quads.size())) continue;
        const Quad& qa = *first->quads[size_t(a.frame)];
        const Quad& qb = *second->quads[size_t(b.frame)];
        EXPECT_EQ(qa.origin.x, qb.origin.x) << a.name << ":" << a.frame << " against " << b.name << ":" << b.frame;
        EXPECT_EQ(qa.origin.y, qb.origin.y) << a.name << ":" << a.frame << " against " << b.name << ":" << b.frame;
    }
}

// Sizes the drawing code depends on: tiles whose height divides the camera's wrap
// of 762 units, beams scrolled modulo 256 texels, panels stretched over 40 units.
TEST_F(ArchiveTest, FramesHaveTheSizesTheirUsersNeed) {
    loadAll(kTextures);
    for (const char* name : {"starfield", "starfieldHyperspace"}) {
        const LoadedImage* image = find(name);
        if (image && !image->quads.empty()) {
            // The wrap is seamless if a whole number of tiles fits into it: 254 works, since 762 =
            // 3 * 254, while a height of 256 leaves 250 over and the stars would jump at each
            // wrap.
            EXPECT_EQ(762 % image->quads[0]->pixelRect.height(), 0) << name << ":0 height";
        }
    }
    for (const char* name : {"taperBeamRed", "taperBeamGreen"}) {
        if (const LoadedImage* image = find(name)) {
            // The width of the whole image counts and not that of a frame, since the scrolling
            // wraps round the texture.
            EXPECT_EQ(image->pixels.width, 256) << name;
        }
    }
    if (const LoadedImage* button = find("gui-game-button")) {
        // Just the two frames that are used as panels are measured; frame 1 may have another
        // height.
        for (size_t frame : {size_t(0), size_t(2)}) {
            if (frame < button->quads.size()) {
                EXPECT_GE(button->quads[frame]->pixelRect.height(), 40) << "gui-game-button:" << frame;
            }
        }
    }
}

// The pointer moves in fractions of a pixel (mouse speeds other than the middle one),
// and the filtered quad of a frame then blends in the texel rows and columns just
// outside it (wrapped, as the device addresses this texture): those must be clear, or
// a neighbour's edge follows the pointer as a faint line.
TEST_F(ArchiveTest, PointerFramesAreClearOfInkOneTexelAround) {
    loadAll({{"mousePointer", "gfx/gui/game/mousepointer.tga", 0, 1, {0}}});
    const LoadedImage* image = find("mousePointer");
    // This test is about one image, so its absence is a failure here and not something to skip.
    ASSERT_NE(image, nullptr);
    const int w = image->pixels.width, h = image->pixels.height;
    for (int frame = 0; frame < int(image->quads.size()); ++frame) {
        ASSERT_TRUE(frameValid(*image, frame)) << frame;
        const PixelRect& r = image->quads[size_t(frame)]->pixelRect;
        // Adding the size before taking the remainder keeps the index from going negative: in an
        // image 32 wide, x = -1 gives 31 and x = 32 gives 0. This is enough for one texel beyond
        // either edge.
        auto wrapped = [&](int x, int y) { return image->at((x + w) % w, (y + h) % h); };
        int inked = 0, strongest = 0;
        // Starts one row above the frame and ends on `bottom`, which is already one row below it
        // because the rectangle's end is exclusive. A 32x32 frame is scanned as 34x34, of which
        // 132 texels are the border.
        for (int y = r.top - 1; y <= r.bottom; ++y)
            for (int x = r.left - 1; x <= r.right; ++x) {
                // Leaves out the frame itself, whose ink is allowed.
                if (y >= r.top && y < r.bottom && x >= r.left && x < r.right) continue;
                const int alpha = wrapped(x, y).alpha();
                if (alpha != 0) ++inked;
                // Only for the message: it tells a faint trace from a hard edge of a neighbouring
                // frame. Any alpha above 0 already fails the test.
                strongest = std::max(strongest, alpha);
            }
        EXPECT_EQ(inked, 0) << "mousePointer:" << frame << " (" << rectText(r) << "): " << inked
                            << " texels around it are inked, alpha up to " << strongest;
    }
}

// The dialogs over the menus draw the alternate panel frame over black copies of
// itself: together they let less than one level in 255 of the screen beneath through
// the stretched middle of the panel, so no text beneath can be read through it.
TEST_F(ArchiveTest, DialogPanelsHideWhatLiesBeneath) {
    loadAll({{"gui-game-button", "gfx/gui/game/button.tga", 2, 3, {2}}});
    const LoadedImage* button = find("gui-game-button");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(frameValid(*button, 2));
    const PixelRect& r = button->quads[2]->pixelRect;
    // The borders are cut off because just the middle is stretched over the panel's area. Of a
    // frame 100x60 this leaves columns 25 to 74 and rows 20 to 39.
    constexpr int kLeft = 25, kTop = 20, kBottom = 20, kRight = 25; // the panels' borders
    int least = 255;
    // The most transparent texel decides, since text could be read through that one spot even if
    // the average were dense.
    for (int y = r.top + kTop; y < r.bottom - kBottom; ++y)
        for (int x = r.left + kLeft; x < r.right - kRight; ++x)
            least = std::min(least, int(button->at(x, y).alpha()));
    // Each layer lets 1 - alpha of the light through, and the layers multiply: the black copies
    // plus the panel itself, hence the + 1. With a least alpha of 204 a layer passes 0.2; four
    // layers would pass 0.0016, or 0.41 of 255 levels, which is enough, while three would pass
    // 2.04, which is not.
    const double through = std::pow(1.0 - least / 255.0, MenuPanel::kBackingCopies + 1);
    EXPECT_LT(through * 255, 1.0) << "least alpha " << least;
}

// The graphics probe reads its pictures back from the screen: a small probe whose
// brightest pixel is at (3, 3), an opaque white block, and a block of blue texels
// with alpha 0 (invisible where texture alpha and diffuse alpha are multiplied).
TEST_F(ArchiveTest, AutoConfigureProbesAreThePicturesTheProbeReads) {
    loadAll({{"autoConfigure", "gfx/system/autoconfigure.tga", 0, 4, {}}});
    const LoadedImage* image = find("autoConfigure");
    ASSERT_NE(image, nullptr);
    // Fatal, because the frames are indexed directly below, up to number 3.
    ASSERT_GE(image->quads.size(), 4u);
    // Frame 2 is left out, as nothing here reads it.
    for (int frame : {0, 1, 3}) ASSERT_TRUE(frameValid(*image, frame)) << frame;

    const PixelRect& probe = image->quads[0]->pixelRect;
    EXPECT_LE(probe.width(), 6);
    EXPECT_LE(probe.height(), 6);
    // The offset is counted from the probe's own corner, not from the corner of the image.
    const UColor centre = image->at(probe.left + 3, probe.top + 3);
    for (int y = probe.top; y < probe.bottom; ++y)
        for (int x = probe.left; x < probe.right; ++x)
            if (x != probe.left + 3 || y != probe.top + 3) {
                // Brightness is the plain sum of the three channels, and the comparison is strict:
                // a second pixel as bright as the centre fails, since the brightest point would no
                // longer be unique.
                EXPECT_LT(image->at(x, y).red() + image->at(x, y).green() + image->at(x, y).blue(),
                          centre.red() + centre.green() + centre.blue())
                    << x - probe.left << "," << y - probe.top;
            }

    // Checks the block at its origin, the texel that lands on the position where the frame is
    // drawn. The coordinates are cut to whole pixels, so an origin of (12.5, 4.5) reads texel (12,
    // 4).
    const Point white = originPixel(*image->quads[1]);
    const UColor w = image->at(int(white.x), int(white.y));
    EXPECT_EQ(w.argb, 0xFFFFFFFFu) << "autoConfigure:1 at its origin";
    const PixelRect& blue = image->quads[3]->pixelRect;
    for (int y = blue.top; y < blue.bottom; ++y)
        for (int x = blue.left; x < blue.right; ++x) {
            const UColor c = image->at(x, y);
            // The colour has to survive under zero alpha. A decoder or tool that clears the colour
            // of transparent pixels would break the picture although it looks the same in an image
            // viewer.
            EXPECT_EQ(c.alpha(), 0);
            EXPECT_EQ(c.blue(), 255);
            EXPECT_LT(c.red(), c.blue());
        }
}

// Images over 256 texels become mosaics on devices with small textures (or halve,
// with flags 2); both paths keep every frame.
class ArchiveSmallTextureTest : public ArchiveTest {
protected:
    void SetUp() override {
        // Set before the inherited setup, so that whatever that setup creates already sees the
        // limit.
        simulate256 = true;
        ArchiveTest::SetUp();
    }
};

TEST_F(ArchiveSmallTextureTest, LargeImagesKeepTheirFramesAsMosaicsOrHalved) {
    std::vector<TextureRow> large;
    for (const TextureRow& row : kTextures) {
        if (!files->exists(row.path)) continue;
        const std::vector<uint8_t> bytes = entryBytes(*files, row.path);
        imagecodec::DecodedImage image;
        imagecodec::DecodeFailure why;
        // The size is taken from the decoded file, because the loaded texture may have been split
        // or halved. One side over the limit is enough: 300x200 is tried, 256x256 is not. Missing
        // and broken images are passed over, as another test reports them.
        if (decodeImage(row, bytes, image, why) && (image.width > 256 || image.height > 256))
            large.push_back(row);
    }
    for (const TextureRow& row : large) {
        Texture* t = load(row.path, row.flags);
        // The skins must survive the split or the halving in number, and each must keep a positive
        // size below.
        EXPECT_GE(int(t->skins.size()), row.frames) << row.name;
        for (Skin* skin : t->skins) {
            EXPECT_GT(skin->width, 0.0f);
            EXPECT_GT(skin->height, 0.0f);
        }
    }
}

// Nothing in the archive that the game does not load (a misspelt name shows up
// here as well as missing).
TEST_F(ArchiveTest, HoldsNothingTheGameDoesNotLoad) {
    // Everything that may be in the archive. Rows that share a file collapse into one entry in the
    // set.
    std::set<std::string> known;
    for (const auto* rows : {&kTextures, &kFontTextures})
        for (const TextureRow& row : *rows) {
            known.insert(row.path);
            // A skin file is named after the full image name, for example gfx/ring.tga.ini. It is
            // allowed for every image but not demanded here, so images without one pass.
            known.insert(std::string(row.path) + ".ini");
        }
    for (const SoundRow& row : kSounds) known.insert(row.path);
    for (const MusicRow& row : kMusic) known.insert(row.path);
    std::vector<std::string> unknown;
    // The archive's own path is let through, so a directory entry for the archive itself does not
    // count as unlisted.
    for (const auto& [name, entry] : files->directory)
        if (name != kArchive && !known.count(name)) unknown.push_back(name);
    // Sorting makes the message the same from run to run, whatever order the directory gives.
    std::sort(unknown.begin(), unknown.end());
    std::string list;
    for (const std::string& name : unknown) list += "\n  " + name;
    EXPECT_TRUE(unknown.empty()) << "unlisted entries:" << list;
}

TEST(ArchiveFileTest, StaysUnder40MegabytesAndTheConfigurationLiesBesideIt) {
    // Comes first because file_size throws for a missing file, which would hide the plain reason.
    ASSERT_TRUE(std::filesystem::exists(kArchive));
    EXPECT_LT(std::filesystem::file_size(kArchive), 40u * 1024 * 1024);

    const std::vector<uint8_t> bytes = diskBytes(kDataDir + "/TQZ.cfg.static");
    // If the configuration is missing the text is empty, so every line below is reported as not
    // found.
    const std::string text(bytes.begin(), bytes.end());
    // Every key is required at start; one language chosen among five at start.
    for (const char* line : {"[Language]", "bMultilanguage=Yes", "singleLanguage=0", "[Edition]", "bHoliday=No",
                             "[Graphics]", "ditherDepth=15", "[Input]", "hardwareMouseScaling=1.0"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// A second run of the tool, with another number of threads than the build's (one
// per core), gives the same bytes.
TEST(ArchiveFileTest, TheToolMakesTheSameBytesAgain) {
    test::TempDir dir;
    // Half the cores, held between 2 and 8: 12 cores give 6 and 32 give 8. The library may answer
    // 0 when it does not know the number, and the lower bound turns that into 2.
    const unsigned jobs = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u);
    // The single quotes keep paths with spaces together in the shell. Normal output is dropped,
    // while error messages still reach the test's output.
    const std::string command =
        std::string("'") + QEL_DATAGEN + "' --out '" + dir.str() + "' --jobs " + std::to_string(jobs) + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* file : {"TQZ.dat", "TQZ.cfg.static"}) {
        const std::vector<uint8_t> again = diskBytes(dir.file(file));
        // Needed beside the comparison: if the tool wrote nothing and the built file were missing
        // too, two empty vectors would count as equal.
        EXPECT_FALSE(again.empty()) << file;
        // Compared as a plain condition, so that a difference prints the file's name and not the
        // contents of two large byte vectors.
        EXPECT_TRUE(again == diskBytes(kDataDir + "/" + file)) << file << " differs between two runs";
    }
}

// ---- Audio, decoded by the audio layer on the null device. ----

class ArchiveAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test may have left in the audio layer before a new device is
        // opened.
        plat::null::resetAudio();
        // Device 0 is BASS's "no sound" device: it decodes and mixes without any hardware, and the
        // tests move it forward with BASS_Update.
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
        files = new FileManager;
        // The root just borrows the manager; the fixture owns it and deletes it in TearDown.
        // GoogleTest runs TearDown even if the assertion below fails, so nothing is left behind.
        root.root->fileManager = files;
        ASSERT_TRUE(std::filesystem::exists(kArchive)) << kArchive << " was not built";
        files->useWad(kArchive);
    }
    void TearDown() override {
        // Detached before it is deleted, so that the root, which outlives this function, does not
        // keep a dangling pointer.
        root.root->fileManager = nullptr;
        delete files;
        // Also releases the samples that are still loaded, which is why the sound test does not
        // free them one by one.
        BASS_Free();
        plat::null::resetAudio();
    }

    // Plays a channel for up to a second of device time; whether anything was heard.
    static bool audible(DWORD channel) {
        // TRUE restarts the channel from its beginning. A handle of 0 cannot be played and so
        // comes back as not audible.
        if (!BASS_ChannelPlay(channel, TRUE)) return false;
        // 100 steps of 10 ms make the one second. The loop ends early at the first audible value,
        // so most of the time limit is spent just on silent files.
        for (int step = 0; step < 100; ++step) {
            BASS_Update(10);
            // Looks at the mixed output and not at the decoded data, so the whole way from file to
            // mixer is covered. The threshold of 0.001 is 60 dB below full scale, which ignores
            // rounding noise.
            for (float v : plat::null::lastMixedAudio())
                if (std::fabs(v) > 1e-3f) return true;
        }
        return false;
    }

    test::TestRoot root;
    FileManager* files = nullptr;
};

TEST_F(ArchiveAudioTest, EverySoundDecodesAndIsHeard) {
    for (const SoundRow& row : kSounds) {
        const std::vector<uint8_t> bytes = entryBytes(*files, row.path);
        EXPECT_FALSE(bytes.empty()) << "missing sound " << row.name << ": " << row.path;
        if (bytes.empty()) continue;
        // TRUE means the data come from memory, with offset 0 and an explicit length. BASS decodes
        // the whole sample here, so a broken file fails in this call and not at playback.
        const HSAMPLE sample = BASS_SampleLoad(TRUE, bytes.data(), 0, DWORD(bytes.size()), DWORD(row.playbacks),
                                               row.loop ? BASS_SAMPLE_LOOP : 0);
        // The error code is that of the latest BASS call, so it has to be read before another one
        // is made.
        EXPECT_NE(sample, 0u) << row.name << ": " << row.path << " does not decode (" << BASS_ErrorGetCode() << ")";
        if (!sample) continue;
        BASS_SAMPLE info{};
        ASSERT_TRUE(BASS_SampleGetInfo(sample, &info));
        // A file may decode without error and still hold no audio; the length is in bytes of
        // decoded data.
        EXPECT_GT(info.length, 0u) << row.name;
        EXPECT_TRUE(info.chans == 1 || info.chans == 2) << row.name;
        EXPECT_TRUE(audible(BASS_SampleGetChannel(sample, FALSE))) << row.name << " is silent";
    }
}

TEST_F(ArchiveAudioTest, EveryMusicStreamDecodesAndIsHeard) {
    for (const MusicRow& row : kMusic) {
        const std::vector<uint8_t> bytes = entryBytes(*files, row.path);
        EXPECT_FALSE(bytes.empty()) << "missing music " << row.name << ": " << row.path;
        if (bytes.empty()) continue;
        // A stream, unlike a sample, is decoded while it plays and reads from `bytes` all that
        // time, so the buffer has to live until the stream is freed.
        const HSTREAM stream = BASS_StreamCreateFile(TRUE, bytes.data(), 0, QWORD(bytes.size()),
                                                     row.loop ? BASS_SAMPLE_LOOP : 0);
        EXPECT_NE(stream, 0u) << row.name << ": " << row.path << " does not decode (" << BASS_ErrorGetCode() << ")";
        if (!stream) continue;
        EXPECT_TRUE(audible(stream)) << row.name << " is silent";
        // Has to happen before the iteration ends and `bytes` is destroyed. It also silences this
        // track, so that it cannot be heard in place of the next one.
        BASS_StreamFree(stream);
    }
}

} // namespace
