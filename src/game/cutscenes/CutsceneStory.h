// What the story cutscenes' constructors and scripts share: the music and sprites by
// resource name, the label bubbles that point things out, the fade to black with the
// music, and the field of view in halves.
#pragma once

#include <span>

#include "qelplat/d3dx8.h"

class BezierPath;
class ContextCutscene;
class PropSpaceship;
class QelBase;
class Renderable;
class SoundStream;

// Who speaks a line of a script: the narrator at the bottom of the screen, or the hero
// in a bubble to his right (to his left when mirrored).
enum StoryVoice { kNarrator, kHero, kHeroMirrored };

// One spoken line of a script, at T on the cutscene's clock.
struct StoryLine {
    double t;
    StoryVoice voice;
    int key;
    double seconds;
    int firstMessenger = 0; // the narrator's; 0 as many as the text has lines
};

// The lines whose time falls in this frame, in table order.
void playStoryLines(ContextCutscene& cutscene, std::span<const StoryLine> lines);

// The music stream of that resource name; a missing one is fatal.
SoundStream* storyMusic(const char* name);
// A plain sprite with that skin at the position.
Renderable* storySprite(const char* skin, const D3DXVECTOR3& position = D3DXVECTOR3(0, 0, 0));
// A label bubble (variant 1, no beep) appended to the scene: the text of `key` for
// that long at the position, flipped when mirrored.
void storyLabel(QelBase* scene, const D3DXVECTOR3& position, int key, double seconds, bool bMirrored = false);
// The hero as the ship it always is in the story cutscenes.
PropSpaceship* storyShip(Renderable* hero);
// Moves a sprite there (with the re-transform).
void storyPlace(Renderable* sprite, const D3DXVECTOR3& position);
// Puts the hero at that fraction of the path, heading along it turned by `turn`.
void storyFollowPath(Renderable* hero, const BezierPath& path, float fraction, float turn = 0);
// The picture to black and the music to silence, both over a second.
void storyFadeOut();
