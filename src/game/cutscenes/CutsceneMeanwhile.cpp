/*
 * Runs two kinds of scripted scene around a star, a bobbing sign and a camera glide.
 * CutsceneMeanwhile1 has a timeline of its own, whose cues drive the saucer, the beams, the sound
 * and the star's overlay. CutsceneMeanwhileSite turns the same set-up into constructor arguments,
 * so its subclasses mainly pass numbers and a table of lines. Props belong to the node they are
 * appended to; the member pointers only refer to them and must be cleared when that node is
 * emptied.
 */
#include "game/cutscenes/CutsceneMeanwhile.h"

#include <cmath>
#include <numbers>

#include "engine/media/Vector.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/cutscenes/CutsceneStory.h"
#include "game/menus/ContextBlender.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/GameObject.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/objects/SpeechBubble.h"
#include "game/objects/Starfield.h"
#include "language/LanguageKeys.h"

namespace {

constexpr float kFullTurn = 2 * std::numbers::pi_v<float>;

// The keys jump from 1X2 to 1X6 because the saucer speaks the three between them, through
// saucerSay.
constexpr StoryLine kMeanwhile1Lines[] = {
    {2.0, kNarrator, TEXT_CUTSCENEMEANWHILE1X1, 3.0},
    {6.0, kNarrator, TEXT_CUTSCENEMEANWHILE1X2, 3.0},
    {51.8, kNarrator, TEXT_CUTSCENEMEANWHILE1X6, 3.0},
};

// The Yolk-Star of a stage at (x, 0), appended to the scene.
PropIntroYolkStar* buildYolkStar(QelBase* scene, int stage, float x) {
    auto* star = new PropIntroYolkStar(stage);
    star->setPosition(x, 0, 0);
    scene->append(star);
    return star;
}

// The construction sign, flipped or not, appended to the scene.
Renderable* buildSign(QelBase* scene, const char* skin, bool bMirrored) {
    Renderable* sign = storySprite(skin);
    if (bMirrored)
        sign->setScale(-1, 1, 1);
    scene->append(sign);
    return sign;
}

// Bobbing by 4 units around its height once every 2 pi seconds.
void bobSign(Renderable* sign, float x, float y, double time) {
    // The cosine is 1 at time 0, so the sign starts at y + 4 and swings to y - 4.
    storyPlace(sign, D3DXVECTOR3(x, y + 4 * float(std::cos(time)), 0));
}

} // namespace

// --- The pizza saucer

CutsceneMeanwhile1::CutsceneMeanwhile1() : beamSound(findSound("yolkBeamSound")) {
    const float w2 = halfWidth();
    sceneNode->append(new Starfield(false));
    yolkStar = buildYolkStar(sceneNode, 0, 4.5f * w2);
    sign = buildSign(sceneNode, "underConstruction:0", true);
    actorLayer = new QelBase;
    sceneNode->append(actorLayer);
    // Once the camera is at 4 half widths, the view spans 3 to 5: the star at 4.5 stands right of
    // the centre and the sign at 4.1 near it.
    addCameraMove(4 * w2, 0, 0, 20.0, 2);
}

CutsceneMeanwhile1::~CutsceneMeanwhile1() {
    beamSound.stop();
}

// The saucer's position is read once, so a line has to fall while the saucer stands still, from
// 25.0 to 45.3 s. The three calls fit: 27.0 + 3, 34.0 + 5 and 42.3 + 3, the last ending just as
// the saucer backs off.
void CutsceneMeanwhile1::saucerSay(int key, double seconds) {
    // The pointer is null before 20 s and again after the actor layer is cleared.
    if (!saucer)
        return;
    auto* bubble = new SpeechBubble(0);
    bubble->position = saucer->position + D3DXVECTOR3(-20, 20, 0);
    bubble->scale = D3DXVECTOR3(-1, 1, 1);
    bubble->invalidate();
    bubble->setText(text(key), seconds);
    sceneNode->append(bubble);
    playSound("speechBeep");
}

void CutsceneMeanwhile1::beamFrom(float dx, float dy) {
    auto* beam = new PropYolkBeam;
    // The width goes first, because setEnds multiplies it into the beam's end widths.
    beam->width = 1.0f;
    // The far end, 4 half widths and 70 up, is also where the big beam starts at 47.3 s; the two
    // must be changed together.
    beam->setEnds(yolkStar->position + D3DXVECTOR3(dx, dy, 0), D3DXVECTOR3(4 * halfWidth(), 70, 0));
    actorLayer->append(beam);
}

