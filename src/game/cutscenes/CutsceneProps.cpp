/*
 * Animates the actors and objects that cutscenes put on stage. A tick advances a phase or an
 * interpolated value, derives the frame, place and scale from it, and ends in QelBase::tick.
 * Composite props mostly hold their extra sprites as members, not children, so they must pass
 * their transform on and draw those sprites themselves, in back-to-front order; PropYolkBeam's
 * flares are real children instead. Several props start at a random phase, so that copies do not
 * move in step.
 */
#include "game/cutscenes/CutsceneProps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Camera.h"
#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/Texture.h"
#include "game/menus/NumericHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Exhaust.h"
#include "game/objects/TaperQuad.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

// Based on floor, so negative input wraps upwards too: 1.25 gives 0.25 and -0.25 gives 0.75.
float fraction(float x) { return x - std::floor(x); }

int frameCount(const Texture* texture) { return int(texture->skins.size()); }

// Back and forth through the frames once a cycle: 0 ... n - 1 ... 0.
int rockingFrame(float phase, int frames) {
    // The phase is folded at one half. With 5 frames, 0.25 and 0.75 both give w = 0.25 and frame
    // 2, while 0.5 gives frame 4. There must be at least one frame, or the clamp's bounds cross.
    const float w = phase < 0.5f ? phase : 1.0f - phase;
    return std::clamp(int(2.0f * w * float(frames - 1)), 0, frames - 1);
}

// Through the frames once a cycle.
int cyclingFrame(float phase, int frames) { return std::clamp(int(phase * float(frames - 1)), 0, frames - 1); }

} // namespace

// --- PropSpaceship ---------------------------------------------------------------

PropSpaceship::PropSpaceship() {
    enginePower.setValue(1.0f);
    frames = findTexture("spaceship360");
    // Not appended as a child: the ship owns the exhaust, ticks and draws it itself, and deletes
    // it in the destructor.
    exhaust = new ExhaustSpaceship;
    bool bMirrored = false;
    ship.setSkin(frames->skins[size_t(frameForHeading(heading, frameCount(frames), bMirrored))]);
}

PropSpaceship::~PropSpaceship() { delete exhaust; }

// The frames cover half a turn and the other half is mirrored. The heading is shifted into pi/2 to
// 5 pi/2 and mapped to k from 0 to 2n - 2. With 4 frames, heading 0 becomes 2 pi, which maps to
// 4.5, so k = 4: frame 1, unmirrored. Heading pi maps to 1.5, so k = 1: frame 2, mirrored.
int PropSpaceship::frameForHeading(float heading, int frames, bool& bMirrored) {
    float a = wrapAngle(heading);
    if (a < kPi / 2.0f)
        a += kTwoPi;
    const int k = int(remapClamped(0.0f, float(2 * frames - 2), kPi / 2.0f, 5.0f * kPi / 2.0f, a));
    int frame;
    // Mirrored frames count down from n - 1 to 0 and the others up from 1, so frame 0, where the
    // two halves meet, is not used twice.
    if (k < frames) {
        frame = frames - 1 - k;
        bMirrored = true;
    } else {
        frame = k + 1 - frames;
        bMirrored = false;
    }
    return std::clamp(frame, 0, frames - 1);
}

void PropSpaceship::tick(double time, double dt) {
    enginePower.tick(time, dt);
    heading = wrapAngle(heading);

    bool bMirrored = false;
    const int frame = frameForHeading(heading, frameCount(frames), bMirrored);
    ship.setSkin(frames->skins[size_t(frame)]);
    ship.position = position;
    ship.rotation = rotation;
    // The mirroring goes into the sprite's scale only; the prop's own scale stays as the caller
    // set it.
    ship.scale = D3DXVECTOR3(bMirrored ? -scale.x : scale.x, scale.y, scale.z);
    ship.invalidate();

    const float s = scale.y;
    // The exhaust sits opposite the heading on an ellipse: at scale 1 it is 16 units behind a ship
    // flying sideways but 12 behind one flying up or down.
    exhaust->position = position + D3DXVECTOR3(-16.0f * s * std::cos(heading), -12.0f * s * std::sin(heading), 0.0f);
    exhaust->rotation = D3DXVECTOR3(0.0f, 0.0f, heading);
    exhaust->invalidate();
    exhaust->setIntensity(16.0f * s, enginePower.value * s);
    exhaust->tick(time, dt);
    QelBase::tick(time, dt);
}

