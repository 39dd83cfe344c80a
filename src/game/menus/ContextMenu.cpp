/*
 * Defines the empty constructor and destructor of the shared menu base.
 */
#include "game/menus/ContextMenu.h"

ContextMenu::ContextMenu() = default;
ContextMenu::~ContextMenu() = default;