void CutsceneMeanwhile1::tickContents(double time, double dt) {
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    const float t = float(time);

    bobSign(sign, 4.1f * w2, -0.75f * h2, time);
    playStoryLines(*this, kMeanwhile1Lines);
    // Created ahead of the move below, so that the move can place the new saucer in the same tick.
    if (at(20.0)) {
        saucer = new PropFlyingSaucer;
        actorLayer->append(saucer);
        playSoundAt(findSound("saucerEngine"), D3DXVECTOR3(-w2, 0, 0), 0, 0);
    }
    // Starts left of the final view, whose edge is at 3 half widths. The fraction passed is 0.5 at
    // 22.5 s and 1 at 25 s; afterwards the saucer stays put, as nothing places it until 45.3 s.
    if (duringInclusive(20.0, 25.0) && saucer)
        storyPlace(saucer, interpolateVector(D3DXVECTOR3(2.75f * w2, -100, 0),
                                             D3DXVECTOR3(4.1f * w2, -100, 0), (t - 20) / 5, 2));
    if (at(25.0))
        playSound("doorBell");
    if (at(27.0))
        saucerSay(TEXT_CUTSCENEMEANWHILE1X3, 3.0);
    // Offsets are relative to the star's centre; the overlay starts at (46, 24), set by the prop's
    // constructor.
    if (at(30.0))
        yolkStar->overlayOffset.setTarget(D3DXVECTOR3(-30, 55, 0));
    if (at(31.0))
        yolkStar->overlayOffset.setTarget(D3DXVECTOR3(-46, -75, 0));
    if (at(34.0))
        saucerSay(TEXT_CUTSCENEMEANWHILE1X4, 5.0);
    // At 1 the overlay is fully magenta; the cue at 49.8 s takes it back to white.
    if (at(40.0))
        yolkStar->overlayTint.setTarget(1.0f, 0);
    if (at(41.0))
        playSound("yolkBeamCharge");
    // Four beams follow one second apart, and the hum's frequency climbs with them from 0.5 to
    // 0.8. The channel is started only here; later cues just change its frequency until it is
    // stopped.
    if (at(42.3)) {
        beamFrom(-115, 115);
        beamSound.setFrequency(0.5f, 0);
        beamSound.play();
        saucerSay(TEXT_CUTSCENEMEANWHILE1X5, 3.0);
    }
    if (at(43.3)) {
        beamFrom(-103, 44);
        beamSound.setFrequency(0.6f, 0);
    }
    if (at(44.3)) {
        beamFrom(-42, 166);
        beamSound.setFrequency(0.7f, 0);
    }
    if (at(45.3)) {
        beamFrom(-11, 50);
        beamSound.setFrequency(0.8f, 0);
        findSound("saucerEngine")->playAt(1.5f);
    }
    // The retreat ends at (3.1 half widths, -100), the point the big beam is aimed at, so both
    // must be changed together.
    if (duringInclusive(45.3, 47.3) && saucer)
        storyPlace(saucer, interpolateVector(D3DXVECTOR3(4.1f * w2, -100, 0), D3DXVECTOR3(3.1f * w2, -100, 0),
                                             (t - 45.3f) / 2, 1));
    if (at(47.3)) {
        auto* bigBeam = new PropYolkBeam;
        bigBeam->width = 2.0f;
        bigBeam->setEnds(D3DXVECTOR3(4 * w2, 70, 0), D3DXVECTOR3(3.1f * w2, -100, 0));
        actorLayer->append(bigBeam);
        beamSound.setFrequency(1.25f, 0);
        if (saucer) {
            const D3DXVECTOR3 where = saucer->position;
            // Below detail level 1 only the ExplosionBurst is shown, so the hit can still be seen.
            if (effectDetail() >= 1) {
                sceneNode->append(
                    new SmokeBurst(15, where, 50, 150, 0, kFullTurn, 0.33, 0.5, 2.0f, 4.0f, 0xFFFFFFFF));
                sceneNode->append(new SparkFlare(20, where, 150, 300, 0, kFullTurn, 0, 0.5, 2.0f));
            }
            sceneNode->append(
                new ExplosionBurst(10, where, 10, 100, 0, kFullTurn, 0.4, 0.6, 3.0f, 4.0f, 0xFFFFFFFF));
        }
        playSound("explosionPlayer");
        blenderCamera()->shake(0.05, 1.5);
    }
    // Half a second after the hit, the saucer and all five beams are destroyed with the layer's
    // children. The pointer is cleared in the same step because it would dangle otherwise. The
    // bursts hang on sceneNode and play on.
    if (at(47.8)) {
        actorLayer->destroyChildren();
        saucer = nullptr;
        beamSound.stop();
    }
    if (at(49.8))
        yolkStar->overlayTint.setTarget(0.0f, 0);
    if (at(55.8))
        storyFadeOut();
    if (at(57.8))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}

// --- The narrated site

