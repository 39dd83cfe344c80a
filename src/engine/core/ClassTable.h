// The class table: one data row per registered class of the program, engine and game
// alike, whether or not the class's code exists. The set of rows fixes every class index.
#pragma once

struct RuntimeClassManager;

// Registers every row with `manager` and links the parents by class name.
// Fatal on a row whose parent is missing or whose id does not match its name.
void registerClassTable(RuntimeClassManager& manager);
