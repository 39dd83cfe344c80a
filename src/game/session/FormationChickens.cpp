// The chicken-only special waves: the carousel, the fly-through streams, the falling
// carriers, the roaming formations and the huddle.
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "game/enemies/Chicken.h"
#include "game/enemies/EnemyGroup.h"
#include "game/objects/MotionSequencer.h"
#include "game/session/FormationBuilder.h"
#include "game/session/GameController.h"
#include "language/Language.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// The running skin of the roaming formations and the huddle: 0, 3, ... 21, then 1,
// 4, ... 22, then 1 again.
int32_t nextSkin(int32_t skin) { return skin + 3 >= 24 ? 1 : skin + 3; }

} // namespace

// ---------------------------------------------------------------------------
// Carousel

EnemyGroup* FormationBuilder::createGreatBall(int32_t circles, int32_t refills) {
    waveTitles(TEXT_WAVECAROUSEL);
    EnemyGroup* outer = plainGroup();
    // The rings' slots are relative to this group, so placing it at y 50 lifts the whole carousel
    // and its spin carries every seated chicken around.
    placeAt(outer, D3DXVECTOR3(0, 50.0f, 0), 0.0f);
    spin(outer, 0.0f, -1.0f);
    if (!(circles <= 4)) qelAssertFailed("circles<=4", "GameController::createGreatBall", __FILE__, 854);
    for (int32_t c = 0; c < circles; ++c) {
        // The rings hold 8, 12, 16 and 20 chickens at radii 100, 150, 200 and 250, so outer rings
        // are longer but not much sparser.
        const int32_t n = 8 + 4 * c;
        const float radius = 100.0f + 50.0f * float(c);
        const int32_t skin = 3 * c;
        // Even rings enter from the right and odd ones from the left; rings 2 and 3 also start
        // above the screen. With w 400 and h 300, ring 0 enters at (440, 0) and ring 3 at (-440,
        // 330).
        const float side = c % 2 == 0 ? 1.0f : -1.0f;
        const D3DXVECTOR3 entry(1.1f * w * side, c >= 2 ? 1.1f * h : 0.0f, 0);
        const D3DXVECTOR3 entryTangent(-200.0f * side, 200.0f, 0);
        // With a limit of one active member, the refill sets of a ring come one after another,
        // while the rings themselves run side by side in the outer group.
        EnemyGroupLimited* ring = limited(1);
        outer->addMember(ring);
        for (int32_t r = 0; r < refills; ++r) {
            // The initial delay lets the rings fill from the inside out: ring 2 waits 4 s. The
            // refill sets of a ring carry the same delay as its first set.
            EnemyGroupStaggered* set = staggered(2.0 * c, 0.25, 0.25);
            ring->addMember(set);
            for (int32_t j = 0; j < n; ++j) {
                const float a = kTwoPi * float(j) / float(n);
                const D3DXVECTOR3 slot(radius * std::cos(a), radius * std::sin(a), 0);
                Chicken* chick = chicken();
                chick->setBank(true);
                chick->setSkinEnum(skin);
                set->addMember(chick);
                // The slot also serves as its own end tangent, so a chicken arrives moving
                // outwards from the centre, more strongly in the larger rings.
                flightIn(chick, 0.5f, {{entry, entryTangent}, {slot, slot}});
            }
        }
    }
    return outer;
}

// ---------------------------------------------------------------------------
// Fly-through waves

