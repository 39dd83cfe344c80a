// Resource ids of the program: the main frame's title, menu and icon share one id.
#pragma once

#define IDR_MAINFRAME 128
