// Every sound effect the Loader names, with its archive file and loop flag, in the
// Loader's order: the two jingles first, then the effects. Mono 22050 Hz except
// the jingles, which are stereo.
#include <string>

#include "../Manifest.h"
#include "SoundRecipes.h"

namespace datagen {

namespace {

using Recipe = std::function<std::vector<float>(int)>;

// `file` empty means the usual "sfx/(name).ogg".
void sound(Manifest& m, const std::string& name, const std::string& file, bool loop, Recipe recipe,
           int channels = 1) {
    // An empty `file` builds the path from the name, so "lightningMiss" becomes
    // "sfx/(lightningMiss).ogg". Anything else is taken exactly as written, folder and extension
    // included.
    AudioSpec spec;
    spec.names = {name};
    spec.path = file.empty() ? "sfx/(" + name + ").ogg" : file;
    spec.kind = AudioKind::Sound;
    spec.loop = loop;
    spec.sampleRate = 22050;
    // The recipe returns a flat list of floats with no channel count in it, so this number has to
    // agree with the recipe: 1 for mono samples, 2 for interleaved stereo.
    spec.channels = channels;
    // The recipe is stored, not run. It takes the sample rate as its argument, so nothing in it
    // may assume 22050.
    spec.synth = std::move(recipe);
    m.add(std::move(spec));
}

// A recipe of a family with its variant number.
template <class F, class V> Recipe variant(F f, V v) {
    // Both values are captured by copy because the recipe outlives this call, and in addSounds
    // also the loop counter it was given. V is deduced from the argument, so false, Blast::Boss
    // and 1.8 each reach the sound function with their own type.
    return [f, v](int rate) { return f(rate, v); };
}

} // namespace

// Builds the manifest entries one call at a time, handing over recipes rather than samples. The
// calls run in the order listed, so a new sound has to be placed where its entry belongs, not just
// at the end.
void addSounds(Manifest& m) {
    using namespace sfx;
    // These names only make the calls readable. The flag is copied into the spec and does not
    // change the samples: a recipe marked kLoop has to deliver a buffer whose ends already meet.
    constexpr bool kLoop = true;
    constexpr bool kOnce = false;

    // The trailing 2 overrides the mono default. With 1, the alternating left and right samples
    // would be described as successive samples of a single channel.
    sound(m, "soundMinorWin", "sfx/music/TQZMinorWinTheme.ogg", kOnce, minorWinJingle, 2);
    sound(m, "soundGameOver", "sfx/music/TQZGameOverTheme.ogg", kOnce, gameOverJingle, 2);

    sound(m, "mouseClick", "sfx/clickXP.ogg", kOnce, mouseClick);
    sound(m, "pop", "sfx/pop.ogg", kOnce, pop);
    sound(m, "eggSplat", "sfx/(eggsplat,dopplered).ogg", kOnce, eggSplat);
    sound(m, "glassSqueak", "sfx/(glasssqueak-long).ogg", kOnce, glassSqueak);
    sound(m, "lightningMiss", "", kLoop, variant(lightningLoop, false));
    // This file has no parentheses in its name, so the default path would not match and it is
    // spelled out.
    sound(m, "lightningHit", "sfx/lightningHit.ogg", kLoop, variant(lightningLoop, true));
    sound(m, "plasmaMiss", "", kLoop, variant(plasmaLoop, false));
    sound(m, "plasmaHit", "", kLoop, variant(plasmaLoop, true));
    sound(m, "extraLife", "", kOnce, extraLife);
    sound(m, "extraMissile", "", kOnce, extraMissile);
    // One recipe serves both launches; its flag selects the small version for the rocket.
    sound(m, "missileLaunch", "sfx/(missile).ogg", kOnce, variant(missileLaunch, false));
    sound(m, "rocketSound", "sfx/(rocket).ogg", kOnce, variant(missileLaunch, true));
    sound(m, "explosionMissile", "sfx/(missileexplosion).ogg", kOnce, variant(explosion, Blast::Missile));
    sound(m, "explosionPlayer", "sfx/(playerexplosion).ogg", kOnce, variant(explosion, Blast::Player));
    sound(m, "explosionBoss", "sfx/(bossexplosion).ogg", kOnce, variant(explosion, Blast::Boss));
    sound(m, "explosionMedium", "sfx/(mediumExplosion).ogg", kOnce, variant(explosion, Blast::Medium));
    sound(m, "explosionSmall", "sfx/(smallExplosion).ogg", kOnce, variant(explosion, Blast::Small));
    sound(m, "superMine", "", kOnce, superMine);

    // The file names follow no numeric pattern, hence a table. Its position is also the variant
    // number, so reordering the entries would pair files with different sounds.
    static const char* const kPluckFiles[6] = {"chicken1b1", "chicken1b2", "chicken2a1",
                                               "chicken3b1", "chicken3b2", "chicken5b"};
    // Names count from 1 and variants from 0: i = 0 gives "chickPluck1", the file
    // "sfx/chicken1b1(pluck).ogg" and variant 0.
    for (int i = 0; i < 6; ++i)
        sound(m, "chickPluck" + std::to_string(i + 1), std::string("sfx/") + kPluckFiles[i] + "(pluck).ogg",
              kOnce, variant(chickPluck, i));
    static const char* const kDieFiles[6] = {"chicken1a", "chicken2b", "chicken3a",
                                             "chicken4a", "chicken4b", "chicken5a"};
    for (int i = 0; i < 6; ++i)
        sound(m, "chickDie" + std::to_string(i + 1), std::string("sfx/") + kDieFiles[i] + "(die).ogg", kOnce,
              variant(chickDie, i));
    sound(m, "chickBossCry", "sfx/(chickbossCry).ogg", kOnce, chickBossCry);
    sound(m, "chickBossDie", "sfx/(chickbossDie).ogg", kOnce, chickBossDie);
    // Here the numbered name itself supplies the path, so i = 2 gives "ricochet3" in
    // "sfx/(ricochet3).ogg".
    for (int i = 0; i < 3; ++i)
        sound(m, "ricochet" + std::to_string(i + 1), "", kOnce, variant(ricochet, i));
    for (int i = 0; i < 4; ++i)
        sound(m, "rock" + std::to_string(i + 1), "", kOnce, variant(rock, i));
    // The path is given because the file spells "yolkcrack" in lower case, while the default would
    // keep the capital C of the name.
    for (int i = 0; i < 4; ++i)
        sound(m, "yolkCrack" + std::to_string(i + 1), "sfx/(yolkcrack" + std::to_string(i + 1) + ").ogg",
              kOnce, variant(yolkCrack, i));
    // eating() switches to three longer bites from variant 3, so "eat4" and "eat5" are the
    // big-food sounds.
    for (int i = 0; i < 5; ++i)
        sound(m, "eat" + std::to_string(i + 1), "sfx/(eating" + std::to_string(i + 1) + ").ogg", kOnce,
              variant(eating, i));
    sound(m, "eggShellCrack", "sfx/(eggshellcrack).ogg", kOnce, eggShellCrack);
    sound(m, "yolkBubble", "sfx/(bubble).ogg", kOnce, yolkBubble);
    sound(m, "eggDrop", "sfx/(eggdrop).ogg", kOnce, eggDrop);
    sound(m, "eggBreakSound", "sfx/(splat).ogg", kOnce, eggBreak);
    sound(m, "ufoEngine", "", kLoop, ufoEngine);
    sound(m, "saucerEngine", "sfx/(saucer).ogg", kOnce, saucerEngine);
    sound(m, "redBeamSound", "sfx/(redBeam).ogg", kLoop, variant(beamLoop, 0));
    sound(m, "greenBeamSound", "sfx/(greenBeam).ogg", kLoop, variant(beamLoop, 1));
    sound(m, "yolkBeamSound", "sfx/(yolkbeam).ogg", kLoop, variant(beamLoop, 2));
    sound(m, "yolkBeamCharge", "sfx/(yolkbeamcharge).ogg", kOnce, yolkBeamCharge);
    sound(m, "loseClothing", "sfx/(loseclothing).ogg", kOnce, loseClothing);
    sound(m, "gatlingSound", "sfx/(gatling).ogg", kOnce, gatling);
    sound(m, "defaultWeaponSound", "sfx/(defaultweapon).ogg", kOnce, defaultWeapon);
    sound(m, "greenWeaponSound", "", kOnce, greenWeapon);
    sound(m, "laserWeaponSound", "sfx/(laser).ogg", kOnce, laserWeapon);
    sound(m, "forkWeaponSound", "sfx/(sword).ogg", kOnce, forkWeapon);
    sound(m, "switchWeaponSound", "sfx/(robot).ogg", kOnce, switchWeapon);
    sound(m, "powerupWeaponSound", "sfx/(weaponPowerup).ogg", kOnce, powerupWeapon);
    sound(m, "coinSound", "sfx/(coin).ogg", kOnce, coin);
    // The pitch argument is all that separates these two entries.
    sound(m, "zap2", "", kOnce, variant(zap, 1.0));
    sound(m, "zap3", "", kOnce, variant(zap, 1.8));
    sound(m, "bugleZap", "sfx/(buglezap).ogg", kOnce, bugleZap);
    sound(m, "zigzagZap", "sfx/(zigzagzap).ogg", kOnce, zigzagZap);
    sound(m, "tubePop", "sfx/(tubepop).ogg", kOnce, tubePop);
    sound(m, "messageBeep", "sfx/(messagebeep).ogg", kOnce, messageBeep);
    sound(m, "bonusBeep", "sfx/(beep).ogg", kOnce, bonusBeep);
    sound(m, "speechBeep", "sfx/(speechbeep).ogg", kOnce, speechBeep);
    sound(m, "overheatBeep", "", kOnce, overheatBeep);
    sound(m, "bugleBeep", "", kOnce, bugleBeep);
    sound(m, "overheat", "", kOnce, overheat);
    sound(m, "hyperspaceEngine", "sfx/(hyperspaceengine).ogg", kOnce, hyperspaceEngine);
    sound(m, "hyperspaceEngineStop", "sfx/(hyperspaceenginestop).ogg", kOnce, hyperspaceEngineStop);
    sound(m, "balloonPop", "", kOnce, balloonPop);
    sound(m, "balloonDeflate", "", kOnce, balloonDeflate);
    sound(m, "sleighBells", "sfx/(sleigh).ogg", kOnce, sleighBells);
    sound(m, "needleScratch", "", kOnce, needleScratch);
    sound(m, "cometWhoosh", "", kOnce, cometWhoosh);
    sound(m, "doorBell", "", kOnce, doorBell);
    sound(m, "skid", "sfx/skid.ogg", kOnce, skid);
    sound(m, "bonk", "", kOnce, bonk);
}

} // namespace datagen
