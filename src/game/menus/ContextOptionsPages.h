// The gameplay, graphics and sound pages of the options: widgets bound straight to
// fields of the settings record, so a change is stored the moment it is made. Every
// page writes the record to disk as it leaves; the pages whose settings reach the
// engine also hand the record over then.
#pragma once

#include "game/menus/ContextMenu.h"

// A page of the settings record that saves it, and with bAppliesToEngine applies it,
// when the page leaves the screen stack (not when another screen covers it).
class ContextSettingsPage : public ContextMenu {
public:
    explicit ContextSettingsPage(bool bAppliesToEngine);
    ~ContextSettingsPage() override;

    void onExit(bool removed) override;

    bool bAppliesToEngine;
};

class ContextGameplayOptions : public ContextSettingsPage {
public:
    ContextGameplayOptions();
    ~ContextGameplayOptions() override;
};

class ContextGraphicsOptions : public ContextSettingsPage {
public:
    ContextGraphicsOptions();
    ~ContextGraphicsOptions() override;
};

class ContextSoundOptions : public ContextSettingsPage {
public:
    ContextSoundOptions();
    ~ContextSoundOptions() override;
};
