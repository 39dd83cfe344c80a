/*
 * The constructor builds the route and the scene once, then tickContents runs as a timeline: cues
 * retarget the path progress and the engine power, and each tick turns the progress into a place
 * for the ship. Route points are multiples of the half view size, so they scale with the view.
 * Cues and story lines run on the same clock, so moving one means checking the others.
 */
#include "game/cutscenes/CutsceneLost.h"

#include <cmath>

#include "game/cutscenes/CutsceneProps.h"
#include "game/cutscenes/CutsceneStory.h"
#include "game/objects/Starfield.h"
#include "language/LanguageKeys.h"

CutsceneLost::CutsceneLost() {
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    // In and out of the view at the sides; the last point above the top edge.
    const D3DXVECTOR3 points[][2] = {
        {{-1.3f * w2, -0.5f * h2, 0}, {100, 100, 0}},
        {{1.3f * w2, h2, 0}, {100, 100, 0}},
        {{1.3f * w2, 0.5f * h2, 0}, {-200, 0, 0}},
        {{-1.3f * w2, 0, 0}, {-200, 0, 0}},
        {{-1.3f * w2, 0.5f * h2, 0}, {300, 0, 0}},
        {{-1.3f * w2, 0.25f * h2, 0}, {-300, 0, 0}},
        {{1.3f * w2, -0.75f * h2, 0}, {-100, 100, 0}},
        {{0.5f * w2, -0.25f * h2, 0}, {-100, 100, 0}},
        {{0, 1.3f * h2, 0}, {0, 200, 0}},
    };
    for (const auto& point : points)
        path.addPoint(point[0], point[1]);
    sceneNode->append(new Starfield(false));
    hero = new PropSpaceship;
    sceneNode->append(hero);
    sign = storySprite("confusingSign:0");
    sceneNode->append(sign);
}

CutsceneLost::~CutsceneLost() = default;

namespace {
// The line at 52.0 lasts 4.0 s and the one at 53.0 lasts 3.0 s, so both end at 56.0, two seconds
// before the fade.
constexpr StoryLine kLostLines[] = {
    {25.0, kNarrator, TEXT_CUTSCENELOST1, 3.0},     {28.0, kHeroMirrored, TEXT_CUTSCENELOST2, 3.0},
    {31.0, kHeroMirrored, TEXT_CUTSCENELOST3, 6.0}, {37.0, kNarrator, TEXT_CUTSCENELOST4, 3.0},
    {41.0, kNarrator, TEXT_CUTSCENELOST5, 3.0},     {45.0, kNarrator, TEXT_CUTSCENELOST6, 3.0},
    {52.0, kNarrator, TEXT_CUTSCENELOST7, 4.0, 2},  {53.0, kNarrator, TEXT_CUTSCENELOST8, 3.0},
};
} // namespace

void CutsceneLost::tickContents(double time, double dt) {
    PropSpaceship* ship = storyShip(hero);
    storyPlace(sign, D3DXVECTOR3(0, 4 * float(std::cos(time)), 0));
    // Ticked before the path is sampled, so the ship is placed by this tick's progress; targets
    // set below are first advanced on the next tick.
    pathProgress.tick(time, dt);
    storyFollowPath(ship, path, pathProgress.value);
    if (at(2.0))
        pathProgress.setTarget(0.25f, 0.2f);
    if (at(8.0))
        pathProgress.setTarget(0.5f, 0.2f);
    if (at(14.0))
        pathProgress.setTarget(0.57f, 1.0f / 3);
    // Power changes the exhaust alone; the ship's movement comes from pathProgress.
    if (at(16.0))
        ship->enginePower.setTarget(0.25f, 0);
    if (at(19.0)) {
        ship->enginePower.setTarget(1.0f, 0);
        pathProgress.setTarget(0.65f, 1.0f / 3);
    }
    // The stretch between 0.65 and 0.85 is skipped, so a change to the route must keep both places
    // out of sight.
    if (at(22.0)) {
        // Outside the view: the ship reappears further on.
        pathProgress.setValue(0.85f);
        pathProgress.setTarget(0.9f, 1.0f / 3);
    }
    if (at(24.0))
        ship->enginePower.setTarget(0.25f, 0);
    if (at(48.0)) {
        ship->enginePower.setTarget(1.0f, 0);
        pathProgress.setTarget(1.0f, 1.0f / 3);
    }
    if (at(58.0))
        storyFadeOut();
    if (at(60.0))
        bDone = true;
    playStoryLines(*this, kLostLines);
    ContextCutscene::tickContents(time, dt);
}
