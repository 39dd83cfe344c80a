// What the UFO and yolk bosses share: the half-second limit of their hit sounds, the
// explosion sound with the screen shake of their deaths, and the pickups the yolk
// shell drops from above the top edge.
#pragma once

#include "qelplat/d3dx8.h"

// True, with `lastTime` moved to now, when the engine's time is strictly later than
// `lastTime` + 0.5 s.
bool hitSoundDue(double& lastTime);

// Clients: "explosionBoss" at the place and the screen shake of a boss's death.
void bossExplosion(const D3DXVECTOR3& position);

// A pickup just above the top edge: a = getF(0.25) + 1.05, b = getF(1.8) - 0.9
// (NetRandom, in this order), at (b x width / 2, a x height / 2); the gift's weapon
// type 0..6 is drawn after them. Into the pickup layer by the creation pattern.
void dropPowerUpAbove();
void dropGiftAbove();
