// Where the first enemies of each formation builder start and in which order they are
// made, against the layouts of the builders: the control points of their paths, their
// placed starts or their positions, with every random value replayed from a copy of
// the shared generator in the order the builder must draw it. Both roles of a game run
// the same builder, so a wrong point or order shows here and nowhere else.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "enemies/EarlyBossFixture.h"
#include "engine/core/Packet.h"
#include "game/session/ContextHUD.h"
#include "game/session/FormationBuilder.h"
#include "session/WaveFixture.h"

namespace test {
namespace {

// Each StartCase pairs a builder call with a way to collect the enemies it made, a way to read
// them and a function that works out the expected values by hand. The test copies the shared
// generator, runs the builder on a fresh WaveStartBench and then lets the case draw the same
// numbers again from the copy. Enemies and expectations are matched by index, so the creation
// order is tested along with the points. The copy has to be taken before the builder runs, and a
// case must also take the draws whose results it does not compare, because later values depend on
// them.
constexpr float kPi = 3.14159265358979f;
using Points = std::vector<D3DXVECTOR3>;
D3DXVECTOR3 P(float x, float y) {
    return D3DXVECTOR3(x, y, 0);
}
// As a construct call carries it: 16-bit floats.
D3DXVECTOR3 Q(const D3DXVECTOR3& v) {
    // Expected values that reached the object through a construct call need the same rounding. In
    // the usual half format, values between 256 and 512 lie 0.25 apart, far more than the 0.002
    // the test tolerates. z is dropped to 0.
    return P(quantizeFloat16(v.x), quantizeFloat16(v.y));
}

class WaveStartBench : public EnemyBench {
public:
    using EnemyBench::gc;
    WaveStartBench() {
        auto texture = [this](const char* name, int frames) { addTexture(name, 16, 16, frames); };
        auto sound = [this](const std::string& name) { addSound(name); };
        addWaveResources(qel, texture, sound);
        addEarlyBossResources(qel, texture, sound);
        // Adds only the names that the two resource helpers above have not registered already.
        for (const char* name : {"percentageBar", "hud", "progressBoss"})
            if (!qel->resourceManager->find(name, false))
                addTexture(name, 16, 16, 1);
        gc->hud = new ContextHUD;
        adopt(gc, gc->hud);
        addPlayer();
        // Taken last, so that the player and whatever else the setup registered stay below firstId
        // and out of made().
        firstId = role->nextObjectUID;
    }
    ~WaveStartBench() override {
        // Nothing puts the loose tops into the wave here; the tree the bench tears down
        // takes them.
        for (const auto& [id, object] : role->objectMap)
            if (auto* e = dynamic_cast<Enemy*>(object); e && id >= firstId && !e->parent)
                gc->enemyLayer->append(e);
    }

    // The enemies of class T made since the bench was set up, in creation order.
    template <class T> std::vector<Enemy*> made() const {
        // The order is that of the walk over objectMap; nothing is sorted here. The dynamic_cast
        // also accepts classes derived from T.
        std::vector<Enemy*> out;
        for (const auto& [id, object] : role->objectMap)
            if (id >= firstId)
                if (auto* t = dynamic_cast<T*>(object))
                    out.push_back(t);
        return out;
    }
    // The carriers: plain groups only.
    std::vector<Enemy*> madeCarriers() const {
        std::vector<Enemy*> out;
        // made<EnemyGroup>() returns derived groups as well, so the exact type is compared to drop
        // them.
        for (Enemy* e : made<EnemyGroup>())
            if (typeid(*e) == typeid(EnemyGroup))
                out.push_back(e);
        return out;
    }
    // The group that createBoss takes from its caller. It is registered before construct runs;
    // only the boss cases need it.
    EnemyGroupStaggered* waveGroup() {
        auto* group = new EnemyGroupStaggered;
        role->registerObject(group);
        group->construct(3.0, 0.001, 0.001);
        return group;
    }

