// The whole program in one process on the null backends, over the built archive,
// played by a scripted person through the real message loop: the start-up to the
// main menu, a name for the first profile, the career menu, a local game whose
// waves are cleared with the cheat key (the cutscenes skipped with Escape, a few
// shots fired on the way) until the ship is out of lives, the high-score screen over
// the main menu, back, and the quit button. Then the log and the files left behind.
// And a game left with the emergency exit, Ctrl+Alt+X held as a person holds keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "GameApp.h"
#include "WMhooks.h"
#include "engine/core/ContextManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "engine/net/NetRole.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/Loader.h"
#include "game/app/ProfileManager.h"
#include "game/cutscenes/OverlayStack.h"
#include "game/menus/ContextCareer.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextPlayers.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/MenuButton.h"
#include "game/players/PlayerInfo.h"
#include "game/session/ContextNetManager.h"
#include "game/session/GameClient.h"
#include "game/session/GameController.h"
#include "game/session/GameServer.h"
#include "game/session/MyRootObject.h"
#include "qelplat/backend.h"
#include "qelplat/input_backend.h"
#include "qelplat/instance.h"
#include "qelplat/media_backend.h"
#include "qelplat/winbase.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

const std::string kDataDir = QEL_DATA_DIR;
const char kTitle[] = "Vantorel Dunmere";
// Waves cleared before the ship is given up: the Prologue and the first three of
// star system 1.
constexpr int32_t kLastWaveFlown = 4;
// A stuck script ends the run after this many frames (about 40 minutes of play).
constexpr int kFrameLimit = 150000;

template <class T> bool is(const BasicLink* c) { return dynamic_cast<const T*>(static_cast<const QelBase*>(c)); }

// A screen of the stack by a short name.
std::string screenName(const BasicLink* s) {
    if (is<Loader>(s)) return "loader";
    if (is<ContextMainGame>(s)) return "main";
    if (is<ContextIntro>(s)) return "intro";
    if (is<ContextSplash>(s)) return "splash";
    if (is<ContextAutoConfigure>(s)) return "autoconfig";
    if (is<ContextEnterName>(s)) return "name";
    if (is<ContextCareer>(s)) return "career";
    if (is<ContextNetManager>(s)) return "game";
    if (is<ContextHighScores>(s)) return "scores";
    return typeid(*static_cast<const QelBase*>(s)).name();
}

std::string stackText() {
    std::string text;
    if (!theGlobal || !theGlobal->contextManager) return text;
    for (const BasicLink* s = theGlobal->contextManager->firstChild; s; s = s->next)
        text += (text.empty() ? "" : " ") + screenName(s);
    return text;
}

// What the person does besides playing through.
struct Plan {
    // Ctrl+Alt+X held for a key press in the first wave, instead of playing on.
    bool bEmergencyExit = false;
    // Back on the main menu after the game, Ctrl+Alt+X pressed afresh.
    bool bCrashTestAfterwards = false;
};

// Frames a key press lasts: 0.2 s at 60 frames a second.
constexpr int kKeyPressFrames = 12;
// Frames of play before the emergency exit.
constexpr int kPlayingFramesBeforeExit = 30;
// Frames on the main menu after the game before the next action.
constexpr int kMenuFramesAfterGame = 30;
const int kCrashChord[] = {DIK_LCONTROL, DIK_LMENU, DIK_X};

// The person at the keyboard and mouse: one small action before each frame, chosen
// by what is on top of the screen stack.
class ScriptedPerson {
public:
    explicit ScriptedPerson(Plan plan_ = {}) : plan(plan_) {}