CutsceneMeanwhileSite::CutsceneMeanwhileSite(int stage, float starX, float signX, const char* signSkin,
                                             bool bSignMirrored, double glide,
                                             std::span<const StoryLine> lines, double fadeTime,
                                             double endTime)
    : signX(signX), lines(lines), fadeTime(fadeTime), endTime(endTime) {
    sceneNode->append(new Starfield(false));
    yolkStar = buildYolkStar(sceneNode, stage, starX);
    // The overlay moves from its initial offset to this one as the scene opens, without waiting
    // for a cue.
    yolkStar->overlayOffset.setTarget(D3DXVECTOR3(-30, 55, 0));
    sign = buildSign(sceneNode, signSkin, bSignMirrored);
    addCameraMove(starX, 0, 0, glide, 2);
}

CutsceneMeanwhileSite::~CutsceneMeanwhileSite() = default;

void CutsceneMeanwhileSite::tickContents(double time, double dt) {
    bobSign(sign, signX, -0.6f * halfHeight(), time);
    // The span does not own its lines: the table passed to the constructor must outlive the
    // cutscene, as the constexpr tables below do.
    playStoryLines(*this, lines);
    if (at(fadeTime))
        storyFadeOut();
    if (at(endTime))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}

namespace {

// Two lines play during the 20 s glide; the rest wait until the camera has arrived.
constexpr StoryLine kMeanwhile2[] = {
    {2.0, kNarrator, TEXT_CUTSCENEMEANWHILE2X1, 3.0},  {6.0, kNarrator, TEXT_CUTSCENEMEANWHILE2X2, 3.0},
    {20.0, kNarrator, TEXT_CUTSCENEMEANWHILE2X3, 4.0}, {25.0, kNarrator, TEXT_CUTSCENEMEANWHILE2X4, 4.0},
    {30.0, kNarrator, TEXT_CUTSCENEMEANWHILE2X5, 3.0}, {34.0, kNarrator, TEXT_CUTSCENEMEANWHILE2X6, 3.0},
};
constexpr StoryLine kMeanwhile3[] = {
    {2.0, kNarrator, TEXT_CUTSCENEMEANWHILE3X1, 3.0},  {6.0, kNarrator, TEXT_CUTSCENEMEANWHILE3X2, 3.0},
    {20.0, kNarrator, TEXT_CUTSCENEMEANWHILE3X3, 3.0}, {24.0, kNarrator, TEXT_CUTSCENEMEANWHILE3X4, 3.0},
    {28.0, kNarrator, TEXT_CUTSCENEMEANWHILE3X5, 4.0}, {33.0, kNarrator, TEXT_CUTSCENEMEANWHILE3X6, 4.0},
    {38.0, kNarrator, TEXT_CUTSCENEMEANWHILE3X7, 3.0},
};
// The glide takes 10 s here, and the first line starts as it ends.
constexpr StoryLine kMeanwhile4[] = {
    {10.0, kNarrator, TEXT_CUTSCENEMEANWHILE4X1, 3.0}, {14.0, kNarrator, TEXT_CUTSCENEMEANWHILE4X2, 3.0},
    {18.0, kNarrator, TEXT_CUTSCENEMEANWHILE4X3, 4.0}, {23.0, kNarrator, TEXT_CUTSCENEMEANWHILE4X4, 3.0},
    {27.0, kNarrator, TEXT_CUTSCENEMEANWHILE4X5, 3.0}, {31.0, kNarrator, TEXT_CUTSCENEMEANWHILE4X6, 3.0},
    {35.0, kNarrator, TEXT_CUTSCENEMEANWHILE4X7, 3.0}, {40.0, kNarrator, TEXT_CUTSCENEMEANWHILE4X8, 3.0},
};

} // namespace

// The fade comes two seconds after the last line ends, and the end two seconds after that: 34 + 3
// = 37, then 39 and 41. The other two sites keep the same spacing, so a longer text means moving
// both times.
CutsceneMeanwhile2::CutsceneMeanwhile2()
    : CutsceneMeanwhileSite(1, 4 * halfWidth(), 3.6f * halfWidth(), "underConstruction:0", true, 20.0,
                            kMeanwhile2, 39.0, 41.0) {}

CutsceneMeanwhile2::~CutsceneMeanwhile2() = default;

CutsceneMeanwhile3::CutsceneMeanwhile3()
    : CutsceneMeanwhileSite(2, 4 * halfWidth(), 3.6f * halfWidth(), "underConstruction:0", true, 20.0,
                            kMeanwhile3, 43.0, 45.0) {}

CutsceneMeanwhile3::~CutsceneMeanwhile3() = default;

// The camera glides to the left this time, but the sign keeps its place 0.4 half widths left of
// the star.
CutsceneMeanwhile4::CutsceneMeanwhile4()
    : CutsceneMeanwhileSite(3, -2 * halfWidth(), -2.4f * halfWidth(), "grandOpening:0", false, 10.0,
                            kMeanwhile4, 45.0, 47.0) {
    music = storyMusic("musicYolk");
}

CutsceneMeanwhile4::~CutsceneMeanwhile4() = default;
