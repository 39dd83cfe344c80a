// The whole start-up from the built archive on the null backends: the game object's
// first half, the loading screen's 243 frames with every resource of its list
// registered under its name (textures with their frames), the fonts and the
// overridden origins, the screens the second half stacks, and the settings and
// profiles files written when the game object goes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Skin.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/Loader.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/GUItheme.h"
#include "game/menus/MenuItem.h"
#include "game/menus/ProgressBar.h"
#include "game/objects/MousePointer.h"
#include "language/Language.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "support/ArchiveGameFixture.h"

namespace {

const std::string kDataDir = QEL_DATA_DIR;

class LoaderArchiveTest : public test::ArchiveGameFixture {
protected:
    void SetUp() override {
        startGame(kDataDir, {"TQZ.dat"});
        qel->defaultLanguage = 0; // no language choice on the way
    }

    // A frame that is also drawn, as the frame loop draws it.
    void renderedFrame() {
        frame();
        qel->graphics->dxDevice->BeginScene();
        game->contextManager->renderFrame();
        qel->graphics->dxDevice->EndScene();
    }
    QelBase* find(const std::string& name) const { return qel->resourceManager->find(name, false); }
    Texture* texture(const std::string& name) const {
        QelBase* r = find(name);
        return r && r->getClass()->isA(Texture::staticClass()) ? static_cast<Texture*>(r) : nullptr;
    }
    // Loads everything; the loader is the stack's only screen until its last step.
    Loader* loadAll() {
        auto* loader = static_cast<Loader*>(game->contextManager->lastChild);
        for (int i = 1; i <= loader->totalSteps; ++i) {
            frame();
            if (i < loader->totalSteps) {
                EXPECT_EQ(game->contextManager->lastChild, loader) << i;
                EXPECT_FLOAT_EQ(loader->progressBar->progress, float(i) / float(loader->totalSteps));
            }
        }
        return loader;
    }

};

TEST_F(LoaderArchiveTest, TheFirstHalfPutsTheLoadingScreenOnTheStack) {
    for (const char* name : {"gui-game-progressBar", "mousePointer"}) {
        Texture* t = texture(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->parent, game->resources);
        for (size_t i = 0; i < t->skins.size(); ++i)
            EXPECT_EQ(find(std::string(name) + ":" + std::to_string(i)), t->skins[i]);
    }
    EXPECT_GE(texture("gui-game-progressBar")->skins.size(), 2u);
    EXPECT_EQ(game->contextManager->mousePointer->frames, texture("mousePointer"));
    ASSERT_EQ(game->contextManager->count(), 1u);
    auto* loader = dynamic_cast<Loader*>(static_cast<Context*>(game->contextManager->lastChild));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->totalSteps, 243);
    EXPECT_NE(logText().find("Loader::Loader(): Loading resources..."), std::string::npos);
}

TEST_F(LoaderArchiveTest, EveryResourceOfTheListIsRegistered) {
    Loader* loader = loadAll();
    EXPECT_FLOAT_EQ(loader->progressBar->progress, 1.0f);
    EXPECT_TRUE(loader->bDone);

    // Textures with their frames: the two of the first half, the logos, the list.
    int framed = 0;
    int sounds = 0;
    int streams = 0;
    int fonts = 0;
    int plainTextures = 0;
    for (const auto& [name, resource] : qel->resourceManager->map) {
        if (name.find(':') != std::string::npos)
            continue;
        EXPECT_EQ(resource->parent, game->resources) << name;
        if (resource->getClass()->isA(Texture::staticClass())) {
            const auto* t = static_cast<Texture*>(resource);
            if (find(name + ":0")) {
                ++framed;
                for (size_t i = 0; i < t->skins.size(); ++i)
                    EXPECT_EQ(find(name + ":" + std::to_string(i)), t->skins[i]) << name;
                EXPECT_EQ(find(name + ":" + std::to_string(t->skins.size())), nullptr) << name;
            } else {
                ++plainTextures;
            }
        } else if (resource->getClass()->isA(Sound::staticClass())) {
            ++sounds;
        } else if (resource->getClass()->isA(FontQuad::staticClass())) {
            ++fonts;
        } else if (dynamic_cast<SoundStream*>(resource)) {
            ++streams;
        } else {
            ADD_FAILURE() << "unexpected resource " << name;
        }
    }
    EXPECT_EQ(framed, 2 + 2 + 125);
    EXPECT_EQ(plainTextures, 7); // the fonts' glyph textures
    EXPECT_EQ(sounds, 88 + 2);
    EXPECT_EQ(streams, 9);
    EXPECT_EQ(fonts, 5);

    // Names from every part of the list, including the shared files.
    for (const char* name :
         {"musicMenu", "musicTheme", "musicWin", "musicWinNoLoop", "soundMinorWin", "soundGameOver", "morvasse:0",
          "languageFlags:4", "fontLargeTex3", "autoConfigure:0", "worldmap:0", "bossClothesGloves_0:1",
          "channelLogo:0", "yolkWhite:0", "mouseClick", "chickPluck6", "eat5", "bonk", "fontTiny", "fontLarge"})
        EXPECT_NE(find(name), nullptr) << name;
    EXPECT_NE(find("musicWin"), find("musicWinNoLoop"));
    EXPECT_NE(find("musicMenu"), find("musicTheme"));
    EXPECT_NE(texture("bossClothesScarf"), texture("bossClothesScarf_0"));
    EXPECT_EQ(qel->audio->currentMusic, find("musicMenu"));
    EXPECT_DOUBLE_EQ(static_cast<Sound*>(find("pop"))->minInterval, 0.025);
    EXPECT_DOUBLE_EQ(static_cast<Sound*>(find("eggSplat"))->minInterval, 0.0);
}

