// The story's opening: the hero's last victory lap past the Sun ending at the
// half-built Yolk-Star (sequence 1), then the Yolk-Star's attack that flings him
// through a black hole to the far side of the galaxy (sequence 2).
#pragma once

#include "engine/media/Sound.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneGalaxy.h"
#include "game/objects/BezierPath.h"

class BlackHole;
class CutsceneLadder;
class PropFryingPan;
class PropIntroBoss;
class PropIntroYolkStar;
class PropYolkBeam;

// The galaxy picture; a bubble points out the Solar System.
class CutsceneIntro1 : public CutsceneGalaxy {
public:
    CutsceneIntro1();
    ~CutsceneIntro1() override;
    void tickContents(double time, double dt) override;
};

// The hero cruises past the Sun and the Earth, dreaming of a burger, until a glint
// behind the Sun sends him off.
class CutsceneIntro2 : public ContextCutscene {
public:
    CutsceneIntro2();
    ~CutsceneIntro2() override;
    void tickContents(double time, double dt) override;

    Renderable* egg1 = nullptr; // in the scene from 15.1 s to 20.1 s
    Renderable* egg2 = nullptr;
};

// Behind the Sun the hero finds the Yolk-Star under construction; a chicken boss flies
// out to meet him.
class CutsceneIntro3 : public ContextCutscene {
public:
    CutsceneIntro3();
    ~CutsceneIntro3() override;
    void tickContents(double time, double dt) override;

    PropIntroYolkStar* yolkStar = nullptr;
    PropIntroBoss* boss = nullptr; // from 34.25 s
    Renderable* sign = nullptr;
};

// The Yolk-Star's beams; the hero shields himself with a frying pan until a black
// hole swallows him.
class CutsceneIntro4 : public ContextCutscene {
public:
    CutsceneIntro4();
    // The beam's hum stops with the cutscene, skipped or not.
    ~CutsceneIntro4() override;
    void tickContents(double time, double dt) override;

    SoundChannel beamSound;
    PropIntroYolkStar* yolkStar = nullptr;
    Renderable* sign = nullptr;
    PropFryingPan* fryingPan = nullptr;
    PropYolkBeam* bigBeam = nullptr; // from 23.3 s
};

// On the galaxy map the hero is flung from the Solar System to the far end of the
// route, and a ladder measures the distance.
class CutsceneIntro5 : public CutsceneGalaxy {
public:
    CutsceneIntro5();
    ~CutsceneIntro5() override;
    void tickContents(double time, double dt) override;

    BezierPath ladderPath; // one straight segment along the whole route
    CutsceneLadder* ladder = nullptr;
    Renderable* ladderHead = nullptr;
};

// The hero comes out of a black hole, hungry, speeds off the wrong way and comes back.
class CutsceneIntro6 : public ContextCutscene {
public:
    CutsceneIntro6();
    // The hole's sound stops with the cutscene.
    ~CutsceneIntro6() override;
    void tickContents(double time, double dt) override;

    SoundChannel blackHoleSound;
    BlackHole* blackHole = nullptr; // from 3.0 s to 11.0 s
};