    void act() {
        ++frames;
        if (!theGlobal || !theGlobal->contextManager) return;
        if (!bCheatsOn && theGlobal->settings) {
            theGlobal->settings->reserved684 = 1; // the settings' cheat switch
            bCheatsOn = true;
        }
        noteStack();
        if (chordFrames > 0 && bPlayed && is<ContextMainGame>(theGlobal->contextManager->lastChild))
            ++menuFramesWithChordDown;
        if (holdingChord()) return;
        if (releasePending()) return;
        Context* top = static_cast<Context*>(theGlobal->contextManager->lastChild);
        if (!top) return;
        // Once the start-up has measured the screen, draw calls are only recorded.
        if (!is<ContextAutoConfigure>(top) && !is<Loader>(top)) plat::null::setRasterizer(false);
        if (is<ContextIntro>(top)) {
            tap(DIK_SPACE);
        } else if (auto* name = dynamic_cast<ContextEnterName*>(top)) {
            typeName(*name);
        } else if (auto* menu = dynamic_cast<ContextMainGame*>(top)) {
            if (!bPlayed)
                click(*top, *menu->startGameButton);
            else if (++menuFramesAfterGame <= kMenuFramesAfterGame)
                return;
            else if (plan.bCrashTestAfterwards)
                crashTest();
            else if (MenuItem* quit = closeButton(*top))
                click(*top, *quit);
        } else if (auto* career = dynamic_cast<ContextCareer*>(top)) {
            click(*top, *career->nextButton);
        } else if (auto* game = dynamic_cast<ContextNetManager*>(top)) {
            play(*game);
        } else if (is<ContextHighScores>(top)) {
            if (MenuItem* ok = closeButton(*top)) click(*top, *ok);
        }
    }

    // Each new look of the stack, in order.
    std::vector<std::string> stacks;
    // Each new state of the server's controller, in order.
    std::vector<int32_t> states;
    std::vector<int32_t> wavesCleared;
    int32_t scoreWhenGivenUp = -1;
    int32_t cheatsUsed = 0;
    int32_t overlaysSkipped = 0;
    bool bPlayed = false;
    bool bEmergencyExitHeld = false;
    // Frames the main menu was on top after the game with the chord still held.
    int menuFramesWithChordDown = 0;
    int frames = 0;

private:
    // The chord goes down in one frame and stays down for a key press, whatever the
    // screens do meanwhile.
    void pressChord() {
        for (int k : kCrashChord) plat::null::setKey(k, true);
        chordFrames = kKeyPressFrames;
    }
    bool holdingChord() {
        if (chordFrames == 0) return false;
        if (--chordFrames == 0)
            for (int k : kCrashChord) plat::null::setKey(k, false);
        return true;
    }
    // Said on standard error first, so a crash here is told from one during the exit.
    void crashTest() {
        std::fprintf(stderr, "On the main menu after the game: %s\n", stackText().c_str());
        pressChord();
    }

    void noteStack() {
        const std::string s = stackText();
        if (stacks.empty() || stacks.back() != s) stacks.push_back(s);
    }

    // Keys and buttons go down for one frame; the next action waits a frame.
    bool releasePending() {
        if (!bReleasePending) return false;
        for (int k : keysDown) plat::null::setKey(k, false);
        keysDown.clear();
        plat::null::setMouseButton(0, false);
        bReleasePending = false;
        return true;
    }
    void tap(int dik) {
        plat::null::setKey(dik, true);
        keysDown.push_back(dik);
        bReleasePending = true;
    }
    void pressMouse() {
        plat::null::setMouseButton(0, true);
        bReleasePending = true;
    }
    // Moves the pointer onto the item (by what the screen says the pointer is) and
    // presses once it is over it.
    void click(const Context& screen, const MenuItem& item) {
        if (item.bHovered && !item.bDisabled) {
            pressMouse();
            return;
        }
        const D3DXVECTOR3 d = item.position - screen.pointerPosition;
        plat::null::moveMouse(int(std::lround(d.x)), -int(std::lround(d.y)));
    }
    static MenuItem* closeButton(const Context& screen) {
        for (BasicLink* c = screen.firstChild; c; c = c->next)
            if (auto* b = dynamic_cast<MenuCloseButton*>(static_cast<QelBase*>(c))) return b;
        return nullptr;
    }