// The loader's texture flags and its sounds' loop flags and playbacks, over its
// whole list. The sounds report what they were loaded with; the textures show
// flag 2 on a device of small textures: a larger image is halved with it and cut
// into a mosaic without it. Flag 1 blends an image without alpha.
class LoaderFlagsTest : public LoaderArchiveTest {
protected:
    void SetUp() override {
        D3DCAPS8 caps = plat::null::defaultDeviceCaps();
        caps.MaxTextureWidth = caps.MaxTextureHeight = 128;
        plat::null::setDeviceCaps(caps);
        LoaderArchiveTest::SetUp();
    }
};

TEST_F(LoaderFlagsTest, TexturesAndSoundsGetTheirFlagsAndPlaybacks) {
    // The null device has no output, which mutes the audio; its samples still load.
    qel->audio->bMute = false;
    loadAll();
    const std::set<std::string> halved = {
        "ladder", "gui-game-editbox", "gui-game-button", "percentageBar", "progressBoss", "warningStrip",
        "bulletGatling", "lightning", "laser", "laserGreen", "thickLaser", "taperBeamRed", "taperBeamGreen",
        "taperBeamYolk", "tentacle", "chickenBossWing", "bossClothesGloves", "bossClothesGloves_0", "plasmaSmooth",
        "plasmaNoise",
        // The fonts' glyph textures: flags 10 and 2.
        "fontTinyTex", "fontSmallTex", "fontSmallOutlineTex", "fontMediumTex", "fontLargeTex1", "fontLargeTex2",
        "fontLargeTex3",
        // The first half's progress bar.
        "gui-game-progressBar"};
    const std::set<std::string> looping = {"lightningMiss", "lightningHit",   "plasmaMiss",     "plasmaHit",
                                           "ufoEngine",     "redBeamSound",   "greenBeamSound", "yolkBeamSound"};
    const std::map<std::string, DWORD> playbacks = {
        {"explosionBoss", 1}, {"chickBossCry", 1}, {"chickBossDie", 1}, {"ricochet1", 1}, {"ricochet2", 1},
        {"ricochet3", 1}, {"rock1", 1}, {"rock2", 1}, {"rock3", 1}, {"rock4", 1}, {"yolkCrack1", 1},
        {"yolkCrack2", 1}, {"yolkCrack3", 1}, {"yolkCrack4", 1}, {"eggShellCrack", 1}, {"loseClothing", 1},
        {"messageBeep", 1}, {"hyperspaceEngine", 1}, {"hyperspaceEngineStop", 1}, {"needleScratch", 1},
        {"cometWhoosh", 1}, {"doorBell", 1}, {"skid", 1}, {"bonk", 1},
        {"pop", 3}, {"eggSplat", 3}, {"glassSqueak", 3}, {"rocketSound", 3}, {"yolkBubble", 3}, {"eggDrop", 3},
        {"eggBreakSound", 3}, {"saucerEngine", 3}, {"defaultWeaponSound", 3}, {"greenWeaponSound", 3},
        {"forkWeaponSound", 3}, {"coinSound", 3}, {"tubePop", 3}, {"bugleBeep", 3}, {"balloonDeflate", 3},
        {"sleighBells", 3},
        {"lightningHit", 4}, {"plasmaHit", 4}, {"yolkBeamSound", 4}, {"yolkBeamCharge", 4},
        {"gatlingSound", 5}};

    int halvedSeen = 0, mosaicsSeen = 0, sounds = 0;
    for (const auto& [name, resource] : qel->resourceManager->map) {
        if (name.find(':') != std::string::npos)
            continue;
        if (resource->getClass()->isA(Texture::staticClass())) {
            const auto* t = static_cast<const Texture*>(resource);
            const bool mosaic = t->subTextures && t->subTextures->firstChild;
            if (t->scaleFactor > 1) {
                EXPECT_TRUE(halved.count(name)) << name << " was halved without flag 2";
                ++halvedSeen;
            }
            if (mosaic) {
                EXPECT_FALSE(halved.count(name)) << name << " is a mosaic although it has flag 2";
                ++mosaicsSeen;
            }
        } else if (resource->getClass()->isA(Sound::staticClass())) {
            const auto* sound = static_cast<const Sound*>(resource);
            const auto p = playbacks.find(name);
            EXPECT_EQ(sound->info.max, p == playbacks.end() ? 2u : p->second) << name;
            EXPECT_EQ((sound->info.flags & BASS_SAMPLE_LOOP) != 0, looping.count(name) == 1) << name;
            ++sounds;
        }
    }
    EXPECT_EQ(sounds, 90);
    // Most images are larger than the device's textures, so the flag shows on them.
    EXPECT_GE(halvedSeen, 10);
    EXPECT_GE(mosaicsSeen, 30);
    // Both backdrops are images without alpha; only the hyperspace one has flag 1.
    EXPECT_TRUE(texture("starfieldHyperspace")->hasAlpha);
    EXPECT_FALSE(texture("starfield")->hasAlpha);
}

