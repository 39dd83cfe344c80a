// The pitch of a one-shot sound of play: 1 + pitchMin + (pitchMax - pitchMin) x r,
// r the next C generator draw over 32768. It is heard as the length of a 4-second
// sound on the null mixer, which advances only through BASS_Update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/CRandom.h"
#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Sound.h"
#include "engine/net/NetRole.h"
#include "game/objects/GameObject.h"
#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"
#include "support/AudioFiles.h"
#include "support/NullEngine.h"

namespace {

struct PitchCase {
    float pitchMin, pitchMax;
    uint32_t seed;
};

class PlaySoundPitchTest : public ::testing::TestWithParam<PitchCase> {
protected:
    void SetUp() override {
        plat::null::resetAudio();
        engine = std::make_unique<test::NullEngine>();
        engine->qel->fileManager->forceDisk = true;
        engine->qel->audio->bMute = false;
        test::writeBytes(engine->dir.file("tone.wav"), test::constantWav(22050 * 4, 16384, 22050));
        sound = std::make_unique<Sound>("tone.wav", 0, 1);
        client = std::make_unique<NetRole>(false);
        THEROLE = client.get();
    }
    void TearDown() override {
        THEROLE = nullptr;
        client.reset();
        sound.reset();
        engine.reset();
        plat::null::resetAudio();
    }
    static bool sounding(int ms) {
        BASS_Update(DWORD(ms));
        const std::vector<float> mixed = plat::null::lastMixedAudio();
        return std::any_of(mixed.begin(), mixed.end(), [](float s) { return s != 0; });
    }

    std::unique_ptr<test::NullEngine> engine;
    std::unique_ptr<Sound> sound;
    std::unique_ptr<NetRole> client;
};

TEST_P(PlaySoundPitchTest, TheSoundPlaysAtItsDrawnPitch) {
    const PitchCase c = GetParam();
    qelSrand(c.seed);
    const double r = qelRand() / 32768.0;
    const double factor = 1 + c.pitchMin + (c.pitchMax - c.pitchMin) * r;
    qelSrand(c.seed);
    playSoundAt(sound.get(), D3DXVECTOR3(0, 0, 0), c.pitchMin, c.pitchMax);

    // Four seconds of samples last 4 / factor seconds.
    const int length = int(std::lround(4000 / factor));
    ASSERT_TRUE(sounding(length - 20));
    EXPECT_TRUE(sounding(10)) << "still playing 10 ms before its end";
    BASS_Update(20);
    EXPECT_FALSE(sounding(20)) << "over from 10 ms after its end";
}

INSTANTIATE_TEST_SUITE_P(Bounds, PlaySoundPitchTest,
                         // The seeds' first draws: 41, 16301 and 29402 of 32768.
                         ::testing::Values(PitchCase{0, 0, 1}, PitchCase{0.25f, 0.25f, 8992}, PitchCase{-0.2f, -0.2f, 4980},
                                           PitchCase{0, 0.5f, 8992}, PitchCase{0.25f, 0.5f, 4980},
                                           PitchCase{-0.25f, 0.25f, 8992}));

} // namespace
