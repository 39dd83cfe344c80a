/* Preloaded into a program measured by process_cost.sh: counts the frames it presents
 * through SDL (SDL_GL_SwapWindow) in an 8-byte counter in the file named by
 * FRAME_COUNTER_FILE, mapped shared, so the script reads the count at any moment
 * without asking the program anything. Costs one atomic add per frame. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile uint64_t* counter;

static void openCounter(void) {
    const char* path = getenv("FRAME_COUNTER_FILE");
    if (!path) return;
    int fd = open(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) counter = (volatile uint64_t*)p;
    }
    close(fd);
}

void SDL_GL_SwapWindow(void* window) {
    static void (*next)(void*);
    static int opened;
    if (!next) next = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (!opened) opened = 1, openCounter();
    if (counter) __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
    if (next) next(window);
}
