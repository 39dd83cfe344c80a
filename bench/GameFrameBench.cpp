// Real frames of the game at 800 x 600 on the offscreen GL backend (software GL here),
// over the built archive: the front end after loading, and a busy local game (a large
// chicken formation with four chicken bosses, eggs, the ship firing the strongest
// weapons at their top power level, pickups and effects). The time of a frame is the
// engine's own measure of tick, render, statistics and present; the pacing wait is
// left out. Compare it with the frame duration (1 / maxFps, about 15 ms). Beside it, the
// CPU time of the whole process per frame (every thread, so software GL's workers count).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <time.h>

#include "engine/core/Context.h"
#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "engine/net/NetRole.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/Loader.h"
#include "game/app/ProfileManager.h"
#include "game/enemies/EnemyGroup.h"
#include "game/menus/ContextMain.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "game/session/ContextNetManager.h"
#include "game/session/GameClient.h"
#include "game/session/GameController.h"
#include "game/session/GameServer.h"
#include "game/session/MyRootObject.h"
#include "game/session/WaveTable.h"
#include "qelplat/afxwin.h"
#include "qelplat/backend.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

constexpr UINT kTitleId = 9302;
const AfxStringResource title(kTitleId, "Game Frame Bench");

// Every wave of the bench game: 120 chickens (the formation of wave 58) and the four
// chicken bosses of star system 9, built alike on both roles.
void busyWave(GameController& gc, WaveBuilder, EnemyGroupStaggered* group) {
    const int32_t planet = gc.planet, waveInPlanet = gc.waveInPlanet, wave = gc.wave;
    gc.planet = 6, gc.waveInPlanet = 7, gc.wave = GameController::globalWave(6, 7);
    buildWave(gc, WaveBuilder::TABLE, group);
    gc.planet = 9, gc.waveInPlanet = 9, gc.wave = GameController::globalWave(9, 9);
    buildWave(gc, WaveBuilder::BOSS, group);
    gc.planet = planet, gc.waveInPlanet = waveInPlanet, gc.wave = wave;
}

// The program as its host starts it (window, engine root, game object, loader), in a
// data folder of its own, the current folder the build folder with the archive.
class LiveGame {
public:
    LiveGame() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
        std::filesystem::create_directories(dir.file("3.60int"));
        test::spit(dir.file("3.60int/TQZ.cfg"), "[Qel]\ndefaultLanguage=0\n");
        std::filesystem::current_path(QEL_DATA_DIR);
        plat::selectBackend(plat::Backend::Real);
        auto* frame = new CFrameWnd;
        if (!frame->LoadFrame(kTitleId, WS_CAPTION | WS_SYSMENU)) return;
        hwnd = frame->m_hWnd;
        new Qel(nullptr, hwnd);
        theGlobal = new GameGlobal;
        theGlobal->initPreLoader();
        for (int i = 0; i < 5000 && !theGlobal->menuLayer; ++i) theQel->frame(theGlobal->contextManager);
        ok = theGlobal->menuLayer != nullptr;
        if (ok && game()->profiles->countProfiles() == 0) game()->profiles->addProfile("Bench");
    }
    ~LiveGame() {
        delete theGlobal;
        theGlobal = nullptr;
        delete theQel;
        theQel = nullptr;
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        unsetenv("U3_APP_DATA_PATH");
    }

    GameGlobal* game() const { return static_cast<GameGlobal*>(theGlobal); }
    Context* top() const { return static_cast<Context*>(theGlobal->contextManager->lastChild); }

    // One frame; its work in seconds, and the spans of its parts added to `spans`
    // (tick, render, present, the whole frame, the process CPU time).
    double frame(double spans[5]) {
        const double start = theQel->timeKeeper->getTime();
        const double cpuStart = processCpu();
        theQel->frame(theGlobal->contextManager);
        spans[4] += processCpu() - cpuStart;
        spans[3] += theQel->timeKeeper->getTime() - start;
        const Qel::FrameTimes& t = theQel->frameTimes;
        spans[0] += t.consoleTickEnd - t.tickStart;
        spans[1] += t.renderEnd - t.consoleTickEnd;
        spans[2] += t.presentEnd - t.statsEnd;
        return t.presentEnd - t.tickStart;
    }
    static double processCpu() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    void frames(int n) {
        double spans[5] = {};
        for (int i = 0; i < n; ++i) frame(spans);
    }

    // The screens over the main menu (intro, splash, auto-configuration) closed.
    bool toMainMenu() {
        for (int i = 0; i < 600; ++i) {
            if (dynamic_cast<ContextMainGame*>(top())) return true;
            top()->bDone = true;
            frames(1);
        }
        return false;
    }

    // A local game started as the career screen starts it, without its cutscenes,
    // played until its first wave is on.
    bool toBusyWave() {
        if (!ok || !toMainMenu()) return false;
        game()->settings->bTutorial = false;
        GameController::waveBuilder = busyWave;
        GameController::overlayMaker = [](int32_t) -> ContextOverlay* { return nullptr; };
        ProfileData& profile = game()->profiles->getCurrentProfile();
        profile.savedGame[ProfileData::SAVEDGAME_WAVE] = 0;
        profile.savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = 0;
        netManager = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
        game()->netManager = netManager;
        theGlobal->contextManager->pushContext(netManager);
        for (int i = 0; i < 6000; ++i) {
            frames(1);
            if (GameController* gc = serverController(); gc && gc->stateBase.state == GameController::STATE_PLAYING)
                return localPlayer() != nullptr;
        }
        return false;
    }

    GameController* serverController() const {
        auto* root = netManager && netManager->server ? dynamic_cast<MyRootObject*>(netManager->server->root) : nullptr;
        return root ? root->gameController : nullptr;
    }
    PlayerInfo* serverPlayer() const {
        auto* root = dynamic_cast<MyRootObject*>(netManager->server->root);
        return root ? static_cast<PlayerInfo*>(root->playerInfoList->firstChild) : nullptr;
    }
    PlayerInfo* localPlayer() const {
        auto* root = netManager && netManager->client ? dynamic_cast<MyRootObject*>(netManager->client->root) : nullptr;
        return root ? static_cast<PlayerInfo*>(root->playerInfoList->firstChild) : nullptr;
    }

    // On the server: the weapon, lives to spare and a cool blaster.
    void arm(int32_t weaponType, bool newWeapon) {
        NetRole* previous = THEROLE;
        THEROLE = netManager->server;
        if (PlayerInfo* player = serverPlayer()) {
            player->setLives(99);
            if (PlayerObject* ship = player->getShip()) {
                if (newWeapon) ship->setWeapon(weaponType, 20);
                ship->setBlaster(1.0f);
            }
        }
        THEROLE = previous;
    }
    // The fire button held for the next frame.
    void holdFire() {
        if (PlayerInfo* player = localPlayer()) player->bFireLatch = true;
    }
    size_t serverObjects() const { return netManager->server->objectMap.size(); }

    test::TempDir dir;
    HWND hwnd = nullptr;
    bool ok = false;
    ContextNetManager* netManager = nullptr;
};

