/*
 * Gives the story cutscenes stateless helpers to speak lines from a table, create sprites and
 * labels, and fly the hero along a path. A script calls playStoryLines every frame and the
 * cutscene's clock picks the lines that are due.
 */
#include "game/cutscenes/CutsceneStory.h"

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/Renderable.h"
#include "engine/media/Sound.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/objects/BezierPath.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/SpeechBubble.h"

void playStoryLines(ContextCutscene& cutscene, std::span<const StoryLine> lines) {
    for (const StoryLine& line : lines) {
        // Skipping instead of stopping lets several lines start in one frame and keeps the table
        // free of any need to be sorted.
        if (!cutscene.at(line.t))
            continue;
        if (line.voice == kNarrator)
            cutscene.narrate(ContextCutscene::text(line.key), line.seconds, line.firstMessenger);
        else
            cutscene.heroSay(ContextCutscene::text(line.key), line.seconds, line.voice == kHeroMirrored);
    }
}

SoundStream* storyMusic(const char* name) {
    // The cast is unchecked, so the name must belong to a stream.
    return static_cast<SoundStream*>(theQel->resourceManager->find(name));
}

Renderable* storySprite(const char* skin, const D3DXVECTOR3& position) {
    auto* sprite = new Renderable;
    sprite->pSkin = findSkin(skin);
    sprite->position = position;
    sprite->invalidate();
    return sprite;
}

void storyLabel(QelBase* scene, const D3DXVECTOR3& position, int key, double seconds, bool bMirrored) {
    auto* bubble = new SpeechBubble(1);
    bubble->position = position;
    if (bMirrored)
        bubble->scale = D3DXVECTOR3(-1.0f, 1.0f, 1.0f);
    bubble->invalidate();
    bubble->setText(ContextCutscene::text(key), seconds);
    scene->append(bubble);
}

PropSpaceship* storyShip(Renderable* hero) {
    // Valid only for a hero that was created as a PropSpaceship.
    return static_cast<PropSpaceship*>(hero);
}

void storyPlace(Renderable* sprite, const D3DXVECTOR3& position) {
    sprite->setPosition(position.x, position.y, position.z);
}

void storyFollowPath(Renderable* hero, const BezierPath& path, float fraction, float turn) {
    D3DXVECTOR3 p;
    float heading = 0;
    path.evaluateAtFraction(p, fraction, &heading);
    storyPlace(hero, p);
    // The turn changes only where the ship faces, not its path: pi makes it fly backwards.
    storyShip(hero)->heading = turn + heading;
}

void storyFadeOut() {
    ContextCutscene::fadeOut();
    ContextCutscene::fadeMusic(0.0f, 1.0);
}
