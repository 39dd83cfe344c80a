// The wave builders of the game controller: they lay out the enemies of one wave (the
// enemies, the groups that release and move them, the movers that fly them in) and
// return the outermost group, which their caller adds to the wave group.
//
// Every builder runs inside a body that every host runs alike: each host creates and
// registers the same objects in the same order and draws the same NetRandom numbers
// in the same order, so the objects get the same ids everywhere. Positions are in
// play-plane units from the screen centre, y upwards; w and h are the integer halves
// of the play plane.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/net/NetRole.h"
#include "qelplat/d3dx8.h"

class Chicken;
class Enemy;
class EnemyGroup;
class EnemyGroupBezier;
class EnemyGroupLimited;
class EnemyGroupStaggered;
class GameController;
class BezierMover;
class Mover;
class MoveToMover;
class SpinMover;

class FormationBuilder {
public:
    explicit FormationBuilder(GameController& gc);

    // An ordinary wave (not the boss, bonus, comet or meteor-storm wave) by the wave
    // in the system and the wave selection table.
    void createWave(EnemyGroupStaggered* waveGroup);
    // Waves 0, 3 and 6 of a star system: swoop, rows, columns with their titles.
    void createStandardFormation(EnemyGroupStaggered* waveGroup);

    // Streams released evenly over `duration`.
    EnemyGroupStaggered* createAsteroidStream(int32_t type, int32_t count, float heading, float speedMin,
                                              float speedMax, double duration);
    EnemyGroupStaggered* createCometStream(int32_t count, float speed, float scaleMin, float scaleMax,
                                           double duration);
    EnemyGroupStaggered* createPresentStream(int32_t count, float heading, float speedMin, float speedMax,
                                             double duration);
    // The four waves built on the streams; each adds its stream to the wave group.
    void createPresentWave(EnemyGroupStaggered* waveGroup);
    void createCometWave(EnemyGroupStaggered* waveGroup);
    void createMeteorStormWave(EnemyGroupStaggered* waveGroup);
    void createAsteroidWave(EnemyGroupStaggered* waveGroup);
    // Wandering chickens entering from just outside the screen, maxActive awake at once.
    EnemyGroupLimited* createSurroundingWave(int32_t count, int32_t maxActive);
    EnemyGroupLimited* createTerminators(int32_t count, int32_t maxActive);

    // The standard formations on an 8 x 4 grid of a swaying group.
    EnemyGroup* createColumnFormation(int32_t refills);
    EnemyGroup* createRowFormation(int32_t refills);
    EnemyGroup* createSwoopFormation(bool planetEven);

    // The boss (or bosses) of the current star system, with their titles.
    void createBoss(EnemyGroupStaggered* waveGroup);

    // Up to four rings of chickens on a turning group; more than four is fatal.
    EnemyGroup* createGreatBall(int32_t circles, int32_t refills);

    // Streams of chickens along long paths, each removed at its path's end.
    EnemyGroupLimited* createHarmonics(int32_t repeats);
    EnemyGroupLimited* createSurrounded(int32_t count, float speed);
    EnemyGroupLimited* createAcrobatics(int32_t count, float speed, bool bMirrorX, bool bMirrorY);

    // Carrier groups falling through the screen.
    EnemyGroupStaggered* createChickenWave(int32_t columns, float interval, float speed, float phaseSpan);
    EnemyGroupStaggered* createReinforcements(int32_t squads, float speed);

    // Small formations on groups roaming the upper screen.
    EnemyGroupLimited* createGeometry(int32_t count, int32_t maxActive, float speed);
    EnemyGroupLimited* createSquareDancing(int32_t count, int32_t maxActive, float speed, int32_t columns,
                                           int32_t rows);

    // Small turning rings at random centres.
    EnemyGroupLimited* createHuddle(int32_t huddleCount, int32_t maxActive, int32_t chickensPerHuddle, float radius);

    // Homing rockets released one by one.
    EnemyGroupStaggered* createMissileStrike(int32_t count, float interval, float speed);
    EnemyGroupStaggered* createSideMissileStrike(int32_t count, float interval, float speed);

    // Egg drones rising from below, singly or back to back in pairs.
    EnemyGroupStaggered* createEggDrones(int32_t count, float separationMin, float separationMax, float speed,
                                         float fireDelayMin, float fireDelayMax, float interFireDelay);
    EnemyGroupStaggered* createEggDronePairs(int32_t count, float separationMin, float separationMax, float speed,
                                             float fireDelayMin, float fireDelayMax, float interFireDelay);

