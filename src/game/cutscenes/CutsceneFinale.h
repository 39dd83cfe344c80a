// The end of the story: the hero chases down the Yolk-Star's yolk, flies home to the
// space burger sign and orders at length (Win1); then the logo and the credits roll
// over the stars, closed by the end title.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropYolk;

class CutsceneWin1 : public ContextCutscene {
public:
    CutsceneWin1();
    ~CutsceneWin1() override;
    void tickContents(double time, double dt) override;

    // Three sprays of smoke and sparks from just left of the view, with the boss
    // explosion; the replay's are shorter-lived and the sound an octave lower.
    void blast(bool bReplay);
    // A speech beep at that volume, left to play out.
    static void fadingBeep(float volume);

    PropYolk* yolk = nullptr;
};

class CutsceneEndTitles : public ContextCutscene {
public:
    CutsceneEndTitles();
    ~CutsceneEndTitles() override;
    void tickContents(double time, double dt) override;
};
