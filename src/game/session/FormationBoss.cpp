// The boss waves: the titles and the boss (or bosses) of each star system, each added
// to the wave group right after it is made.
#include "game/enemies/BossChicken.h"
#include "game/enemies/BossChickenClothed.h"
#include "game/enemies/BossMotherHen.h"
#include "game/enemies/BossSphereShip.h"
#include "game/enemies/BossUfo.h"
#include "game/enemies/BossYolkShell.h"
#include "game/enemies/EnemyGroup.h"
#include "game/session/FormationBuilder.h"
#include "game/session/GameController.h"
#include "language/Language.h"

namespace {

// A boss constructed without arguments.
template <class T>
void constructPlain(T& boss) {
    boss.construct();
}

} // namespace

template <class T>
void FormationBuilder::addBoss(EnemyGroupStaggered* waveGroup) {
    // create returns only after the construct call and both post calls, so the group receives a
    // boss that is already registered and constructed.
    waveGroup->addMember(create<T>(constructPlain<T>));
}

template <class T>
void FormationBuilder::addChickenBosses(EnemyGroupStaggered* waveGroup, std::initializer_list<float> offsets) {
    for (float offset : offsets) {
        // Offsets are fractions of the half width, so a formation keeps its proportions on a wider
        // plane: with w at 400, -0.5 gives -200.
        const float initialX = offset * w;
        // The qualified name picks BossChicken's own construct even if T declares one of the same
        // name. Capturing initialX by reference works because create runs the lambda before it
        // returns.
        waveGroup->addMember(create<T>([&](T& boss) { boss.BossChicken::construct(initialX); }));
    }
}

void FormationBuilder::createBoss(EnemyGroupStaggered* waveGroup) {
    // Systems 0 to 12 have a boss each; for another value neither a title nor a member is added,
    // and the wave group stays as it was.
    switch (gc.planet) {
    case 0:
        title(2, TEXT_BOSSCHICKENA);
        waveGroup->addMember(create<BossChicken1>([](BossChicken1& boss) { boss.construct(0.0f); }));
        break;
    case 1:
        title(2, TEXT_BOSSUCOA);
        // Set directly instead of through title, because this text stays for 5 s and title always
        // uses 3 s.
        gc.setMessage(9, TEXT_BOSSUCOA2, "", 5.0f);
        addBoss<BossUfo1>(waveGroup);
        break;
    case 2:
        title(2, TEXT_BOSSHEN);
        title(3, TEXT_BOSSHEN2);
        addBoss<BossMotherHen>(waveGroup);
        break;
    case 3:
        title(2, TEXT_BOSSCLOTHESA);
        title(3, TEXT_BOSSCLOTHESA2);
        addBoss<BossChickenClothed1>(waveGroup);
        break;
    case 4:
        title(2, TEXT_BOSSUCOB);
        title(3, TEXT_BOSSUCOB2);
        addBoss<BossUfo2>(waveGroup);
        break;
    case 5:
        title(2, TEXT_BOSSMYSTERY1);
        title(3, TEXT_BOSSMYSTERY);
        addBoss<BossSphereShip>(waveGroup);
        // The full height here, not its integer half.
        gc.showZone(D3DXVECTOR3(0, -0.8f * 0.5f * fovH, 0), 100.0f, false);
        break;
    case 6:
        title(2, TEXT_BOSSCHICKENB);
        // With w at 400 the pair starts at x -200 and 200.
        addChickenBosses<BossChicken2>(waveGroup, {-0.5f, 0.5f});
        break;
    case 7:
        title(2, TEXT_BOSSUCOC);
        title(3, TEXT_BOSSUCOC2);
        addBoss<BossUfo3>(waveGroup);
        break;
    case 8:
        title(2, TEXT_BOSSCLOTHESB);
        title(3, TEXT_BOSSCLOTHESB2);
        addBoss<BossChickenClothed2>(waveGroup);
        break;
    case 9:
        title(2, TEXT_BOSSCHICKENC);
        // Four bosses evenly spaced by half of w: with w at 400 they start at -300, -100, 100 and
        // 300.
        addChickenBosses<BossChicken3>(waveGroup, {-0.75f, -0.25f, 0.25f, 0.75f});
        break;
    case 10:
        title(2, TEXT_BOSSUCOD);
        addBoss<BossUfo4>(waveGroup);
        break;
    case 11:
        title(2, TEXT_BOSSCLOTHESC);
        addBoss<BossChickenClothed3>(waveGroup);
        break;
    case 12:
        title(2, TEXT_BOSSYOLK);
        title(3, TEXT_BOSSYOLK2);
        addBoss<BossYolkShell>(waveGroup);
        break;
    default: break;
    }
}