TEST_F(LoaderArchiveTest, FramesGetTheOriginsTheCodeNeeds) {
    loadAll();
    auto origin = [&](const char* frame) { return static_cast<Skin*>(find(frame))->origin; };
    auto half = [&](const char* frame) {
        const auto* s = static_cast<Skin*>(find(frame));
        return D3DXVECTOR3(s->width / 2, s->height / 2, 0);
    };
    const struct {
        const char* frame;
        float x, y; // in half extents
    } anchors[] = {
        {"autoConfigure:0", -1, 1}, {"starfield:0", -1, -1}, {"gui-game-scoreboard:0", -1, -1},
        {"hud:0", -1, 1},           {"hud:1", -1, -1},       {"hud:2", 1, -1},
        {"hud:3", -1, 0},           {"hud:4", -1, 0},        {"energyPull:0", 1, 0},
        {"spark:0", 1, 0},          {"earth:0", 0, -1},      {"introEgg:0", 0, 0},
        {"bossClothesScarf_0:0", 0, 0}, {"bossClothesGloves_0:1", 0, 0}, {"starfieldHyperspace:0", -1, -1},
    };
    for (const auto& a : anchors) {
        const D3DXVECTOR3 o = origin(a.frame);
        const D3DXVECTOR3 h = half(a.frame);
        EXPECT_FLOAT_EQ(o.x, a.x * h.x) << a.frame;
        EXPECT_FLOAT_EQ(o.y, a.y * h.y) << a.frame;
    }
    for (Skin* medal : texture("medals")->skins) EXPECT_EQ(medal->origin, D3DXVECTOR3(0, 0, 0));
    // The twin keeps what its skin file says.
    const Texture* scarf = texture("bossClothesScarf");
    Texture fromFile("gfx/bossclothes_scarf.tga", 0);
    EXPECT_EQ(scarf->skins[0]->origin, fromFile.skins[0]->origin);
}

TEST_F(LoaderArchiveTest, TheFontsHaveTheirSettingsAndGlyphs) {
    loadAll();
    const struct {
        const char* name;
        FontQuad* Global::*field;
        int32_t defaultWidth, spacing, upper, lower;
        bool cache, white;
    } fonts[] = {
        {"fontTiny", &Global::fontTiny, 3, 1, 0, 0, true, true},
        {"fontSmall", &Global::fontSmall, 3, 1, 2, 4, true, true},
        {"fontSmallOutline", &Global::fontSmallOutline, 3, -1, 3, 5, true, false},
        {"fontMedium", &Global::fontMedium, 6, 0, 3, 5, true, true},
        {"fontLarge", &Global::fontLarge, 16, 1, 5, 11, false, false},
    };
    for (const auto& f : fonts) {
        FontQuad* font = game->*f.field;
        ASSERT_NE(font, nullptr) << f.name;
        EXPECT_EQ(find(f.name), font);
        EXPECT_EQ(font->defaultWidth, f.defaultWidth) << f.name;
        EXPECT_EQ(font->spacing, f.spacing) << f.name;
        EXPECT_EQ(font->accentOffsetUpper, f.upper) << f.name;
        EXPECT_EQ(font->accentOffsetLower, f.lower) << f.name;
        EXPECT_EQ(font->bUseCache, f.cache) << f.name;
        EXPECT_EQ(font->bWhiteCacheBackground, f.white) << f.name;
        EXPECT_NE(font->symbolData['A'].pQuad, nullptr) << f.name;
        EXPECT_NE(font->symbolData['!'].pQuad, nullptr) << f.name;
    }
    // The composites are the four checked fonts': an accented capital of their own.
    EXPECT_NE(game->fontSmall->symbolData[0xC9].pAccentQuad, nullptr);
    EXPECT_NE(game->fontLarge->symbolData[0xE9].pQuad, nullptr);
    EXPECT_EQ(qel->language->currentLanguage, 0);
}

