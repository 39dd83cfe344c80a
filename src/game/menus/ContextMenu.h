// The common base of the menu screens: a plain screen of its own class, so that
// every menu shares one base.
#pragma once

#include "engine/core/Context.h"

class ContextMenu : public Context {
public:
    ContextMenu();
    ~ContextMenu() override;
};
