// The player profiles in the front end: the main menu's greeting of the current
// player (which opens the list, and the name dialog while the profile has no name),
// the list of players to pick, add and delete, and the dialog that names a new one.
#pragma once

#include <string>

#include "engine/core/Context.h"
#include "engine/core/QelBase.h"

class MenuButton;
class TextLabel;

class ProfileGreeter : public QelBase {
public:
    ProfileGreeter();
    ~ProfileGreeter() override;

    // The greeting, the hover over it, a press on it, and the missing-name dialog.
    void tick(double time, double dt) override;

    TextLabel* helloLabel = nullptr; // a child
};

class ContextPlayers : public Context {
public:
    // Closes with DONE or Escape; the deletion asks first.
    ContextPlayers();
    ~ContextPlayers() override;

    // The limits of the buttons, the children, the buttons, then a press on a name.
    void tickContents(double time, double dt) override;
    // The screen below, the panel and buttons, then the names with the current one marked.
    void renderContents() override;

    // The list of names: at most this many rows, from kFirstRowTop down by kRowHeight.
    static constexpr int kMaxPlayers = 8;
    static constexpr float kFirstRowTop = 150.0f;
    static constexpr float kRowHeight = 30.0f;
    static constexpr float kRowLeft = -150.0f;
    static constexpr float kRowRight = 150.0f;

    MenuButton* addButton = nullptr;    // not owned
    MenuButton* deleteButton = nullptr; // not owned
};

class ContextEnterName : public Context {
public:
    // Escape does not close it: a name must be given.
    ContextEnterName();
    ~ContextEnterName() override;

    // Typing, the blinking cursor, and OK (or Return) with a name.
    void tickContents(double time, double dt) override;
    // The screen below first, then the children.
    void renderContents() override;

    static constexpr size_t kMaxNameLength = 15;

    MenuButton* okButton = nullptr; // not owned
    TextLabel* nameLabel = nullptr; // not owned
    std::string name;
};
