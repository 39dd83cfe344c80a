// The three standard formations: an 8 x 4 grid of slots on a group that sways left
// and right, the chickens flying into their slots from outside the screen. Columns and
// rows come in refills, one set of a column or row awake at a time.
#include <algorithm>

#include "game/enemies/Chicken.h"
#include "game/enemies/EnemyGroup.h"
#include "game/objects/MotionSequencer.h"
#include "game/session/FormationBuilder.h"

namespace {

constexpr int32_t kLastSkin = 24;
constexpr float kSwaySpeed = 25.0f;

// Eight columns from -250 to 250, 500/7 or about 71.4 apart.
float slotX(int32_t column) { return -250.0f + 500.0f * float(column) / 7.0f; }
// Row 0 is the top one at 220 and row 3 the lowest at 20.
float slotY(float row) { return 220.0f - 200.0f * row / 3.0f; }

} // namespace

// The outer group swaying between two targets, starting from where it is.
EnemyGroup* FormationBuilder::swayingGroup(float firstX, float secondX) {
    EnemyGroup* outer = plainGroup();
    // Looping repeats the two moves below; without it the sway would stop at secondX.
    outer->motionSequencer->setLooping(true);
    moveTo(outer, kSwaySpeed, false, D3DXVECTOR3(firstX, 0, 0));
    moveTo(outer, kSwaySpeed, false, D3DXVECTOR3(secondX, 0, 0));
    return outer;
}

EnemyGroup* FormationBuilder::createColumnFormation(int32_t refills) {
    EnemyGroup* outer = swayingGroup(100.0f, -100.0f);
    for (int32_t i = 0; i < 8; ++i) {
        // k counts from the nearer edge, 0 for the outer columns to 3 for the two in the middle (i
        // = 5 gives 7 - 5 = 2), and s is the side: a column flies in from the edge it is closer
        // to.
        const int32_t k = i < 4 ? i : 7 - i;
        const float s = i < 4 ? -1.0f : 1.0f;
        const float kf = float(k);
        EnemyGroupLimited* column = limited(1);
        outer->addMember(column);
        int32_t skin = Chicken::planetSkinEnum();
        for (int32_t r = 0; r < refills; ++r) {
            // The middle columns start first: k = 3 waits 0, k = 0 waits 1.5.
            EnemyGroupStaggered* set = staggered(double(3 - k) * 0.5, 0.25, 0.25);
            column->addMember(set);
            for (int32_t j = 0; j < 4; ++j) {
                Chicken* c = chicken();
                c->setSkinEnum(skin);
                set->addMember(c);
                flightIn(c, 0.5f,
                         {{D3DXVECTOR3(0.55f * fovW * s, 200.0f - 200.0f * kf / 3.0f, 0),
                           D3DXVECTOR3(-50.0f * kf * s, -50.0f * kf, 0)},
                          {D3DXVECTOR3(slotX(i), slotY(float(j)), 0), D3DXVECTOR3(0, 100.0f, 0)}});
            }
            // Each refill wears the next skin; the cap holds long chains of refills at kLastSkin.
            skin = std::min(skin + 1, kLastSkin);
        }
    }
    return outer;
}

EnemyGroup* FormationBuilder::createRowFormation(int32_t refills) {
    EnemyGroup* outer = swayingGroup(100.0f, -100.0f);
    for (int32_t r = 0; r < 4; ++r) {
        const float g = float(r) / 3.0f;
        const float s = r % 2 == 0 ? -1.0f : 1.0f;
        EnemyGroupLimited* row = limited(1);
        outer->addMember(row);
        int32_t skin = Chicken::planetSkinEnum();
        for (int32_t n = 0; n < refills; ++n) {
            EnemyGroupStaggered* set = staggered(0.5 * r, 0.25, 0.25);
            row->addMember(set);
            for (int32_t j = 0; j < 8; ++j) {
                Chicken* c = chicken();
                c->setSkinEnum(skin);
                set->addMember(c);
                // Rows alternate sides, and slotX is mirrored with the side so that the first
                // chicken takes the far end: row 0 enters from the left and its chicken 0 goes to
                // x = 250. Later ones stop short of those already in place.
                flightIn(c, 0.5f,
                         {{D3DXVECTOR3(0.55f * fovW * s, 310.0f - 400.0f * g, 0), D3DXVECTOR3(0, 600.0f * g - 300.0f, 0)},
                          {D3DXVECTOR3(slotX(j) * s, 220.0f - 200.0f * g, 0), D3DXVECTOR3(0, 100.0f, 0)}});
            }
            skin = std::min(skin + 1, kLastSkin);
        }
    }
    return outer;
}

EnemyGroup* FormationBuilder::createSwoopFormation(bool planetEven) {
    const float s = planetEven ? -1.0f : 1.0f;
    EnemyGroup* outer = swayingGroup(-100.0f * s, 100.0f * s);
    // All 32 chickens share one group, 0.1 apart, so the tail sets off about 3 after the head.
    EnemyGroupStaggered* set = staggered(0.0, 0.1, 0.1);
    outer->addMember(set);
    for (int32_t c = 0; c < 8; ++c) {
        // For s = 1 the flock enters at the lower left, turns at the right and comes back to fill
        // x = -250 first; s = -1 mirrors it.
        const float x = slotX(c) * s;
        for (int32_t j = 0; j < 4; ++j) {
            Chicken* chick = chicken();
            chick->setBank(true);
            set->addMember(chick);
            flightIn(chick, 0.35f,
                     {{D3DXVECTOR3(-1.1f * w * s, -0.9f * h, 0), D3DXVECTOR3(10.0f * s, 0, 0)},
                      {D3DXVECTOR3(0, -0.9f * h, 0), D3DXVECTOR3(200.0f * s, 0, 0)},
                      {D3DXVECTOR3(0.9f * w * s, -0.25f * h, 0), D3DXVECTOR3(0, 200.0f, 0)},
                      {D3DXVECTOR3(x, slotY(float(j)), 0), D3DXVECTOR3(0, 100.0f, 0)}});
        }
    }
    return outer;
}
