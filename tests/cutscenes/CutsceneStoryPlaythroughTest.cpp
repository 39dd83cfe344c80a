// Every story cutscene played from its first frame to its end at frame lengths from
// 1/200 s to a quarter second: it ends on the frame its last event falls in, shows
// its narration, speech, labels and captions once each in script order whatever the
// frame length, and (but for the victory, which hands its picture on) fades to black.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "cutscenes/StoryFixture.h"
#include "game/cutscenes/CutsceneFinale.h"
#include "game/cutscenes/CutsceneInterludes.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneLost.h"
#include "game/cutscenes/CutsceneMeanwhile.h"

namespace {

// Plays every row of a table of cutscenes at four frame lengths and compares what happened with
// what the row expects. A row holds a factory, the end time, the texts in order and whether the
// picture fades out. The index into scripts() ties everything together: the instantiation
// generates it, the test uses it to fetch its row, and caseName turns it into a readable name.
// Each test makes its own cutscene, lets the fixture's play record a log, deletes the cutscene and
// then checks the log and the fader.
struct Script {
    const char* name;
    // Returns a new cutscene that the caller owns and must delete.
    std::function<ContextCutscene*()> make;
    double end;
    std::vector<std::string> shown;
    bool bFadesOut = true;
};

// Wraps the construction instead of doing it. The table is already built while the tests are being
// registered, because caseName reads it, and at that time no fixture has been set up for a
// cutscene to use.
template <class T> std::function<ContextCutscene*()> maker() {
    return [] { return new T; };
}

// The four helpers build an expected log entry from a letter and a text key. The letter is part of
// the entry, so the right text shown in the wrong way still fails.
std::string n(int key) {
    return test::StoryFixture::entry('N', key);
}
std::string s(int key) {
    return test::StoryFixture::entry('S', key);
}
std::string l(int key) {
    return test::StoryFixture::entry('L', key);
}
// Captions carry the letter T, not C.
std::string c(int key) {
    return test::StoryFixture::entry('T', key);
}

// Keys that follow each other in the table, narrated one after another.
std::vector<std::string> narrations(int first, int last) {
    // Both ends are included, so X1 to X6 gives six entries. This works only while the keys are
    // consecutive numbers, and a first key above the last gives an empty list.
    std::vector<std::string> out;
    for (int key = first; key <= last; ++key)
        out.push_back(n(key));
    return out;
}

const std::vector<Script>& scripts() {
    // A local static is built on the first call, so it is ready whenever registration asks for it,
    // and the returned reference stays valid for all tests. Tests address rows by position, so
    // moving a row changes which index plays it.
    static const std::vector<Script> all = {
        {"Intro1",
         maker<CutsceneIntro1>(),
         18.5,
         {n(TEXT_CUTSCENEINTRO1X1), n(TEXT_CUTSCENEINTRO1X2), l(TEXT_CUTSCENEINTRO1X3)}},
        {"Intro2",
         maker<CutsceneIntro2>(),
         98.0,
         {n(TEXT_CUTSCENEINTRO2X1), n(TEXT_CUTSCENEINTRO2X2), n(TEXT_CUTSCENEINTRO2X3),
          n(TEXT_CUTSCENEINTRO2X4), n(TEXT_CUTSCENEINTRO2X5), s(TEXT_CUTSCENEINTRO2X6),
          n(TEXT_CUTSCENEINTRO2X7), n(TEXT_CUTSCENEINTRO2X8), n(TEXT_CUTSCENEINTRO2X9),
          n(TEXT_CUTSCENEINTRO2X10), s(TEXT_CUTSCENEINTRO2X11), n(TEXT_CUTSCENEINTRO2X12),
          s(TEXT_CUTSCENEINTRO2X13)}},
        {"Intro3",
         maker<CutsceneIntro3>(),
         45.25,
         {s(TEXT_CUTSCENEINTRO3X1), n(TEXT_CUTSCENEINTRO3X2), n(TEXT_CUTSCENEINTRO3X3),
          n(TEXT_CUTSCENEINTRO3X4), n(TEXT_CUTSCENEINTRO3X5), n(TEXT_CUTSCENEINTRO3X6)}},
        {"Intro4",
         maker<CutsceneIntro4>(),
         43.3,
         {s(TEXT_CUTSCENEINTRO4X1), s(TEXT_CUTSCENEINTRO4X2), n(TEXT_CUTSCENEINTRO4X3),
          n(TEXT_CUTSCENEINTRO4X4), n(TEXT_CUTSCENEINTRO4X5), n(TEXT_CUTSCENEINTRO4X6),
          n(TEXT_CUTSCENEINTRO4X7), n(TEXT_CUTSCENEINTRO4X8)}},
        {"Intro5",
         maker<CutsceneIntro5>(),
         26.5,
         {l(TEXT_CUTSCENEINTRO5X1), n(TEXT_CUTSCENEINTRO5X2), l(TEXT_CUTSCENEINTRO5X3),
          c(TEXT_CUTSCENEINTRO5X4), n(TEXT_CUTSCENEINTRO5X5)}},
        {"Intro6",
         maker<CutsceneIntro6>(),
         56.0,
         {n(TEXT_CUTSCENEINTRO6X1), n(TEXT_CUTSCENEINTRO6X2), s(TEXT_CUTSCENEINTRO6X3),
          n(TEXT_CUTSCENEINTRO6X4), n(TEXT_CUTSCENEINTRO6X5), n(TEXT_CUTSCENEINTRO6X6),
          n(TEXT_CUTSCENEINTRO6X7), s(TEXT_CUTSCENEINTRO6X8), s(TEXT_CUTSCENEINTRO6X9),
          s(TEXT_CUTSCENEINTRO6X10), n(TEXT_CUTSCENEINTRO6X11)}},
        {"Lost",
         maker<CutsceneLost>(),
         60.0,
         {n(TEXT_CUTSCENELOST1), s(TEXT_CUTSCENELOST2), s(TEXT_CUTSCENELOST3), n(TEXT_CUTSCENELOST4),
          n(TEXT_CUTSCENELOST5), n(TEXT_CUTSCENELOST6), n(TEXT_CUTSCENELOST7), n(TEXT_CUTSCENELOST8)}},
        {"Meanwhile1",
         maker<CutsceneMeanwhile1>(),
         57.8,
         {n(TEXT_CUTSCENEMEANWHILE1X1), n(TEXT_CUTSCENEMEANWHILE1X2), s(TEXT_CUTSCENEMEANWHILE1X3),
          s(TEXT_CUTSCENEMEANWHILE1X4), s(TEXT_CUTSCENEMEANWHILE1X5), n(TEXT_CUTSCENEMEANWHILE1X6)}},
        {"Meanwhile2", maker<CutsceneMeanwhile2>(), 41.0,
         narrations(TEXT_CUTSCENEMEANWHILE2X1, TEXT_CUTSCENEMEANWHILE2X6)},
        {"Meanwhile3", maker<CutsceneMeanwhile3>(), 45.0,
         narrations(TEXT_CUTSCENEMEANWHILE3X1, TEXT_CUTSCENEMEANWHILE3X7)},
        {"Meanwhile4", maker<CutsceneMeanwhile4>(), 47.0,
         narrations(TEXT_CUTSCENEMEANWHILE4X1, TEXT_CUTSCENEMEANWHILE4X8)},
        {"Meteors",
         maker<CutsceneMeteors>(),
         39.001,
         {s(TEXT_CUTSCENEMETEORS1), s(TEXT_CUTSCENEMETEORS2), s(TEXT_CUTSCENEMETEORS3),
          n(TEXT_CUTSCENEMETEORS4), s(TEXT_CUTSCENEMETEORS5), n(TEXT_CUTSCENEMETEORS6),
          n(TEXT_CUTSCENEMETEORS7), n(TEXT_CUTSCENEMETEORS8)}},
        {"Nap",
         maker<CutsceneNap>(),
         25.5,
         {s(TEXT_CUTSCENENAP1), n(TEXT_CUTSCENENAP2), n(TEXT_CUTSCENENAP3), n(TEXT_CUTSCENENAP4)}},
        {"Win1",
         maker<CutsceneWin1>(),
         123.5,
         {s(TEXT_CUTSCENEWIN1X1),  n(TEXT_CUTSCENEWIN1X2),  n(TEXT_CUTSCENEWIN1X3),  n(TEXT_CUTSCENEWIN1X4),
          s(TEXT_CUTSCENEWIN1X5),  s(TEXT_CUTSCENEWIN1X6),  n(TEXT_CUTSCENEWIN1X7),  n(TEXT_CUTSCENEWIN1X8),
          n(TEXT_CUTSCENEWIN1X9),  n(TEXT_CUTSCENEWIN1X10), s(TEXT_CUTSCENEWIN1X11), s(TEXT_CUTSCENEWIN1X12),
          s(TEXT_CUTSCENEWIN1X13), s(TEXT_CUTSCENEWIN1X14), s(TEXT_CUTSCENEWIN1X15), s(TEXT_CUTSCENEWIN1X16),
          s(TEXT_CUTSCENEWIN1X17), s(TEXT_CUTSCENEWIN1X18), s(TEXT_CUTSCENEWIN1X19), s(TEXT_CUTSCENEWIN1X20),
          n(TEXT_CUTSCENEWIN1X21), n(TEXT_CUTSCENEWIN1X22), n(TEXT_CUTSCENEWIN1X23)},
         false},
        {"EndTitles", maker<CutsceneEndTitles>(), 189.0, {c(TEXT_MORVASSEPRESENTED)}},
    };
    return all;
}

// The parameter is a row index in scripts() followed by the frame length in seconds.
class StoryPlaythroughTest : public test::StoryFixture,
                             public ::testing::WithParamInterface<std::tuple<size_t, double>> {};

TEST_P(StoryPlaythroughTest, PlaysToItsEndShowingItsTextsInOrder) {
    const Script& script = scripts()[std::get<0>(GetParam())];
    const double frame = std::get<1>(GetParam());
    ContextCutscene* cutscene = script.make();
    // The 5 s beyond the expected end give a late cutscene room to finish and stop one that never
    // does, which then shows as a negative endClock.
    const test::StoryLog log = play(cutscene, frame, script.end + 5);
    // Deleted before the checks, because a failing ASSERT returns from the test at once and would
    // leak it. The log and the fader are all that is needed from here on.
    delete cutscene;

    ASSERT_GE(log.endClock, 0) << "never done";
    // Done on the frame its last event falls in.
    EXPECT_GE(log.endClock, script.end - 1e-9);
    // Together the two bounds pin the frame: the clock has reached the end, less 1e-9 for summing
    // errors, and one frame earlier it had not. With an end of 18.5 and frames of 1/7 s, it ends
    // on frame 130 at 18.571, after 18.429.
    EXPECT_LT(log.endClock - log.lastDt, script.end);
    // Comparing whole lists catches a missing, repeated or misplaced text alike.
    EXPECT_EQ(log.shown, script.shown);
    EXPECT_EQ(faderTarget(), script.bFadesOut ? 1.0f : 0.0f);
}

// Test names may hold only letters, digits and underscores, so the frame length is written in
// rounded milliseconds: 1/60 s gives 16.67 + 0.5, cut to 17, as in Intro1_every17ms. Names must
// also be unique, so two frame lengths may not round to the same number.
std::string caseName(const ::testing::TestParamInfo<std::tuple<size_t, double>>& info) {
    const double frame = std::get<1>(info.param);
    return std::string(scripts()[std::get<0>(info.param)].name) + "_every" +
           std::to_string(int(frame * 1000 + 0.5)) + "ms";
}

// The 15 must match the number of rows in scripts(). A smaller range leaves the last rows
// unplayed, and a larger one reads past the end of the table. With four frame lengths this makes
// 60 tests.
INSTANTIATE_TEST_SUITE_P(AllCutscenes, StoryPlaythroughTest,
                         ::testing::Combine(::testing::Range<size_t>(0, 15),
                                            ::testing::Values(1.0 / 200, 1.0 / 60, 1.0 / 7, 0.25)),
                         caseName);

} // namespace