    EnemyGroupStaggered* createBalloons(int32_t count, float interval, float speedMin, float speedMax,
                                        int32_t stageMin, int32_t stageMax);
    EnemyGroupStaggered* createSaucers(int32_t count, float separationMin, float separationMax, float speedMin,
                                       float speedMax);
    EnemyGroupStaggered* createEggShipsIn(int32_t count, float separationMin, float separationMax, float speedMin,
                                          float speedMax);
    EnemyGroupStaggered* createEggShipFlyBy(int32_t count, float interval, float speed, bool bSafeZone);

    // A control point of a path and its tangent.
    struct PathPoint {
        D3DXVECTOR3 p;
        D3DXVECTOR3 t;
    };

private:
    // The creation steps every object goes through: new, registered under the next
    // id, its construct call (`construct`), then the two post calls.
    template <class T, class Construct>
    T* create(Construct&& construct);
    EnemyGroupStaggered* staggered(double initialDelay, double separationMin, double separationMax);
    EnemyGroupLimited* limited(int32_t n);
    EnemyGroup* plainGroup();
    Chicken* chicken();
    // A plain group whose looping sequencer moves it between two x targets at 25
    // units per second, from where it stands.
    EnemyGroup* swayingGroup(float firstX, float secondX);
    // A plain group from (x, top) falling to (x, bottom), removed at the end.
    EnemyGroup* fallingCarrier(float x, float top, float bottom, float speed);
    // A group roaming the upper screen at `speed`, starting left, centre or right by
    // the formation's index, with a random heading.
    EnemyGroupBezier* roamingGroup(int32_t index, float speed);

    // Movers, made by the creation steps and queued on the enemy's sequencer.
    BezierMover* bezierPath(Enemy* enemy, float speed, bool bTimeBased, std::initializer_list<PathPoint> points,
                            float groupAlphaEnd);
    // The flight-in mover: a time-based path ending in the group's frame.
    BezierMover* flightIn(Enemy* enemy, float speed, std::initializer_list<PathPoint> points);
    MoveToMover* moveTo(Enemy* enemy, float speed, bool bTimeBased, const D3DXVECTOR3& target);
    SpinMover* spin(Enemy* enemy, float initialRotation, float rotationRate);
    void queue(Enemy* enemy, Mover* mover);
    // The enemy's start in play-field coordinates (group alpha 0).
    void placeAt(Enemy* enemy, const D3DXVECTOR3& position, float heading);

    // The missile strikes: titles, then count rockets released interval apart, each
    // placed after it joined the group at the start `start` gives rocket i.
    using RocketStart = D3DXVECTOR3 (*)(int32_t i, int32_t count, float w, float h, float& heading);
    EnemyGroupStaggered* missileStrike(int32_t count, float interval, float speed, RocketStart start);
    // The egg-drone waves' titles, danger zone and staggered group.
    EnemyGroupStaggered* eggDroneStart(float separationMin, float separationMax);

    // Bosses made by the creation steps, each added to the wave group at once; the
    // chicken bosses at initialX = offset x w.
    template <class T>
    void addBoss(EnemyGroupStaggered* waveGroup);
    template <class T>
    void addChickenBosses(EnemyGroupStaggered* waveGroup, std::initializer_list<float> offsets);

    // A language text on a messenger for 3 s.
    void title(int32_t line, int32_t key);
    // The wave number line on messenger 1.
    void waveNumberLine();
    // The wave number line, then the builder's title on messenger 2.
    void waveTitles(int32_t key);

    // One NetRandom draw.
    static float getF(float max);
    static uint32_t getI(uint32_t n);

    // A point on the cross line through the centre, moved back against the heading to
    // the edge of the screen grown by 50 (points outside stay).
    D3DXVECTOR3 enterAlongHeading(float cosA, float sinA, float heading) const;

    GameController& gc;
    float w;      // integer half of the play-plane width
    float h;      // integer half of the play-plane height
    float fovW;   // the full width
    float fovH;   // the full height
};

template <class T, class Construct>
T* FormationBuilder::create(Construct&& construct) {
    auto* object = new T;
    THEROLE->registerObject(object);
    construct(*object);
    object->rpc_netPostReplicate();
    object->rpc_netPostInitialState();
    return object;
}