void PropSpaceship::render() {
    if (bHidden)
        return;
    // Drawn first, so that the ship covers the root of the exhaust.
    exhaust->render();
    ship.render();
}

// --- PropIntroBoss ---------------------------------------------------------------

PropIntroBoss::PropIntroBoss() {
    setSkin(findSkin("introBoss:0"));
    wingFrames = findTexture("chickenWings");
    wings.setSkin(wingFrames->skins[0]);
    phase = effectRandom();
}

PropIntroBoss::~PropIntroBoss() = default;

void PropIntroBoss::tick(double time, double dt) {
    // One cycle a second drives the bobbing, the stretching and the wings together.
    phase = fraction(phase + float(dt));
    const float c = std::cos(kTwoPi * phase);
    // At the lowest point c is 1 and s is 1.03125: the boss is about 3% wider and 3% flatter.
    // Multiplying one axis and dividing the other keeps the area constant.
    const float s = 1.0f + c / 32.0f;
    // Position and scale are overwritten in each tick, so a script has to move the boss through
    // basePosition and baseScale.
    position = basePosition + D3DXVECTOR3(0.0f, -4.0f * c, 0.0f);
    scale = D3DXVECTOR3(baseScale * s, baseScale / s, 1.0f);
    invalidate();
    wings.setSkin(wingFrames->skins[size_t(rockingFrame(phase, frameCount(wingFrames)))]);
    wings.position = position;
    wings.rotation = rotation;
    wings.scale = scale;
    wings.invalidate();
    QelBase::tick(time, dt);
}

void PropIntroBoss::render() {
    if (bHidden)
        return;
    wings.render();
    Renderable::render();
}

// --- PropComet -------------------------------------------------------------------

PropComet::PropComet(const D3DXVECTOR3& start, float heading, float speed) : heading(heading), speed(speed) {
    setSkin(findSkin("comet:0"));
    tail.setSkin(findSkin("cometTail:0"));
    position = start;
    rotation.z = kTwoPi * effectRandom();
    flickerPhase = kTwoPi * effectRandom();
    // Between 0.25 and 0.5 radians a second, in either direction.
    spinRate = 0.25f + 0.25f * effectRandom();
    if (effectRandom() < 0.5f)
        spinRate = -spinRate;
    invalidate();
}

PropComet::~PropComet() = default;

void PropComet::tick(double time, double dt) {
    const D3DXVECTOR3 direction(std::cos(heading), std::sin(heading), 0.0f);
    position += direction * (speed * float(dt));
    rotation.z += spinRate * float(dt);
    // At 64 radians a second the tail flickers about ten times a second; fmod keeps the phase
    // small, so float precision does not suffer over time.
    flickerPhase = std::fmod(flickerPhase + 64.0f * float(dt), kTwoPi);
    invalidate();

    // The tail grows with the comet: at scale 1 it is drawn at 2.6, with its centre 156 units
    // along the heading. The flicker changes its length by up to 10% and leaves its width alone.
    const float t = scale.x * 2.6f;
    const float f = 1.0f + 0.1f * std::cos(flickerPhase);
    tail.scale = D3DXVECTOR3(t * f, t, 1.0f);
    tail.rotation = D3DXVECTOR3(0.0f, 0.0f, heading);
    tail.position = position + direction * (60.0f * t);
    tail.invalidate();

    // Gone once the tail has left the view on the side the comet is heading for.
    if (!tail.bVisible && theQel->currentContext && theQel->currentContext->camera) {
        // A comet that starts outside the view is invisible too, so the direction has to count:
        // one left of x0 and flying right fails both x tests and lives on. In this rectangle y0 is
        // the top edge and y1 the bottom.
        const Rect view = theQel->currentContext->camera->visibleRect(0.0f);
        if ((position.x > view.x1 && direction.x >= 0.0f) || (position.x < view.x0 && direction.x <= 0.0f) ||
            (position.y > view.y0 && direction.y >= 0.0f) || (position.y < view.y1 && direction.y <= 0.0f))
            bDead = true;
    }
    QelBase::tick(time, dt);
}

void PropComet::render() {
    if (bHidden)
        return;
    Renderable::render();
    tail.render();
}

// --- PropFlyingSaucer ------------------------------------------------------------

PropFlyingSaucer::PropFlyingSaucer() {
    frames = findTexture("flyingSaucer");
    phase = effectRandom();
    frame = cyclingFrame(phase, frameCount(frames));
    setSkin(frames->skins[size_t(frame)]);
}

PropFlyingSaucer::~PropFlyingSaucer() = default;