    // "Ada", the capital with Shift held.
    void typeName(ContextEnterName& screen) {
        static const int keys[] = {DIK_A, DIK_D, DIK_A};
        const size_t typed = screen.name.size();
        if (typed == 0 && !bShiftHeld) {
            plat::null::setKey(DIK_LSHIFT, true);
            bShiftHeld = true;
            return;
        }
        if (typed >= std::size(keys)) {
            tap(DIK_RETURN);
            return;
        }
        tap(keys[typed]);
        if (bShiftHeld) keysDown.push_back(DIK_LSHIFT); // let go with the letter
        bShiftHeld = false;
    }

    void play(ContextNetManager& setup) {
        bPlayed = true;
        GameServer* server = setup.server;
        GameClient* client = setup.client;
        auto* serverRoot = server ? dynamic_cast<MyRootObject*>(server->root) : nullptr;
        auto* clientRoot = client ? dynamic_cast<MyRootObject*>(client->root) : nullptr;
        GameController* gc = serverRoot ? serverRoot->gameController : nullptr;
        if (!gc || !clientRoot) return;
        const int32_t state = gc->stateBase.state;
        if (states.empty() || states.back() != state) states.push_back(state);

        // A cutscene sequence is skipped as a whole.
        if (dynamic_cast<OverlayStack*>(clientRoot->contextOverlay)) {
            if (++overlayFrames % 32 == 1) {
                tap(DIK_ESCAPE);
                ++overlaysSkipped;
            }
            return;
        }
        overlayFrames = 0;
        if (state != GameController::STATE_PLAYING || gc->wave == lastCleared) return;

        if (plan.bEmergencyExit) {
            if (!bEmergencyExitHeld && ++playingFrames > kPlayingFramesBeforeExit) {
                pressChord();
                bEmergencyExitHeld = true;
            }
            return;
        }

        // The first wave of star system 1 is shot at for a few seconds first, sweeping
        // the ship from side to side.
        if (gc->wave == 1 && shootingFrames < 600) {
            ++shootingFrames;
            plat::null::setMouseButton(0, true);
            plat::null::moveMouse((shootingFrames / 60) % 2 ? 6 : -6, 0);
            return;
        }
        plat::null::setMouseButton(0, false);
        if (gc->wave <= kLastWaveFlown) {
            tap(DIK_F8);
            wavesCleared.push_back(gc->wave);
            lastCleared = gc->wave;
            return;
        }
        // Out of lives: the server takes the last one away.
        PlayerInfo* player = static_cast<PlayerInfo*>(serverRoot->playerInfoList->firstChild);
        if (player && !player->bOutOfLives) {
            scoreWhenGivenUp = player->_score;
            cheatsUsed = gc->cheatCount;
            NetRole* previous = THEROLE;
            THEROLE = server;
            player->setLives(0);
            THEROLE = previous;
        }
    }

    std::vector<int> keysDown;
    bool bReleasePending = false;
    bool bCheatsOn = false;
    bool bShiftHeld = false;
    int overlayFrames = 0;
    int shootingFrames = 0;
    int playingFrames = 0;
    int chordFrames = 0;
    int menuFramesAfterGame = 0;
    int32_t lastCleared = -1;
    Plan plan;
};

class ScriptedApp : public CGameApp {
public:
    BOOL OnIdle(LONG count) override {
        person.act();
        if (person.frames > kFrameLimit && m_pMainWnd) {
            bTimedOut = true;
            m_pMainWnd->PostMessage(WM_CLOSE);
            return FALSE;
        }
        return CGameApp::OnIdle(count);
    }
    ScriptedPerson person;
    bool bTimedOut = false;
};

class CareerFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetWindows();
        plat::null::resetClocks();
        plat::null::resetSystem();
        plat::null::resetGraphics();
        plat::null::resetInput();
        // The loader's step counter lasts for the process; each run here starts one.
        loadStep = 0;
        std::filesystem::current_path(dir.path());
        setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        if (runtime) savedRuntimeDir = runtime;
        setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
        // The program's folder: the archives and the static configuration beside it.
        for (const char* name : {"TQZ.dat", "TQZ.dat.Japanese", "TQZ.dat.Korean", "TQZ.cfg.static"})
            std::filesystem::create_symlink(kDataDir + "/" + name, dir.file(name));
        // A language chosen at an earlier start.
        std::filesystem::create_directories(dataFolder());
        test::spit(dataFolder() + "TQZ.cfg", "[Qel]\ndefaultLanguage=0\n");
    }
    void TearDown() override {
        // A run that failed half-way: the hook takes down what is left.
        WMhooks::shutdown();
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        plat::setInstanceLockFolder("");
        plat::null::setRasterizer(true);
        plat::null::resetWindows();
        plat::null::resetInput();
        if (savedRuntimeDir)
            setenv("XDG_RUNTIME_DIR", savedRuntimeDir->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        unsetenv("U3_APP_DATA_PATH");
    }
    std::string dataFolder() const { return dir.str() + "/3.60int/"; }
    // The program from its start to its end, the person following the plan; the
    // exit code.
    int run(Plan plan) {
        app.person = ScriptedPerson(plan);
        app.m_lpCmdLine = commandLine.data();
        app.m_pszAppName = kTitle;
        if (!app.InitInstance()) return -1;
        return app.Run();
    }

    test::TempDir dir;
    std::optional<std::string> savedRuntimeDir;
    ScriptedApp app;
    std::string commandLine;
};

// `want` appears in `have` in this order (other entries may come between).
template <class T> testing::AssertionResult inOrder(const std::vector<T>& have, const std::vector<T>& want) {
    size_t i = 0;
    for (const T& h : have)
        if (i < want.size() && h == want[i]) ++i;
    if (i == want.size()) return testing::AssertionSuccess();
    testing::Message m;
    m << "missing from entry " << i << "; have:";
    for (const T& h : have) m << "\n  " << h;
    return testing::AssertionFailure() << m;
}