EnemyGroupLimited* FormationBuilder::createAcrobatics(int32_t count, float speed, bool bMirrorX, bool bMirrorY) {
    waveTitles(TEXT_WAVEACROBATICS);
    // One stream is active at a time, so the four corners take turns.
    EnemyGroupLimited* streams = limited(1);
    for (float s1 : {1.0f, -1.0f}) {
        for (float s2 : {1.0f, -1.0f}) {
            // Unmirrored, the streams start at the corners (1, 1), (1, -1), (-1, -1) and (-1, 1)
            // in signs of x and y. Mirroring changes which corner comes first, not the set of
            // four.
            const float X = bMirrorX ? -s1 : s1;
            const float Y = bMirrorY ? -s1 * s2 : s1 * s2;
            // With both mirrors on, the paths would lie exactly on the unmirrored ones flown in
            // another order; the shift of 50 to the right keeps them apart.
            const float off = bMirrorX && bMirrorY ? 50.0f : 0.0f;
            EnemyGroupStaggered* stream = staggered(0.0, 0.25, 0.25);
            streams->addMember(stream);
            for (int32_t j = 0; j < count; ++j) {
                Chicken* c = chicken();
                c->motionSequencer->setKillWhenDone(true);
                // The first two chickens of each stream stand out by their skins, 15 and 18; the
                // followers have skin 0.
                c->setSkinEnum(j == 0 ? 15 : j == 1 ? 18 : 0);
                stream->addMember(c);
                // For X and Y 1, w 400 and h 300 the path runs (440, 330), (-200, 0), (-200, 225),
                // (200, -225), (200, 0), (-440, -330): in at one corner, through two loops and out
                // at the opposite one.
                bezierPath(c, speed, false,
                           {{D3DXVECTOR3(1.1f * w * X + off, 1.1f * h * Y, 0), D3DXVECTOR3(-200.0f * X, -200.0f * Y, 0)},
                            {D3DXVECTOR3(off - 0.5f * w * X, 0, 0), D3DXVECTOR3(-200.0f * X, 0, 0)},
                            {D3DXVECTOR3(off - 0.5f * w * X, 0.75f * h * Y, 0), D3DXVECTOR3(200.0f * X, 0, 0)},
                            {D3DXVECTOR3(0.5f * w * X + off, -0.75f * h * Y, 0), D3DXVECTOR3(200.0f * X, 0, 0)},
                            {D3DXVECTOR3(0.5f * w * X + off, 0, 0), D3DXVECTOR3(-200.0f * X, 0, 0)},
                            {D3DXVECTOR3(off - 1.1f * w * X, -1.1f * h * Y, 0), D3DXVECTOR3(-200.0f * X, -200.0f * Y, 0)}},
                           -1.0f);
            }
        }
    }
    return streams;
}

// Four streams take turns circling the centre. sA chooses the side they enter from and sB whether
// they start high or low, which together also set the turning direction.
EnemyGroupLimited* FormationBuilder::createSurrounded(int32_t count, float speed) {
    waveTitles(TEXT_WAVESURROUNDED);
    gc.showZone(D3DXVECTOR3(0, 0, 0), 100.0f, true);
    EnemyGroupLimited* streams = limited(1);
    for (float sA : {1.0f, -1.0f}) {
        for (float sB : {1.0f, -1.0f}) {
            EnemyGroupStaggered* stream = staggered(0.0, 0.25, 0.25);
            streams->addMember(stream);
            for (int32_t j = 0; j < count; ++j) {
                Chicken* c = chicken();
                c->motionSequencer->setKillWhenDone(true);
                stream->addMember(c);
                // The turns tighten from 0.8 to 0.65 to 0.5 of h, and the tangents shrink from 400
                // to 200 with them. For sA and sB 1 the chickens enter at the upper left, circle
                // clockwise and leave on the right.
                bezierPath(c, speed, false,
                           {{D3DXVECTOR3(-1.1f * w * sA, 0.8f * h * sB, 0), D3DXVECTOR3(0, 0, 0)},
                            {D3DXVECTOR3(0, 0.8f * h * sB, 0), D3DXVECTOR3(400.0f * sA, 0, 0)},
                            {D3DXVECTOR3(0, -0.8f * h * sB, 0), D3DXVECTOR3(-400.0f * sA, 0, 0)},
                            {D3DXVECTOR3(0, 0.65f * h * sB, 0), D3DXVECTOR3(300.0f * sA, 0, 0)},
                            {D3DXVECTOR3(0, -0.65f * h * sB, 0), D3DXVECTOR3(-300.0f * sA, 0, 0)},
                            {D3DXVECTOR3(0, 0.5f * h * sB, 0), D3DXVECTOR3(200.0f * sA, 0, 0)},
                            {D3DXVECTOR3(1.1f * w * sA, 0.5f * h * sB, 0), D3DXVECTOR3(0, 0, 0)}},
                           -1.0f);
            }
        }
    }
    return streams;
}

