// The game-wide object behind `theGlobal`: it owns the context stack and the other
// game-wide state, and runs the game's start-up that follows the engine root.
// `GameGlobal` is the concrete one the program creates.
#pragma once

#include <cstdint>
#include <string>

class ContextManager;
class ContextNetManager;
class FontQuad;
class QelBase;

class Global {
public:
    // Every pointer null, no exit document.
    Global();
    // The context stack (with the screens it deletes), then the resources.
    virtual ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    // The first half of the game's start-up, once, right after the engine root:
    // builds the class array (two registered classes of one name are fatal), the
    // resource container, the mouse pointer's texture and the context stack.
    void initPreLoader();

    // Whether the game has asked to end: the context stack's quit flag. Without a
    // stack the game keeps running.
    static bool quitRequested();

    // What the context stack reads of the settings record every frame; the record's
    // defaults until it is built.
    virtual bool showFrameRate() const;
    virtual int32_t maxFrameRate() const;
    // The fire key (an input code) of player 0 or 1.
    virtual int32_t fireKey(int player) const;
    // The graphics detail: 0 low, 1 high.
    virtual int32_t detail() const;

    static constexpr int32_t kDefaultMaxFrameRate = 100;
    static constexpr int32_t kDefaultFireKeys[2] = {57, 42}; // Space, Left Shift
    static constexpr int32_t kDefaultDetail = 1;

    // The interface fonts, set by the loader; children of `resources`.
    FontQuad* fontTiny = nullptr;
    FontQuad* fontSmall = nullptr;
    FontQuad* fontSmallOutline = nullptr;
    FontQuad* fontMedium = nullptr;
    FontQuad* fontLarge = nullptr;
    // The context stack, passed to the engine's frame every frame; owned.
    ContextManager* contextManager = nullptr;
    // A plain object whose children are the loaded resources; owned.
    QelBase* resources = nullptr;
    // A document to open after shutdown; empty unless the help screen set one.
    std::string exitDocument;
};

class GameGlobal : public Global {
public:
    GameGlobal();
    ~GameGlobal() override;

    // The running network session, which sets and clears this itself.
    ContextNetManager* netManager = nullptr;
};

extern Global* theGlobal;

// The three-character product code "TQZ" that the data-file names are built from.
std::string getGameCode();