void PropFlyingSaucer::tick(double time, double dt) {
    // Two cycles a second. Only the frame changes here; the cutscene's script moves the saucer.
    phase = fraction(phase + 2.0f * float(dt));
    const int next = cyclingFrame(phase, frameCount(frames));
    // The skin is set only when the frame changes, which relies on the constructor having stored
    // the first one.
    if (next != frame) {
        frame = next;
        setSkin(frames->skins[size_t(frame)]);
    }
    QelBase::tick(time, dt);
}

// --- PropAsteroidLava ------------------------------------------------------------

PropAsteroidLava::PropAsteroidLava(const D3DXVECTOR3& start, const D3DXVECTOR3& velocity) : velocity(velocity) {
    frames = findTexture("asteroidLava");
    phase = effectRandom();
    // Between half a cycle and one cycle a second, so neighbouring asteroids drift apart in their
    // animation.
    frameRate = 0.5f + 0.5f * effectRandom();
    position = start;
    setSkin(frames->skins[size_t(cyclingFrame(phase, frameCount(frames)))]);
    invalidate();
}

PropAsteroidLava::~PropAsteroidLava() = default;

void PropAsteroidLava::tick(double time, double dt) {
    // Moves in a straight line for as long as it is ticked; unlike the comet, it does not mark
    // itself dead.
    position += velocity * float(dt);
    phase = fraction(phase + frameRate * float(dt));
    setSkin(frames->skins[size_t(cyclingFrame(phase, frameCount(frames)))]);
    invalidate();
    QelBase::tick(time, dt);
}

// --- PropFryingPan ---------------------------------------------------------------

PropFryingPan::PropFryingPan() {
    frames = findTexture("fryingPan");
    phase = effectRandom();
    setSkin(frames->skins[size_t(rockingFrame(phase, frameCount(frames)))]);
}

PropFryingPan::~PropFryingPan() = default;

void PropFryingPan::tick(double time, double dt) {
    // The pan rocks there and back once a second; its position is left to the caller.
    phase = fraction(phase + float(dt));
    setSkin(frames->skins[size_t(rockingFrame(phase, frameCount(frames)))]);
    QelBase::tick(time, dt);
}

// --- PropSpaceBurger -------------------------------------------------------------

PropSpaceBurger::PropSpaceBurger() {
    sprite0.setSkin(findSkin("spaceBurger:0"));
    sprite1.setSkin(findSkin("spaceBurger:1"));
    sprite0.bHidden = true;
    invalidate();
}

PropSpaceBurger::~PropSpaceBurger() = default;

void PropSpaceBurger::tick(double time, double dt) {
    // The sprites swap every two seconds: from 0 to 2 s sprite1 shows, matching the constructor,
    // and at 3 s sprite0 does. The choice follows the time passed in, so all burgers swap
    // together.
    const bool bEven = int64_t(time / 2.0) % 2 == 0;
    sprite0.bHidden = bEven;
    sprite1.bHidden = !bEven;
    QelBase::tick(time, dt);
}

void PropSpaceBurger::render() {
    if (bHidden)
        return;
    sprite0.render();
    sprite1.render();
}

// The two sprites have no place of their own and follow xform, so this must be called after any
// change to the burger's position, rotation or scale.
void PropSpaceBurger::invalidate() {
    Renderable::invalidate();
    sprite0.setPostXform(xform);
    sprite1.setPostXform(xform);
}

// --- PropYolk --------------------------------------------------------------------

PropYolk::PropYolk() {
    setSkin(findSkin("yolkWhite:0"));
    yolk.setSkin(findSkin("yolkYolk:0"));
    yolk.rotation.z = -kPi / 2.0f;
    yolk.invalidate();
}

PropYolk::~PropYolk() = default;

void PropYolk::tick(double time, double dt) {
    spinRate.tick(time, dt);
    // Set from outside, the wobble fades by 0.25 a second, so a value of 1 takes four seconds to
    // die away.
    wobble = std::max(0.0f, wobble - 0.25f * float(dt));
    const float c = float(std::cos(16.0 * time));
    // At full wobble the white stretches by up to 15% and the yolk by 7%. The other axis is
    // divided by the same factor, so each keeps its area around a base scale of 0.5.
    const float a = 1.0f + 0.15f * wobble * c;
    const float b = 1.0f + 0.07f * wobble * c;
    scale = D3DXVECTOR3(0.5f * a, 0.5f / a, 0.5f);
    rotation.z += spinRate.value * float(dt);
    invalidate();
    // Position is copied but rotation is not: the white spins while the yolk keeps its quarter
    // turn.
    yolk.position = position;
    yolk.scale = D3DXVECTOR3(0.5f * b, 0.5f / b, 0.5f);
    yolk.invalidate();
    QelBase::tick(time, dt);
}