TEST_F(CareerFlowTest, APersonPlaysAGameFromTheMainMenuAndQuits) {
    const int exitCode = run(Plan{});
    const ScriptedPerson& person = app.person;
    EXPECT_FALSE(app.bTimedOut) << "stack: " << person.stacks.back();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(theQel, nullptr);
    EXPECT_EQ(theGlobal, nullptr);

    // The screens, from the loading screen to the last one. The career menu, done
    // when it starts the game, and the set-up screen, done when the game ends, go
    // only once nothing above them is left (the stack takes screens off from the top).
    EXPECT_TRUE(inOrder<std::string>(person.stacks, {
                                                        "loader",
                                                        "loader main intro splash autoconfig",
                                                        "loader main intro",
                                                        "loader main name",
                                                        "loader main",
                                                        "loader main career",
                                                        "loader main career game",
                                                        "loader main career game scores",
                                                        "loader main",
                                                    }));
    // The session: the new game's cutscenes, the waves, the lost game.
    using G = GameController;
    EXPECT_TRUE(inOrder<int32_t>(person.states, {G::STATE_INTRO, G::STATE_CUTSCENE, G::STATE_WAVE_START,
                                                 G::STATE_PLAYING, G::STATE_WAVE_CLEARED, G::STATE_SYSTEM_CLEARED,
                                                 G::STATE_HYPERSPACE, G::STATE_CUTSCENE, G::STATE_SYSTEM_START,
                                                 G::STATE_PLAYING, G::STATE_GAME_LOST, G::STATE_GAME_OVER,
                                                 G::STATE_QUIT}));
    EXPECT_EQ(person.wavesCleared, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(person.cheatsUsed, 5);
    EXPECT_GT(person.scoreWhenGivenUp, 0) << "no shot hit";
    EXPECT_GE(person.overlaysSkipped, 2);

    // The log: every subsystem went down in order, nothing went wrong on the way.
    const std::string log = test::slurp(dir.file("TQZ.log"));
    for (const char* line : {"WMhooks::doFrame(): Entering game loop.", "Global initialization complete",
                             "Starting net manager for gametype 0", "Wave is now 4", "State=8",
                             "Qel::~Qel(): Initiating shutdown...", "Qel::~Qel(): Done. Clean exit."})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    for (const char* fault : {"Error:", "Forced exit.", "Assertion failed", "WARNING", "Warning"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
    EXPECT_TRUE(plat::null::messageBoxes().empty());

    // What the run left: the configuration, and the profile and table as the end of
    // the game wrote them.
    EXPECT_TRUE(std::filesystem::exists(dataFolder() + "TQZ.cfg"));
    test::TestRoot reader;
    std::filesystem::current_path(dir.path());
    setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
    reader.root->logger = new Logger();
    reader.root->fileManager = new FileManager();
    {
        ProfileManager profiles;
        profiles.load();
        EXPECT_EQ(profiles.countProfiles(), 1);
        const ProfileData& ada = profiles.getCurrentProfile();
        EXPECT_STREQ(ada.name, "Ada");
        EXPECT_EQ(ada.savedGame[ProfileData::SAVEDGAME_WAVE], 0);
        GameSettings settings;
        settings.load();
        EXPECT_EQ(settings.reserved684, 1);
        testing::Message rows;
        int listed = -1;
        for (int i = 0; i < GameSettings::HIGH_SCORE_COUNT; ++i) {
            const HighScoreEntry& row = settings.highScores[i];
            rows << "\n  " << row.name << " " << row.score << " wave " << row.waveReached;
            if (std::string(row.name) == "Ada") listed = i;
        }
        // With cheats the game is listed but marked (it does not count for the career).
        ASSERT_GE(listed, 0) << "score " << person.scoreWhenGivenUp << rows;
        EXPECT_TRUE(settings.highScores[listed].bMarked);
        EXPECT_EQ(settings.highScores[listed].score, person.scoreWhenGivenUp);
        EXPECT_EQ(settings.highScores[listed].waveReached, kLastWaveFlown + 1);
    }
    delete reader.root->fileManager;
    reader.root->fileManager = nullptr;
    delete reader.root->logger;
    reader.root->logger = nullptr;
}

TEST_F(CareerFlowTest, CtrlAltXHeldForAKeyPressInAGameEndsItOnTheMainMenu) {
    const int exitCode = run(Plan{.bEmergencyExit = true});
    const ScriptedPerson& person = app.person;
    ASSERT_TRUE(person.bEmergencyExitHeld);
    EXPECT_GE(person.menuFramesWithChordDown, 5);
    EXPECT_FALSE(app.bTimedOut) << "stack: " << person.stacks.back();
    // The menu stayed through the frames with the keys still down, and the person
    // then quit with its button.
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(inOrder<std::string>(person.stacks, {"loader main career game", "loader main"}));
    EXPECT_TRUE(plat::null::messageBoxes().empty());
    const std::string log = test::slurp(dir.file("TQZ.log"));
    for (const char* line : {"> Emergency exit requested.", "State=8", "Qel::~Qel(): Done. Clean exit."})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("Crash requested."), std::string::npos) << log;
}

TEST_F(CareerFlowTest, CtrlAltXPressedAfreshOnTheMainMenuAfterTheEmergencyExitIsTheCrashTest) {
    EXPECT_EXIT(run(Plan{.bEmergencyExit = true, .bCrashTestAfterwards = true}), ::testing::ExitedWithCode(255),
                "On the main menu after the game: loader main\n(.|\n)*Crash requested\\.");
}

} // namespace
