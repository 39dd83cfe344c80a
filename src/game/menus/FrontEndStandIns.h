// Where the first front-end screens were declared before they were written; the code
// that found them here finds them through these includes.
#pragma once

#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h" // the start-up screens, for the code that found them here
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h" // the main menu, for the code that found it here
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
