// The base of every cutscene: a blending-camera screen holding a scene node (stars,
// props, bubbles) and a still text layer with three narration lines. A subclass
// builds its scene in its constructor and plays its script in tickContents, on the
// cutscene's own clock: an event at T fires once, on the frame with
// time >= T > time - dt (at() below); a span a..b runs on every frame inside it
// (during()). The script's last event sets bDone. Cutscenes are never pushed on the
// screen stack: an OverlayStack enters, ticks and deletes them in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/menus/ContextBlender.h"
#include "game/objects/TimedCamera.h"

class Renderable;
class SoundStream;
class TextMessage;

// One timed move of the cutscene camera: its position is the destination, its target
// the point below it on the plane.
class CutsceneCamera : public TimedCamera {
public:
    CutsceneCamera();
    ~CutsceneCamera() override;
};

// A spoken line of a script: at `time`, the text of `key` for `seconds`, by the
// narrator or the hero (mirrored bubble or not).
struct CutsceneLine {
    enum Speaker : int32_t { NARRATOR, HERO, HERO_MIRRORED };
    double time;
    int32_t key;
    double seconds;
    Speaker speaker;
};

class ContextCutscene : public ContextBlender {
public:
    // Scene node and text layer as children in that order; the three messengers
    // (fontLarge, centred, stacked upwards from the bottom) stay alive between lines.
    ContextCutscene();
    ~ContextCutscene() override;

    // Starts the music when there is one (the same stream playing goes on).
    void onEnter(bool first) override;
    void onExit(bool removed) override;

    // One to three lines split at "|": the last on messenger `firstMessenger` - n + 1,
    // the first on `firstMessenger`, which by default is the number of lines.
    void narrate(std::string text, double seconds, int firstMessenger = 0);
    // Messenger 1, 2 or 3 shows the text for that long; any other number is fatal.
    void narratorHelper(const std::string& text, double seconds, int messenger);
    // A bubble 20 units above and right of the hero (left and flipped when mirrored),
    // in the scene, with "speechBeep"; nothing without a hero.
    void heroSay(const std::string& text, double seconds, bool bMirrored);
    // The camera glides to (x, y) from wherever it is; z is ignored (kept).
    void addCameraMove(float x, float y, float z, double seconds, int curve);
    // The camera jumps to (x, y), dropping every pending move.
    void setCameraPosition(float x, float y);

    // Notes the clock before the context's tick moves it on.
    void tick(double time, double dt) override;

    // The script's firing rules on the clock of the frame being ticked: an event
    // fires when the clock has reached it in this frame (time >= t > time - dt, with
    // time - dt taken as the clock of the frame before, so rounding never fires an
    // event twice or not at all).
    bool at(double t) const { return clock >= t && previousClock < t; }
    bool during(double a, double b) const { return a <= clock && clock < b; }
    bool duringInclusive(double a, double b) const { return a <= clock && clock <= b; }
    // The usual last two events: at fadeAt the picture fades to black and the music
    // out over a second, at endAt the script is done.
    void fadeOutAndEnd(double fadeAt, double endAt);
    // Every line of the table due on this frame, in table order.
    void speakLines(const CutsceneLine* lines, size_t count);
    template <size_t N> void speakLines(const CutsceneLine (&lines)[N]) { speakLines(lines, N); }

    // What scripts do often: the text of a key in the current language, the screen
    // fader (1 to black, 0 clear), the music's volume, a sound by resource name.
    static std::string text(int key);
    static void fadeOut();
    static void fadeIn();
    static void fadeMusic(float volume, double seconds);
    static void playSound(const char* name);
    // A music stream by resource name (fatal when missing).
    static SoundStream* findMusic(const char* name);
    // Half the field of view, as integers.
    static float halfWidth();
    static float halfHeight();

    SoundStream* music = nullptr;
    QelBase* sceneNode = nullptr;  // owned child
    Context* textLayer = nullptr;  // owned child
    Renderable* hero = nullptr;    // in sceneNode
    TextMessage* messenger1 = nullptr;
    TextMessage* messenger2 = nullptr;
    TextMessage* messenger3 = nullptr;
    double previousClock = 0; // the clock of the frame before
};
