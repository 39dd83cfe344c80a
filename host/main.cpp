// Program entry point.
#include <cstdio>

int main() {
    std::printf("Vantorel Dunmere: the engine core is built; the window comes with the host.\n");
    return 0;
}