LiveGame& liveGame() {
    static std::unique_ptr<LiveGame> game = std::make_unique<LiveGame>();
    return *game;
}

// The spans of tick, render and present, and the whole frame with its pacing wait:
// under the frame duration, the frame rate holds. The process CPU per frame over the
// frame duration is the cores the program keeps busy at its paced rate.
void report(benchmark::State& state, const double spans[5], double frames) {
    frames = frames > 0 ? frames : 1;
    state.counters["tickMs"] = spans[0] * 1000 / frames;
    state.counters["renderMs"] = spans[1] * 1000 / frames;
    state.counters["presentMs"] = spans[2] * 1000 / frames;
    state.counters["periodMs"] = spans[3] * 1000 / frames;
    state.counters["frameDurationMs"] = theQel->timer.frameDuration * 1000;
    state.counters["processCpuMs"] = spans[4] * 1000 / frames;
}

void BM_MainMenuFrame(benchmark::State& state) {
    LiveGame& g = liveGame();
    if (!g.ok || !g.toMainMenu()) {
        state.SkipWithError("the front end did not come up");
        return;
    }
    g.frames(30);
    double spans[5] = {};
    for (auto _ : state) state.SetIterationTime(g.frame(spans));
    report(state, spans, double(state.iterations()));
}
BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// Argument: the weapon type (Weapon::TYPE_*), at power level 20, fired every frame.
void BM_BusyWaveFrame(benchmark::State& state) {
    LiveGame& g = liveGame();
    if (!g.netManager && !g.toBusyWave()) {
        state.SkipWithError("the game did not reach its first wave");
        return;
    }
    const int32_t weapon = int32_t(state.range(0));
    g.arm(weapon, true);
    for (int i = 0; i < 120; ++i) {
        g.holdFire();
        g.frames(1);
    }
    double spans[5] = {};
    double objects = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if ((++n & 31) == 0) g.arm(weapon, false);
        g.holdFire();
        state.SetIterationTime(g.frame(spans));
        objects += double(g.serverObjects());
    }
    report(state, spans, double(state.iterations()));
    state.counters["serverObjects"] = objects / double(n > 0 ? n : 1);
}
BENCHMARK(BM_BusyWaveFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Arg(Weapon::TYPE_LIGHTNING)
    ->Arg(Weapon::TYPE_LASER)
    ->Arg(Weapon::TYPE_PLASMA)
    ->Arg(Weapon::TYPE_FORK)
    ->Arg(Weapon::TYPE_NEUTRON);

} // namespace