// Each repeat is a set of four rows that overlap in time, and the limited outer group holds the
// next set back until the current one is through.
EnemyGroupLimited* FormationBuilder::createHarmonics(int32_t repeats) {
    waveTitles(TEXT_WAVEHARMONICS);
    gc.showZone(D3DXVECTOR3(0, -0.5f * h, 0), 100.0f, true);
    EnemyGroupLimited* sets = limited(1);
    for (int32_t n = 0; n < repeats; ++n) {
        EnemyGroup* rows = plainGroup();
        sets->addMember(rows);
        for (int32_t k = 0; k < 4; ++k) {
            // Rows alternate in direction: even rows fly from left to right, odd rows from right
            // to left.
            const float s = k % 2 == 0 ? 1.0f : -1.0f;
            const float y = 100.0f * float(k);
            const D3DXVECTOR3 t(55.0f * s, 0, 0);
            // Rows start 3 s apart. The 12 chickens of a row need 2.75 s to be released, so one
            // row is out just before the next begins.
            EnemyGroupStaggered* row = staggered(3.0 * k, 0.25, 0.25);
            rows->addMember(row);
            for (int32_t j = 0; j < 12; ++j) {
                Chicken* c = chicken();
                c->setBank(true);
                c->motionSequencer->setKillWhenDone(true);
                row->addMember(c);
                // The path is a W with two dips and a peak between them. For row 0 with w 400 and
                // h 300 it runs (-440, 0), (-200, -240), (0, 75), (200, -240), (440, 0); each
                // further row lies 100 higher.
                bezierPath(c, 0.2f, true,
                           {{D3DXVECTOR3(-1.1f * w * s, y, 0), t},
                            {D3DXVECTOR3(-0.5f * w * s, y - 0.8f * h, 0), t},
                            {D3DXVECTOR3(0, y + 0.25f * h, 0), t},
                            {D3DXVECTOR3(0.5f * w * s, y - 0.8f * h, 0), t},
                            {D3DXVECTOR3(1.1f * w * s, y, 0), t}},
                           -1.0f);
            }
        }
    }
    return sets;
}

// ---------------------------------------------------------------------------
// Descending waves

// A plain group from (x, top) falling straight to (x, bottom) at `speed` units per
// second, removed at the end of its fall.
EnemyGroup* FormationBuilder::fallingCarrier(float x, float top, float bottom, float speed) {
    EnemyGroup* carrier = plainGroup();
    placeAt(carrier, D3DXVECTOR3(x, top, 0), 0.0f);
    carrier->motionSequencer->setKillWhenDone(true);
    // The target keeps the start's x, which makes the fall vertical. This is the carrier's only
    // mover, so its end is what triggers the removal requested above.
    moveTo(carrier, speed, false, D3DXVECTOR3(x, bottom, 0));
    return carrier;
}

