#include "game/menus/FrontEndStandIns.h"
