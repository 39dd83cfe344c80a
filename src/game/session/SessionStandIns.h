// Least forms of the screens the session needs before their own code exists (none
// left now). The high-score screen, the HUD, the space backdrop, the overlay base
// and the pause overlay have their own files (included here for the code that found
// them here).
#pragma once

#include "engine/core/Context.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextSpace.h"
#include "game/menus/ContextOverlay.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextPause.h"
