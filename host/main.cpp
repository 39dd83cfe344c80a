// Program entry point: the application object and the framework's start.
#include "GameApp.h"
#include "qelplat/process.h"

CGameApp theApp;

int main(int argc, char** argv) {
    // "./" names the data files beside the program wherever it is started from.
    plat::enterProgramFolder();
    return AfxWinMain(argc, argv);
}