TEST_F(LoaderArchiveTest, TheSecondHalfStacksTheFrontEndOverTheMainMenu) {
    Loader* loader = loadAll();
    EXPECT_NE(game->themeStandard, nullptr);
    EXPECT_NE(game->themeMinimal, nullptr);
    EXPECT_EQ(game->themeStandard->font, game->fontSmall);
    EXPECT_EQ(game->themeMinimal->font, game->fontTiny);
    ASSERT_NE(game->backdrop, nullptr);
    ASSERT_NE(game->menuLayer, nullptr);

    // The loader, done, stays below until every screen above it has gone.
    std::vector<Context*> stack;
    for (BasicLink* s = game->contextManager->firstChild; s; s = s->next) stack.push_back(static_cast<Context*>(s));
    ASSERT_EQ(stack.size(), 5u);
    EXPECT_EQ(stack[0], loader);
    EXPECT_NE(dynamic_cast<ContextMainGame*>(stack[1]), nullptr);
    auto* intro = dynamic_cast<ContextIntro*>(stack[2]);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->bDeleteWhenDone);
    EXPECT_TRUE(intro->bAnyKeyCloses);
    EXPECT_FALSE(intro->bPointerVisible);
    EXPECT_EQ(intro->front, game->backdrop);
    EXPECT_NE(dynamic_cast<ContextSplash*>(stack[3]), nullptr);
    EXPECT_NE(dynamic_cast<ContextAutoConfigure*>(stack[4]), nullptr);
    EXPECT_NE(logText().find("Global::initPostLoader(): Global initialization complete at t="), std::string::npos);

    // The auto-configuration measures the archive's test picture within a few drawn
    // frames, the splash ends after 3.5 s; then the intro.
    for (int i = 0; i < 8 && game->contextManager->lastChild == stack[4]; ++i) renderedFrame();
    EXPECT_EQ(game->contextManager->lastChild, stack[3]);
    EXPECT_NE(logText().find("ContextAutoConfigure::onExit(): Best intensity is"), std::string::npos);
    EXPECT_EQ(logText().find("WARNING: could not"), std::string::npos);
    // The null device blends like a correct driver: the text shadows stay on when the
    // settings are applied again, as when a settings page closes.
    EXPECT_FALSE(qel->graphics->bBrokenAlphaOp);
    EXPECT_TRUE(qel->graphics->bTFACTORSupport);
    game->settings->detail = 1;
    game->applySettings();
    EXPECT_TRUE(qel->graphics->bTextShadows);
    {
        MenuItem item(0, 0, 0, "Caption", "");
        item.captionLocation = MenuItem::CAPTION_CENTRE;
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        item.render();
        qel->graphics->dxDevice->EndScene();
        int shadows = 0; // the frame's and the caption's
        for (const plat::null::DrawRecord& draw : plat::null::drawRecords()) {
            const DWORD colour = qel->graphics->bTFACTORSupport ? draw.renderState(D3DRS_TEXTUREFACTOR)
                                                                : draw.vertices.at(0).diffuse;
            shadows += colour == DWORD(MenuItem::kShadowColour);
        }
        EXPECT_EQ(shadows, 2);
    }
    for (int i = 0; i < 64 * 4 && game->contextManager->lastChild == stack[3]; ++i) frame();
    EXPECT_EQ(game->contextManager->lastChild, intro);
}

TEST_F(LoaderArchiveTest, TheGameObjectWritesSettingsAndProfilesWhenItGoes) {
    loadAll();
    const std::filesystem::path folder = dataFolder();
    std::filesystem::remove(folder / "TQZ.hst");
    std::filesystem::remove(folder / "TQZ.pro");
    delete game;
    game = nullptr;
    theGlobal = nullptr;
    EXPECT_TRUE(std::filesystem::exists(folder / "TQZ.hst"));
    EXPECT_TRUE(std::filesystem::exists(folder / "TQZ.pro"));
}

} // namespace
