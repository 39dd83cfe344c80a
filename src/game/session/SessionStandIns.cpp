#include "game/session/SessionStandIns.h"

#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/session/MyRootObject.h"