    // Initialised after the EnemyBench base, which provides gc, but before the constructor body
    // sets the HUD and adds the player.
    FormationBuilder build{*gc};
    int32_t firstId = 0;
};

// What is compared of an enemy: its first path's points with their tangents (p0, t0,
// p1, t1, ...), its placed start (position, then heading and group alpha), or its
// position with its speed and size or scale.
Points pathOf(Enemy* e) {
    // Reads only the first child of the motion sequencer. When that is missing or no Bezier path,
    // the result is empty, and the size check of the test reports it instead of reading past the
    // end.
    Points out;
    const auto* mover =
        dynamic_cast<const BezierMover*>(static_cast<QelBase*>(e->motionSequencer->firstChild));
    if (!mover)
        return out;
    for (const auto& [p, t] : pathPoints(*mover)) {
        // Point n lands at index 2n and its tangent at 2n + 1, so "value 4" in a failure message
        // means p2.
        out.push_back(p);
        out.push_back(t);
    }
    return out;
}
Points placedOf(Enemy* e) {
    const MotionSequencer& s = *e->motionSequencer;
    // The second vector is only a carrier for two scalars: heading in x, group alpha in y.
    return {s.relOutputPos, P(s.relOutputHeading, s.groupAlpha)};
}
Points asteroidOf(Enemy* e) {
    // The cast is unchecked, so this observer must be paired with made<Asteroid>. The same holds
    // for flyingOf and its T.
    auto* a = static_cast<Asteroid*>(e);
    // Only the length of the velocity is kept; a wrong direction of flight would not show here.
    return {a->position, P(std::hypot(a->velocity.x, a->velocity.y), float(a->_size))};
}
template <class T> Points flyingOf(Enemy* e) {
    auto* f = static_cast<T*>(e);
    return {f->position, P(std::hypot(f->velocity.x, f->velocity.y), f->scale.x)};
}

struct StartCase {
    const char* name;
    std::function<void(WaveStartBench&)> build;
    // A member pointer, so that the instances of made<T> and madeCarriers fit the same field.
    std::vector<Enemy*> (WaveStartBench::*enemies)() const;
    Points (*observe)(Enemy*);
    // The expected values of the first enemies, drawing from the generator given.
    std::function<std::vector<Points>(NetRandom&)> expected;
};

// The point where a stream entering along `heading` starts for the cross-line offset d:
// pushed back against the heading onto the screen grown by 50 when it lies inside.
// Only the two headings the cases use: straight down and along +x.
D3DXVECTOR3 streamEntry(float heading, float d) {
    // Straight down is 3 pi / 2, about 4.71, and takes this branch. With d = 100 the start is
    // (100, 350); with d = 480 the line misses the grown screen and the start stays at (480, 0).
    if (heading > kPi)
        return d >= -450.0f && d < 450.0f ? P(d, 350.0f) : P(d, 0);
    // The open and closed ends are swapped against the branch above: here -350 itself is outside
    // and 350 inside.
    return d > -350.0f && d <= 350.0f ? P(-450.0f, d) : P(0, d);
}
// A chicken's construct draws its rare-skin chance, then its wing phase.
void chickenDraws(NetRandom& r, int n) {
    // The two draws alternate chicken by chicken; drawing all skins first and then all phases
    // would give other values.
    for (int i = 0; i < n; ++i) {
        r.getI(200);
        r.getF(1.0f);
    }
}
int32_t asteroidSize(float r) {
    // The bounds belong to the smaller size: a draw of exactly 0.6 gives 0 and of exactly 0.9
    // gives 1.
    return r <= 0.6f ? 0 : r <= 0.9f ? 1 : 2;
}

// The cases outlive this function and its loops, so their lambdas capture by value. Draws that
// follow each other stand in separate statements, because C++ does not fix the order in which
// function arguments are evaluated.
std::vector<StartCase> startCases() {
    std::vector<StartCase> cases;
    cases.push_back({"balloons",
                     [](WaveStartBench& b) { b.build.createBalloons(20, 1.5f, 50.0f, 75.0f, 3, 4); },
                     &WaveStartBench::made<ChickenBalloon>, pathOf,
                     [](NetRandom& r) {
                         std::vector<Points> out;
                         for (int i = 0; i < 6; ++i) {
                             const float side = r.getI(2) == 0 ? 1.0f : -1.0f;
                             // Ranges from -75 up to 225; a draw of 0.5 gives 75.
                             const float y0 = 300.0f * (r.getF(1.0f) - 0.25f);
                             r.getI(2);     // the starting stage
                             r.getF(25.0f); // the speed
                             const D3DXVECTOR3 t = P(100 * side, 0);
                             // Five points across the field with one shared tangent, the second
                             // and fourth raised by 50. With side 1 the balloon starts at the left
                             // and flies right; -1 mirrors the path.
                             out.push_back({P(-440 * side, y0), t, P(-200 * side, y0 + 50), t, P(0, y0), t,
                                            P(200 * side, y0 + 50), t, P(440 * side, y0), t});
                         }
                         return out;
                     }});
    cases.push_back({"eggShipsIn",
                     [](WaveStartBench& b) { b.build.createEggShipsIn(25, 1.0f, 3.0f, 100.0f, 200.0f); },
                     &WaveStartBench::made<EggShip>, pathOf,
                     [](NetRandom& r) {
                         std::vector<Points> out;
                         for (int i = 0; i < 6; ++i) {
                             // Stays within 320 of the middle; a draw of 1.2 gives 160.
                             const float x = 400.0f * (r.getF(1.6f) - 0.8f);
                             const float swing = r.getF(100.0f) + 25.0f;
                             r.getF(100.0f); // the speed
                             // The ship climbs from -390 to 390 at a constant x. The sideways part
                             // of the tangent changes sign at each point, which bends the path
                             // into a weave.
                             out.push_back({P(x, -390), P(swing, 50), P(x, -180), P(-swing, 50), P(x, 0),
                                            P(swing, 50), P(x, 180), P(-swing, 50), P(x, 390), P(swing, 50)});
                         }
                         return out;
                     }});
    for (const bool bSafe : {true, false}) {
        cases.push_back({bSafe ? "eggShipFlyBySafe" : "eggShipFlyBy",
                         [bSafe](WaveStartBench& b) { b.build.createEggShipFlyBy(18, 2.0f, 150.0f, bSafe); },
                         &WaveStartBench::made<EggShip>, pathOf,
                         [bSafe](NetRandom& r) {
                             std::vector<Points> out;
                             for (int i = 0; i < 6; ++i) {
                                 // The side alternates with the index and is not drawn; the exit
                                 // angle is the one draw per ship.
                                 const float side = i % 2 == 0 ? 1.0f : -1.0f;
                                 const float a = r.getF(1.5707964f);
                                 // Out through the right edge while tan a < 390 / 520, else the top.
                                 D3DXVECTOR3 exit = std::tan(a) < 0.75f ? P(520, 520 * std::tan(a))
                                                                        : P(390 / std::tan(a), 390);
                                 // The angle lies in the first quadrant, so the exit is found for
                                 // the right side and then mirrored. With side 1, tan a = 0.5
                                 // leaves at (520, 260) and tan a = 2 at (195, 390).
                                 exit.x *= side;
                                 const D3DXVECTOR3 pass = bSafe ? P(-200 * side, 0) : P(100 * side, 0);
                                 out.push_back({P(520 * side, -390), P(-100 * side, 100), pass,
                                                bSafe ? P(0, 300) : P(0, 150), exit,
                                                P(200 * side * std::cos(a), 200 * std::sin(a))});
                             }
                             return out;
                         }});
    }
    cases.push_back(
        {"reinforcements", [](WaveStartBench& b) { b.build.createReinforcements(10, 50.0f); },
         &WaveStartBench::made<Chicken>, pathOf,
         [](NetRandom& r) {
             std::vector<Points> out;
             for (int squad = 0; squad < 2; ++squad) {
                 // The squad's one position draw comes before the draws of its chickens.
                 const float x0 = 400.0f * (r.getF(1.6f) - 0.8f);
                 for (int k = 0; k < 2; ++k)
                     out.push_back({P(x0, 360.0f + 100 * k), P(0, -200), P(0, 100.0f * k - 50), P(0, -2)});
                 // s = -1 comes first, so x = 360 precedes x = -360. These four rise from below
                 // the field; with the two from above they make the six chickens whose draws
                 // follow.
                 for (int row = 0; row < 2; ++row)
                     for (const float s : {-1.0f, 1.0f})
                         out.push_back({P(-360 * s, -330.0f - 100 * row), P(0, 200),
                                        P(-360 * s, -100.0f * row), P(0, 200)});
                 chickenDraws(r, 6);
             }
             return out;
         }});
    cases.push_back({"reinforcementCarriers",
                     [](WaveStartBench& b) { b.build.createReinforcements(10, 50.0f); },
                     &WaveStartBench::madeCarriers, placedOf,
                     [](NetRandom& r) {
                         std::vector<Points> out;
                         // The same build as in the case before, seen through its groups: each
                         // carrier takes its x from the draw that gives x0 there.
                         for (int squad = 0; squad < 4; ++squad) {
                             out.push_back({P(400.0f * (r.getF(1.6f) - 0.8f), 330), P(0, 0)});
                             chickenDraws(r, 6);
                         }
                         return out;
                     }});
    cases.push_back({"geometryFormations", [](WaveStartBench& b) { b.build.createGeometry(10, 3, 100.0f); },
                     &WaveStartBench::made<EnemyGroupBezier>, placedOf,
                     [](NetRandom& r) {
                         std::vector<Points> out;
                         for (int i = 0; i < 5; ++i) {
                             // The columns run -300, 0, 300 and start over, so the fourth
                             // formation shares its place with the first. The heading is drawn
                             // before the six chickens of the formation.
                             out.push_back({P(-300.0f + 300.0f * float(i % 3), 150), P(r.getF(2 * kPi), 0)});
                             chickenDraws(r, 6);
                         }
                         return out;
                     }});
    cases.push_back({"geometryTriangle", [](WaveStartBench& b) { b.build.createGeometry(10, 3, 100.0f); },
                     &WaveStartBench::made<Chicken>, pathOf,
                     [](NetRandom&) {
                         const D3DXVECTOR3 in = P(0, -200);
                         const D3DXVECTOR3 slot = P(0, 200);
                         // Rows of one, two and three slots, 60 apart, filled from the top and
                         // from left to right. The seventh entry equals the first: the next
                         // formation begins again at its tip.
                         return std::vector<Points>{
                             {P(0, 450), in, P(0, 60), slot},   {P(-200, 330), in, P(-40, 0), slot},
                             {P(200, 330), in, P(40, 0), slot}, {P(-440, 330), in, P(-80, -60), slot},
                             {P(0, 330), in, P(0, -60), slot},  {P(440, 330), in, P(80, -60), slot},
                             {P(0, 450), in, P(0, 60), slot}};
                     }});
    cases.push_back({"harmonics", [](WaveStartBench& b) { b.build.createHarmonics(1); },
                     &WaveStartBench::made<Chicken>, pathOf,
                     [](NetRandom&) {
                         std::vector<Points> out;
                         for (int k = 0; k < 4; ++k) {
                             // Rows enter from alternate sides: k = 1 starts at (440, 100) and
                             // flies left.
                             const float s = k % 2 == 0 ? 1.0f : -1.0f;
                             const float y = 100.0f * float(k);
                             const D3DXVECTOR3 t = P(55 * s, 0);
                             // The twelve of a row share one path, so a swap within a row would
                             // not show, only one between rows.
                             for (int j = 0; j < 12; ++j)
                                 out.push_back({P(-440 * s, y), t, P(-200 * s, y - 240), t, P(0, y + 75), t,
                                                P(200 * s, y - 240), t, P(440 * s, y), t});
                         }
                         return out;
                     }});
    cases.push_back({"surrounded", [](WaveStartBench& b) { b.build.createSurrounded(12, 250.0f); },
                     &WaveStartBench::made<Chicken>, pathOf,
                     [](NetRandom&) {
                         std::vector<Points> out;
                         // Four groups of twelve in the order (1, 1), (1, -1), (-1, 1), (-1, -1).
                         // sA picks the side of entry, sB whether the first pass is above or below
                         // the centre. The passes alternate and close in from 240 over 195 to 150
                         // before the exit on the far side.
                         for (const float sA : {1.0f, -1.0f})
                             for (const float sB : {1.0f, -1.0f})
                                 for (int j = 0; j < 12; ++j)
                                     out.push_back({P(-440 * sA, 240 * sB), P(0, 0), P(0, 240 * sB),
                                                    P(400 * sA, 0), P(0, -240 * sB), P(-400 * sA, 0),
                                                    P(0, 195 * sB), P(300 * sA, 0), P(0, -195 * sB),
                                                    P(-300 * sA, 0), P(0, 150 * sB), P(200 * sA, 0),
                                                    P(440 * sA, 150 * sB), P(0, 0)});
                         return out;
                     }});
    for (const float heading : {3 * kPi / 2, 0.0f}) {
        cases.push_back(
            {heading > 0 ? "asteroidsDown" : "asteroidsAlongX",
             [heading](WaveStartBench& b) { b.build.createAsteroidStream(0, 24, heading, 100, 200, 6.0); },
             &WaveStartBench::made<Asteroid>, asteroidOf,
             [heading](NetRandom& r) {
                 std::vector<Points> out;
                 for (int i = 0; i < 24; ++i) {
                     const int32_t size = asteroidSize(r.getF(1.0f));
                     const float d = (r.getF(2.0f) - 1.0f) * 500.0f;
                     // The size shifts the speed range. Size 1 with a draw of 0.25 gives 0.75 and
                     // a speed of 175; size 2 starts at 1.0, so its speeds run from 200 to 250,
                     // beyond the upper value passed to the builder.
                     const float fraction = float(size) * 0.5f + r.getF(0.5f);
                     // Rounding the speed as a whole works because both headings lie along an
                     // axis, where one velocity component carries all of it.
                     out.push_back({Q(streamEntry(heading, d)), Q(P(100 + 100 * fraction, float(size)))});
                 }
                 return out;
             }});
    }
    cases.push_back({"comets",
                     [](WaveStartBench& b) { b.build.createCometStream(10, 200.0f, 0.4f, 1.0f, 5.0); },
                     &WaveStartBench::made<Comet>, flyingOf<Comet>,
                     [](NetRandom& r) {
                         std::vector<Points> out;
                         for (int i = 0; i < 10; ++i) {
                             // The scale is drawn before the x position. x stays within 360 of the
                             // middle: a draw of 1.35 gives 180.
                             const float scale = 0.4f + r.getF(0.6f);
                             out.push_back({Q(P(400.0f * (r.getF(1.8f) - 0.9f), -556)), Q(P(200, scale))});
                         }
                         return out;
                     }});
    cases.push_back(
        {"presents",
         [](WaveStartBench& b) { b.build.createPresentStream(12, 3 * kPi / 2, 150.0f, 300.0f, 5.0); },
         &WaveStartBench::made<Present>, flyingOf<Present>,
         [](NetRandom& r) {
             std::vector<Points> out;
             for (int i = 0; i < 12; ++i) {
                 const float scale = 0.35f + r.getF(0.65f);
                 const float speed = 150.0f + r.getF(150.0f);
                 // Here the offset is the last draw, after the speed; in the asteroid stream it
                 // comes between size and speed.
                 const float d = (r.getF(2.0f) - 1.0f) * 500.0f;
                 out.push_back({Q(streamEntry(3 * kPi / 2, d)), Q(P(speed, scale))});
             }
             return out;
         }});
    // The chicken bosses fly in from 0.75 of the field's height above their start x.
    struct Bosses {
        const char* name;
        int32_t planet;
        // Listed from left to right, which is also the order in which the bosses must be made.
        std::vector<float> xs;
    };
    for (const Bosses& b : {Bosses{"bossPrologue", 0, {0}}, Bosses{"bossesScutumCrux", 6, {-200, 200}},
                            Bosses{"bossesSirius", 9, {-300, -100, 100, 300}}}) {
        const int32_t planet = b.planet;
        const std::vector<float> xs = b.xs;
        cases.push_back({b.name,
                         [planet](WaveStartBench& bench) {
                             // Set before createBoss runs; the star system is the one input that
                             // differs between these cases.
                             bench.gc->planet = planet;
                             bench.build.createBoss(bench.waveGroup());
                         },
                         &WaveStartBench::made<BossChicken>, pathOf,
                         [xs](NetRandom&) {
                             std::vector<Points> out;
                             // A single value per boss: only the start point is compared, and the
                             // rest of the path may be longer.
                             for (float x : xs)
                                 out.push_back({P(x, 450)});
                             return out;
                         }});
    }
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveStartPointsTest : public WaveStartBench, public ::testing::WithParamInterface<StartCase> {};

TEST_P(WaveStartPointsTest, TheFirstEnemiesStartWhereTheLayoutPutsThemInCreationOrder) {
    const StartCase& c = GetParam();
    NetRandom replay = role->netRandom;
    c.build(*this);
    const std::vector<Points> expected = c.expected(replay);
    const std::vector<Enemy*> enemies = (this->*c.enemies)();
    // A builder may make more enemies than a case lists; only the first ones are compared.
    ASSERT_GE(enemies.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Points seen = c.observe(enemies[i]);
        // ASSERT rather than EXPECT, since the loop below indexes seen by the expected size.
        ASSERT_GE(seen.size(), expected[i].size()) << "enemy " << i;
        for (size_t k = 0; k < expected[i].size(); ++k) {
            EXPECT_NEAR(seen[k].x, expected[i][k].x, 2e-3f) << "enemy " << i << " value " << k;
            EXPECT_NEAR(seen[k].y, expected[i][k].y, 2e-3f) << "enemy " << i << " value " << k;
        }
    }
}

// The cases are built when the tests are registered, before a bench exists, which is why their
// functions receive the bench as an argument. Their names become test names, so they must be
// unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builders, WaveStartPointsTest, ::testing::ValuesIn(startCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace test