// Each column is a falling carrier with a short line of chickens. One phase angle per column sets
// its x by the cosine and its size and heading by the angle itself, so successive columns trace a
// wave down the screen.
EnemyGroupStaggered* FormationBuilder::createChickenWave(int32_t columns, float interval, float speed,
                                                         float phaseSpan) {
    waveTitles(TEXT_WAVECHICKENWAVE);
    EnemyGroupStaggered* wave = staggered(0.0, interval, interval);
    for (int32_t i = 0; i < columns; ++i) {
        // The last column lands exactly on phaseSpan. This needs at least two columns, since the
        // divisor is columns - 1.
        const float phi = phaseSpan * float(i) / float(columns - 1);
        const float x = 0.8f * w * std::cos(phi);
        EnemyGroup* carrier = fallingCarrier(x, 1.1f * h, -1.1f * h, speed);
        // One to four chickens: phi 0 gives 1, a quarter turn gives 1 + 3 = 4. The factor 3.2
        // instead of 3 lets columns near the peak reach 4 as well, from a sine of about 0.94.
        const int32_t n = 1 + int32_t(3.2f * std::fabs(std::sin(phi)));
        for (int32_t k = 0; k < n; ++k) {
            Chicken* c = chicken();
            carrier->addMember(c);
            c->setBank(true);
            // The line is centred on its carrier with 70 units between chickens: four of them sit
            // at -105, -35, 35 and 105. Group alpha 1 makes these positions relative to the
            // carrier from the start, with no flight in.
            c->motionSequencer->setRelOutput(D3DXVECTOR3((float(k) - float(n - 1) * 0.5f) * 70.0f, 0, 0), phi + kPi,
                                             1.0f);
        }
        wave->addMember(carrier);
    }
    return wave;
}

// Each squad is a carrier with two leaders dropping in from above and four wings climbing from
// below, released every 3 s. All six meet in slots on the carrier while it is already falling.
EnemyGroupStaggered* FormationBuilder::createReinforcements(int32_t squads, float speed) {
    waveTitles(TEXT_WAVEREINFORCEMENTS);
    EnemyGroupStaggered* wave = staggered(0.0, 3.0, 3.0);
    for (int32_t q = 0; q < squads; ++q) {
        const float x0 = w * (getF(1.6f) - 0.8f);
        // The carrier goes down to -1.3 h, further than in the chicken wave, because its slots
        // reach up to 50 units above its centre.
        EnemyGroup* carrier = fallingCarrier(x0, 1.1f * h, -1.3f * h, speed);
        for (int32_t k = 0; k < 2; ++k) {
            const float kf = float(k);
            Chicken* leader = chicken();
            leader->setBank(true);
            carrier->addMember(leader);
            // The first leader takes the slot at y -50 at speed 0.4, the second the slot at 50 at
            // speed 0.3 and from 100 units higher, so they arrive in order.
            flightIn(leader, 0.4f - 0.1f * kf,
                     {{D3DXVECTOR3(x0, 1.2f * h + 100.0f * kf, 0), D3DXVECTOR3(0, -200.0f, 0)},
                      {D3DXVECTOR3(0, 100.0f * kf - 50.0f, 0), D3DXVECTOR3(0, -2.0f, 0)}});
        }
        for (int32_t r = 0; r < 2; ++r) {
            const float rf = float(r);
            for (float s : {-1.0f, 1.0f}) {
                Chicken* wing = chicken();
                wing->setBank(true);
                carrier->addMember(wing);
                // The point where a wing turns from its climb to its slot. For s 1 it is on the
                // left, for s -1 on the right, the same side as the wing's slot.
                const D3DXVECTOR3 side(-0.9f * w * s, -100.0f * rf, 0);
                const D3DXVECTOR3 up(0, 200.0f, 0);
                bezierPath(wing, 0.75f, true, {{D3DXVECTOR3(side.x, -1.1f * h - 100.0f * rf, 0), up}, {side, up}},
                           -1.0f);
                // Starts at the point and with the tangent the climb ended on, so the two queued
                // movers join without a kink. The first stays on the play field; only this one
                // leads into the carrier's frame.
                flightIn(wing, 0.75f - 0.1f * rf,
                         {{side, up}, {D3DXVECTOR3(-40.0f * (rf + 1.0f) * s, 50.0f * rf, 0), D3DXVECTOR3(0, -2.0f, 0)}});
            }
        }
        wave->addMember(carrier);
    }
    return wave;
}

