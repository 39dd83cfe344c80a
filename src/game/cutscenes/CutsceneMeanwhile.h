// Cut-aways to the home system, where the chickens build the Yolk-Star beside a
// bobbing sign: a pizza saucer comes to the wrong address and is shot down (1), then
// narration over ever later stages of the work (2 to 4).
#pragma once

#include <span>

#include "engine/media/Sound.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneStory.h"

class PropFlyingSaucer;
class PropIntroYolkStar;

class CutsceneMeanwhile1 : public ContextCutscene {
public:
    CutsceneMeanwhile1();
    // The beam's hum stops with the cutscene, skipped or not.
    ~CutsceneMeanwhile1() override;
    void tickContents(double time, double dt) override;

    // A mirrored bubble beside the saucer that stays where it appeared.
    void saucerSay(int key, double seconds);
    // A beam from the Yolk-Star's position + (dx, dy) to the meeting point.
    void beamFrom(float dx, float dy);

    SoundChannel beamSound;
    QelBase* actorLayer = nullptr; // the saucer and the beams, cleared together
    PropIntroYolkStar* yolkStar = nullptr;
    PropFlyingSaucer* saucer = nullptr; // from 20 s
    Renderable* sign = nullptr;
};

// The narrated site: a Yolk-Star stage, its sign and a camera glide; the subclasses
// give the texts.
class CutsceneMeanwhileSite : public ContextCutscene {
public:
    ~CutsceneMeanwhileSite() override;
    void tickContents(double time, double dt) override;

    PropIntroYolkStar* yolkStar = nullptr;
    Renderable* sign = nullptr;

protected:
    // The star of `stage` at (starX, 0), the sign bobbing at (signX, ...), the camera
    // gliding to (starX, 0) over `glide` seconds; the script's lines, then the fade and
    // the end.
    CutsceneMeanwhileSite(int stage, float starX, float signX, const char* signSkin, bool bSignMirrored,
                          double glide, std::span<const StoryLine> lines, double fadeTime, double endTime);

private:
    float signX;
    std::span<const StoryLine> lines;
    double fadeTime;
    double endTime;
};

class CutsceneMeanwhile2 : public CutsceneMeanwhileSite {
public:
    CutsceneMeanwhile2();
    ~CutsceneMeanwhile2() override;
};

class CutsceneMeanwhile3 : public CutsceneMeanwhileSite {
public:
    CutsceneMeanwhile3();
    ~CutsceneMeanwhile3() override;
};

// The finished Yolk-Star's grand opening, to its own music.
class CutsceneMeanwhile4 : public CutsceneMeanwhileSite {
public:
    CutsceneMeanwhile4();
    ~CutsceneMeanwhile4() override;
};
