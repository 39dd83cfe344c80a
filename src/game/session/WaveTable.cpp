// What every wave brings: the wave start's choice of builder, and for the ordinary
// waves the wave in the system and the wave selection table.
#include "game/session/WaveTable.h"

#include "game/enemies/EnemyGroup.h"
#include "game/session/FormationBuilder.h"
#include "game/session/GameController.h"
#include "language/Language.h"

namespace {

constexpr float kPi = 3.14159265358979f;

using Build = EnemyGroup* (*)(FormationBuilder&);

// One wave of the selection table: a builder call with fixed arguments, and for two
// waves a second one added after it.
struct WaveEntry {
    // The global wave number, compared with gc.wave and not with the wave's position inside its
    // star system.
    int32_t wave;
    Build first;
    // Null in the rows with a single builder call, so it has to be tested before it is called;
    // `first` is called without a test and must be set in each row.
    Build second;
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer type
// Build; everything they need comes in through the builder argument. Rows stand in ascending wave
// order for the reader only, since the lookup compares each row in turn. A wave number must appear
// once, because a second row with the same number would never be reached. There are no rows in the
// forties and nineties. The last argument of wave 62, 7.853982, is 2.5 pi written out, while wave
// 88 passes 2 pi through kPi.
const WaveEntry kWaveTable[] = {
    {2, [](FormationBuilder& b) -> EnemyGroup* { return b.createAcrobatics(16, 250.0f, false, false); }, nullptr},
    {3, [](FormationBuilder& b) -> EnemyGroup* { return b.createBalloons(20, 1.5f, 50.0f, 75.0f, 3, 4); }, nullptr},
    {5, [](FormationBuilder& b) -> EnemyGroup* { return b.createMissileStrike(12, 0.5f, 250.0f); }, nullptr},
    {8, [](FormationBuilder& b) -> EnemyGroup* { return b.createGreatBall(2, 3); }, nullptr},
    {12, [](FormationBuilder& b) -> EnemyGroup* { return b.createHarmonics(1); }, nullptr},
    {13, [](FormationBuilder& b) -> EnemyGroup* { return b.createGeometry(10, 3, 100.0f); }, nullptr},
    {15,
     [](FormationBuilder& b) -> EnemyGroup* { return b.createEggDrones(12, 1.0f, 3.0f, 100.0f, 0.5f, 3.0f, 3.0f); },
     nullptr},
    {18, [](FormationBuilder& b) -> EnemyGroup* { return b.createSurrounded(12, 250.0f); }, nullptr},
    {22, [](FormationBuilder& b) -> EnemyGroup* { return b.createHuddle(10, 3, 5, 50.0f); }, nullptr},
    {23, [](FormationBuilder& b) -> EnemyGroup* { return b.createSaucers(20, 0.25f, 2.5f, 100.0f, 300.0f); }, nullptr},
    {25, [](FormationBuilder& b) -> EnemyGroup* { return b.createEggShipFlyBy(18, 2.0f, 150.0f, true); }, nullptr},
    {28, [](FormationBuilder& b) -> EnemyGroup* { return b.createSquareDancing(10, 3, 100.0f, 3, 3); }, nullptr},
    {32, [](FormationBuilder& b) -> EnemyGroup* { return b.createTerminators(30, 4); }, nullptr},
    {33, [](FormationBuilder& b) -> EnemyGroup* { return b.createReinforcements(10, 50.0f); }, nullptr},
    {35, [](FormationBuilder& b) -> EnemyGroup* { return b.createAcrobatics(10, 250.0f, false, false); },
     [](FormationBuilder& b) -> EnemyGroup* { return b.createAcrobatics(10, 250.0f, true, true); }},
    {38, [](FormationBuilder& b) -> EnemyGroup* { return b.createHuddle(11, 3, 6, 65.0f); }, nullptr},
    {52, [](FormationBuilder& b) -> EnemyGroup* { return b.createGreatBall(3, 2); }, nullptr},
    {53, [](FormationBuilder& b) -> EnemyGroup* { return b.createEggShipsIn(25, 1.0f, 3.0f, 100.0f, 200.0f); },
     nullptr},
    {55, [](FormationBuilder& b) -> EnemyGroup* { return b.createBalloons(30, 1.0f, 50.0f, 100.0f, 0, 3); }, nullptr},
    {58, [](FormationBuilder& b) -> EnemyGroup* { return b.createSquareDancing(10, 3, 125.0f, 4, 3); }, nullptr},
    {62, [](FormationBuilder& b) -> EnemyGroup* { return b.createChickenWave(25, 1.0f, 75.0f, 7.853982f); },
     nullptr},
    {63, [](FormationBuilder& b) -> EnemyGroup* { return b.createHuddle(12, 3, 7, 80.0f); }, nullptr},
    {65, [](FormationBuilder& b) -> EnemyGroup* { return b.createTerminators(45, 6); }, nullptr},
    {68, [](FormationBuilder& b) -> EnemyGroup* { return b.createReinforcements(12, 100.0f); }, nullptr},
    {72,
     [](FormationBuilder& b) -> EnemyGroup* {
         return b.createEggDronePairs(20, 1.0f, 3.0f, 150.0f, 0.5f, 3.0f, 3.0f);
     },
     nullptr},
    {73, [](FormationBuilder& b) -> EnemyGroup* { return b.createSideMissileStrike(16, 0.25f, 300.0f); }, nullptr},
    {75, [](FormationBuilder& b) -> EnemyGroup* { return b.createSurrounded(20, 400.0f); }, nullptr},
    {78, [](FormationBuilder& b) -> EnemyGroup* { return b.createSaucers(35, 0.25f, 2.5f, 100.0f, 300.0f); }, nullptr},
    {82, [](FormationBuilder& b) -> EnemyGroup* { return b.createHarmonics(2); }, nullptr},
    {83, [](FormationBuilder& b) -> EnemyGroup* { return b.createReinforcements(15, 125.0f); }, nullptr},
    {85, [](FormationBuilder& b) -> EnemyGroup* { return b.createEggShipFlyBy(24, 1.5f, 200.0f, false); }, nullptr},
    {88, [](FormationBuilder& b) -> EnemyGroup* { return b.createChickenWave(40, 0.75f, 100.0f, 2.0f * kPi); },
     nullptr},
    {102, [](FormationBuilder& b) -> EnemyGroup* { return b.createSquareDancing(10, 3, 150.0f, 6, 2); }, nullptr},
    {103, [](FormationBuilder& b) -> EnemyGroup* { return b.createGeometry(12, 5, 100.0f); }, nullptr},
    {105, [](FormationBuilder& b) -> EnemyGroup* { return b.createGreatBall(4, 1); }, nullptr},
    {108, [](FormationBuilder& b) -> EnemyGroup* { return b.createBalloons(50, 0.75f, 50.0f, 150.0f, 0, 1); },
     nullptr},
    {112, [](FormationBuilder& b) -> EnemyGroup* { return b.createSaucers(40, 0.25f, 2.5f, 100.0f, 300.0f); },
     nullptr},
    {113, [](FormationBuilder& b) -> EnemyGroup* { return b.createTerminators(60, 8); }, nullptr},
    {115, [](FormationBuilder& b) -> EnemyGroup* { return b.createAcrobatics(14, 250.0f, false, false); },
     [](FormationBuilder& b) -> EnemyGroup* { return b.createAcrobatics(14, 250.0f, true, false); }},
    {118, [](FormationBuilder& b) -> EnemyGroup* { return b.createSquareDancing(10, 3, 150.0f, 4, 5); }, nullptr},
};

// Scans the table from the top and returns a pointer into it, valid for the life of the program.
// Wave 35 yields the row with two builders; wave 42 has no row and yields null.
const WaveEntry* findWaveEntry(int32_t wave) {
    for (const WaveEntry& entry : kWaveTable)
        if (entry.wave == wave) return &entry;
    return nullptr;
}

} // namespace

// The builder object lives on the stack for this one call and carries the controller, so the
// create functions read the current counters through it. The caller must have set gc.wave,
// gc.waveInPlanet and gc.planet before calling.
void buildWave(GameController& gc, WaveBuilder builder, EnemyGroupStaggered* waveGroup) {
    FormationBuilder b(gc);
    switch (builder) {
    case WaveBuilder::BOSS: b.createBoss(waveGroup); break;
    case WaveBuilder::COMETS: b.createCometWave(waveGroup); break;
    case WaveBuilder::METEORSTORM: b.createMeteorStormWave(waveGroup); break;
    case WaveBuilder::PRESENTS: b.createPresentWave(waveGroup); break;
    // The one kind that needs a further choice: createWave below decides between fixed formations,
    // asteroids and the selection table.
    case WaveBuilder::TABLE: b.createWave(waveGroup); break;
    }
}

// The position in the star system is looked at first and the global wave number second. Positions
// 0, 3, 5 and 6 return from the switch, so a table row for such a wave would have no effect; the
// other positions fall through to the lookup.
void FormationBuilder::createWave(EnemyGroupStaggered* waveGroup) {
    const int32_t w = gc.waveInPlanet;
    const int32_t g = gc.wave;
    switch (w) {
    case 0:
    case 3:
    case 6: createStandardFormation(waveGroup); return;
    case 5:
        // Global wave 16 puts up three title lines and returns before createAsteroidWave, so
        // nothing is added to the group here. The test sits inside case 5 and has no effect at
        // another position.
        if (g == 16) {
            title(1, TEXT_WAVECLOSEDA);
            title(2, TEXT_WAVECLOSED);
            title(3, TEXT_WAVECLOSEDB);
            return;
        }
        title(2, TEXT_WAVEASTEROIDS);
        // Only the third title line depends on the star system: planet 1 shows a fixed text, the
        // others show the line made by waveNumberLine. The asteroids are created the same way for
        // both.
        if (gc.planet == 1)
            title(3, TEXT_WAVEASTEROIDSB);
        else
            waveNumberLine();
        createAsteroidWave(waveGroup);
        return;
    default: break;
    }
    const WaveEntry* entry = findWaveEntry(g);
    // A wave without a row leaves the group as it came in, with no error raised.
    if (!entry) return;
    // The first builder runs and its group is added before the second is called. Keep that order,
    // because hosts must create enemies and draw random numbers in the same sequence. Wave 35 adds
    // createAcrobatics(10, 250, false, false) and then the same formation with both flags true.
    waveGroup->addMember(entry->first(*this));
    if (entry->second) waveGroup->addMember(entry->second(*this));
}