// ---------------------------------------------------------------------------
// Roaming formations

EnemyGroupBezier* FormationBuilder::roamingGroup(int32_t index, float speed) {
    auto* group = create<EnemyGroupBezier>([&](EnemyGroupBezier& g) {
        g.construct(speed, false, 200.0f, -0.8f * w, 0.8f * w, -0.1f * h, 0.75f * h);
    });
    // Three starting places in turn: with w 400, indices 0, 1 and 2 give x -300, 0 and 300, and
    // index 3 starts at -300 again.
    const float x = -0.75f * w + 1.5f * w * float(index % 3) / 2.0f;
    // Takes one random draw per group for the heading, before the draws of the next formation.
    group->motionSequencer->setRelOutput(D3DXVECTOR3(x, 0.5f * h, 0), getF(kTwoPi), 0.0f);
    return group;
}

// Every formation is a triangle of six chickens in one skin that assembles on a roaming group,
// with at most maxActive formations out at once.
EnemyGroupLimited* FormationBuilder::createGeometry(int32_t count, int32_t maxActive, float speed) {
    waveTitles(TEXT_WAVEGEOMETRY);
    EnemyGroupLimited* formations = limited(maxActive);
    // Apex, middle row, base row; each row left to right.
    struct Place {
        D3DXVECTOR3 entry;
        D3DXVECTOR3 slot;
    };
    // The slots form rows of one, two and three, 60 units apart in y and 80 in x. The apex enters
    // from 1.5 h, higher than the others at 1.1 h.
    const Place places[6] = {
        {D3DXVECTOR3(0, 1.5f * h, 0), D3DXVECTOR3(0, 60.0f, 0)},
        {D3DXVECTOR3(-0.5f * w, 1.1f * h, 0), D3DXVECTOR3(-40.0f, 0, 0)},
        {D3DXVECTOR3(0.5f * w, 1.1f * h, 0), D3DXVECTOR3(40.0f, 0, 0)},
        {D3DXVECTOR3(-1.1f * w, 1.1f * h, 0), D3DXVECTOR3(-80.0f, -60.0f, 0)},
        {D3DXVECTOR3(0, 1.1f * h, 0), D3DXVECTOR3(0, -60.0f, 0)},
        {D3DXVECTOR3(1.1f * w, 1.1f * h, 0), D3DXVECTOR3(80.0f, -60.0f, 0)},
    };
    int32_t skin = 0;
    for (int32_t i = 0; i < count; ++i) {
        EnemyGroupBezier* formation = roamingGroup(i, speed);
        for (const Place& place : places) {
            Chicken* c = chicken();
            c->setBank(true);
            c->setSkinEnum(skin);
            formation->addMember(c);
            // The chickens dive in from above and end with an upward tangent, so each swings up
            // into its slot from below.
            flightIn(c, 0.5f, {{place.entry, D3DXVECTOR3(0, -200.0f, 0)}, {place.slot, D3DXVECTOR3(0, 200.0f, 0)}});
        }
        formations->addMember(formation);
        skin = nextSkin(skin);
    }
    return formations;
}

