// The game-wide object behind `theGlobal`: it owns the context stack and the other
// game-wide state, and runs the game's start-up that follows the engine root.
// `GameGlobal` is the concrete one the program creates.
#pragma once

#include <string>

class ContextManager;
class ContextNetManager;

class Global {
public:
    // Every pointer null, no exit document.
    Global();
    virtual ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    // The first half of the game's start-up, once, right after the engine root:
    // builds the class array; two registered classes of one name are fatal.
    void initPreLoader();

    // Whether the game has asked to end. Only the context stack asks (its quit
    // flag); without one the game keeps running.
    static bool quitRequested();

    // The context stack, passed to the engine's frame every frame; owned.
    ContextManager* contextManager = nullptr;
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