void PropYolk::render() {
    if (bHidden)
        return;
    yolk.render();
    Renderable::render();
}

// --- PropYolkBeam ----------------------------------------------------------------

PropYolkBeam::PropYolkBeam() {
    mesh = new TaperQuad;
    mesh->setTextureFrom(findFrame("taperBeamYolk:0"));
    mesh->bTexCoordsFromPosition = true;
    setSkin(mesh);
    // The mesh is built for this beam alone and marked as owned, so the destructor has no delete
    // for it.
    bOwnsSkin = true;
    flareFrom = new Renderable;
    flareFrom->setSkin(findSkin("flareSmall:3"));
    append(flareFrom);
    flareTo = new Renderable;
    flareTo->setSkin(findSkin("flareSmall:3"));
    append(flareTo);
}

PropYolkBeam::~PropYolkBeam() = default;

// The mesh lies along x around its centre, so the prop goes to the midpoint and is turned towards
// the far end. From (0, 0) to (300, 400) the length is 500, the centre (150, 200) and the angle
// about 53 degrees. Width is read here, so it must be set beforehand.
void PropYolkBeam::setEnds(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
    const D3DXVECTOR3 d = to - from;
    length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    startWidth = 16.0f * width;
    endWidth = 32.0f * width;
    mesh->buildLinear(length, startWidth, endWidth);
    position = (from + to) * 0.5f;
    rotation.z = std::atan2(d.y, d.x);
    invalidate();
    // The flares get the ends in the same coordinates as the beam itself, not relative to its
    // centre.
    flareFrom->position = from;
    flareFrom->invalidate();
    flareTo->position = to;
    flareTo->invalidate();
}

void PropYolkBeam::tick(double time, double dt) {
    textureOffset = std::fmod(textureOffset + scrollRate * float(dt), 256.0f);
    // Set before the rebuild, so that the new geometry is made with the scrolled offset.
    mesh->texOffset.x = textureOffset;
    mesh->buildLinear(length, startWidth, endWidth);
    for (Renderable* flare : {flareFrom, flareTo}) {
        // A new random size in each tick, from 0.75 to 1.25 times the width, makes the ends
        // flicker.
        flare->setScaleXY(width * (0.75f + 0.5f * effectRandom()));
    }
    QelBase::tick(time, dt);
}

void PropYolkBeam::render() {
    if (bHidden)
        return;
    Renderable::render();
    // Draws the child flares after the beam, so they cover its ends.
    QelBase::render();
}

// --- PropIntroYolkStar -----------------------------------------------------------

PropIntroYolkStar::PropIntroYolkStar(int stage) : stage(stage) {
    // Frames 0 and 1 are shared by all stages and the stage's own frame follows from 2 on: stage 3
    // uses frame 5.
    base.setSkin(findSkin("introYolkStar:0"));
    overlay.setSkin(findSkin("introYolkStar:1"));
    // By name: under the 256 x 256 texture simulation its frames are mosaics, not quads.
    stageSprite.setSkin(findSkin(format("introYolkStar:%d", stage + 2)));
    overlayOffset.setValue(D3DXVECTOR3(46.0f, 24.0f, 0.0f));
    overlayTint.setValue(0.0f);
    overlay.position = overlayOffset.value;
    invalidate();
}

PropIntroYolkStar::~PropIntroYolkStar() = default;

void PropIntroYolkStar::tick(double time, double dt) {
    overlayOffset.tick(time, dt);
    overlay.position = overlayOffset.value;
    overlayTint.tick(time, dt);
    overlay.color = lerpColor(0xFFFFFFFF, 0xFFFF00FF, overlayTint.value);
    // The overlay moves within the star, so its local position changes first and the star's
    // transform is applied on top again.
    overlay.setPostXform(xform);
    QelBase::tick(time, dt);
}

void PropIntroYolkStar::render() {
    if (bHidden)
        return;
    // The overlay lies between the two other sprites, so the stage sprite can cover part of it as
    // it moves.
    base.render();
    overlay.render();
    stageSprite.render();
}

void PropIntroYolkStar::invalidate() {
    Renderable::invalidate();
    base.setPostXform(xform);
    overlay.setPostXform(xform);
    stageSprite.setPostXform(xform);
}