EnemyGroupLimited* FormationBuilder::createSquareDancing(int32_t count, int32_t maxActive, float speed,
                                                         int32_t columns, int32_t rows) {
    waveTitles(TEXT_WAVESQUAREDANCING);
    EnemyGroupLimited* formations = limited(maxActive);
    // About a quarter of the width, halved twice as an integer. Since u + v runs from -2 to 2, the
    // entry points spread over the whole width: with fovW 800, q is 200 and x goes from -400 to
    // 400.
    const float q = float(int32_t(fovW) / 2 / 2);
    const float C = float(columns);
    const float R = float(rows);
    int32_t skin = 0;
    for (int32_t i = 0; i < count; ++i) {
        EnemyGroupBezier* formation = roamingGroup(i, speed);
        for (int32_t r = 0; r < rows; ++r) {
            // Rows run from v 1 at the top to -1 at the bottom, columns likewise from u -1 to 1:
            // three rows give 1, 0 and -1. Both divisors need at least two rows and two columns.
            const float v = 1.0f - 2.0f * float(r) / (R - 1.0f);
            for (int32_t c = 0; c < columns; ++c) {
                const float u = 2.0f * float(c) / (C - 1.0f) - 1.0f;
                Chicken* chick = chicken();
                chick->setBank(true);
                chick->setSkinEnum(skin);
                formation->addMember(chick);
                // The grid grows with the counts: four columns put the outer slots at x -80 and
                // 80. Upper rows start higher, 100 units per row, so rows stay separate on the way
                // in.
                flightIn(chick, 0.35f,
                         {{D3DXVECTOR3((u + v) * q, 1.1f * h + 100.0f * (R - float(r)), 0), D3DXVECTOR3(0, 0, 0)},
                          {D3DXVECTOR3(20.0f * C * u, 20.0f * R * v, 0), D3DXVECTOR3(-200.0f * u, 0, 0)}});
            }
        }
        formations->addMember(formation);
        skin = nextSkin(skin);
    }
    return formations;
}

// ---------------------------------------------------------------------------
// Huddle

EnemyGroupLimited* FormationBuilder::createHuddle(int32_t huddleCount, int32_t maxActive, int32_t chickensPerHuddle,
                                                  float radius) {
    waveTitles(TEXT_WAVEHUDDLE);
    EnemyGroupLimited* huddles = limited(maxActive);
    const int32_t n = chickensPerHuddle;
    // Rounded down, so with an odd count the second half is larger: 5 chickens split into 2 and 3.
    // A single chicken gives m 0 and takes only the second formula below, which divides by n - m.
    const int32_t m = n / 2;
    int32_t skin = 0;
    for (int32_t ring = 0; ring < huddleCount; ++ring) {
        EnemyGroup* group = plainGroup();
        spin(group, 0.0f, 0.5f);
        // Two separate statements fix the order of the draws, x before y. As arguments of one call
        // their order would be left to the compiler and could differ between hosts.
        const float x0 = getF(1.5f);
        const float y0 = getF(1.0f);
        // Centres lie within three quarters of w to either side and from -0.25 h to 0.75 h, which
        // favours the upper screen.
        placeAt(group, D3DXVECTOR3(w * (x0 - 0.75f), h * (y0 - 0.25f), 0), 0.0f);
        for (int32_t i = 0; i < n; ++i) {
            const float a = kTwoPi * float(i) / float(n);
            Chicken* c = chicken();
            c->setBank(true);
            c->setSkinEnum(skin);
            group->addMember(c);
            // The entry point sweeps from right to left and back: for 8 chickens u is 1.1, 0.55,
            // 0, -0.55, -1.1, -0.55, 0, 0.55. With w 400 that is x 220 down to -220 and back.
            const float u = i < m ? 1.1f - 2.2f * float(i) / float(m) : 2.2f * float(i - m) / float(n - m) - 1.1f;
            // The end tangent is the slot's direction turned by half a turn, so each chicken
            // arrives heading towards the ring's centre.
            flightIn(c, 0.35f,
                     {{D3DXVECTOR3(u * (w / 2.0f), 1.1f * h, 0), D3DXVECTOR3(200.0f * u, -200.0f, 0)},
                      {D3DXVECTOR3(radius * std::cos(a), radius * std::sin(a), 0),
                       D3DXVECTOR3(200.0f * std::cos(a + kPi), 200.0f * std::sin(a + kPi), 0)}});
        }
        huddles->addMember(group);
        // The skin changes once per huddle, so the chickens of one ring match and neighbouring
        // rings differ.
        skin = nextSkin(skin);
    }
    return huddles;
}
