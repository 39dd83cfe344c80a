// The recipes of the sound effects, one function per sound (or per family with a
// variant number). Each returns finished mono samples at the given rate, except the
// two jingles, which are interleaved stereo. Looped sounds come back as seamless
// loops that start and end at a quiet point.
#pragma once

#include "Synth.h"

namespace datagen::sfx {

using synth::Buffer;

// Creatures, food and goo.
Buffer chickPluck(int rate, int variant); // variant 0..5
Buffer chickDie(int rate, int variant);   // variant 0..5
Buffer chickBossCry(int rate);
Buffer chickBossDie(int rate);
Buffer eating(int rate, int variant); // 0..2 small food, 3..4 big food
Buffer eggSplat(int rate);
Buffer glassSqueak(int rate);
Buffer yolkBubble(int rate);
Buffer eggDrop(int rate);
Buffer eggBreak(int rate);
Buffer balloonDeflate(int rate);

// Blasts, impacts and breakage.
enum class Blast { Missile, Player, Boss, Medium, Small };
Buffer explosion(int rate, Blast kind);
Buffer rock(int rate, int variant);      // 0..3
Buffer ricochet(int rate, int variant);  // 0..2
Buffer yolkCrack(int rate, int variant); // 0..3
Buffer eggShellCrack(int rate);
Buffer balloonPop(int rate);
Buffer pop(int rate);
Buffer mouseClick(int rate);
Buffer bonk(int rate);
Buffer gatling(int rate);
Buffer tubePop(int rate);
Buffer loseClothing(int rate);
Buffer needleScratch(int rate);
Buffer skid(int rate);

// Weapons, zaps, beeps and chimes.
Buffer defaultWeapon(int rate);
Buffer greenWeapon(int rate);
Buffer laserWeapon(int rate);
Buffer forkWeapon(int rate);
Buffer switchWeapon(int rate);
Buffer powerupWeapon(int rate);
Buffer coin(int rate);
Buffer zap(int rate, double pitch); // 1 = the low zap, 2 = the high one
Buffer bugleZap(int rate);
Buffer zigzagZap(int rate);
Buffer messageBeep(int rate);
Buffer bonusBeep(int rate);
Buffer speechBeep(int rate);
Buffer overheatBeep(int rate);
Buffer bugleBeep(int rate);
Buffer extraLife(int rate);
Buffer extraMissile(int rate);
Buffer doorBell(int rate);
Buffer sleighBells(int rate);
Buffer minorWinJingle(int rate); // stereo
Buffer gameOverJingle(int rate); // stereo

// Engines, beams, hums and whooshes.
Buffer lightningLoop(int rate, bool hit);
Buffer plasmaLoop(int rate, bool hit);
Buffer ufoEngine(int rate);
Buffer beamLoop(int rate, int colour); // 0 red, 1 green, 2 yolk
Buffer saucerEngine(int rate);
Buffer yolkBeamCharge(int rate);
Buffer superMine(int rate);
Buffer missileLaunch(int rate, bool small);
Buffer overheat(int rate);
Buffer hyperspaceEngine(int rate);
Buffer hyperspaceEngineStop(int rate);
Buffer cometWhoosh(int rate);

// A finished one-shot: DC removed, click-free edges, peak at `level`.
Buffer finished(Buffer b, int rate, float level = 0.89f);
// A seamless loop of `seconds` from a renderer of any length, started at a quiet
// point and peaking at `level`.
template <class F> Buffer makeLoop(double seconds, int rate, float level, F&& render) {
    const size_t loopFrames = synth::frames(seconds, rate);
    const size_t fade = synth::frames(0.12, rate);
    Buffer b = render(double(loopFrames + fade) / rate);
    synth::removeDc(b, rate);
    synth::crossfadeLoop(b, loopFrames, fade);
    synth::rotateToQuietPoint(b);
    synth::normalize(b, level);
    return b;
}

} // namespace datagen::sfx
