/* Preloaded into the program by tools/perf.sh: counts the presents that reach the display in
 * an 8-byte counter mapped from the file named by ORVALE_FRAME_COUNTER, so that counting costs
 * no system call and the script can read the count at any moment. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile uint64_t* counter;

static void Count(void) {
    static int opened;
    if (!opened) {
        opened = 1;
        const char* path = getenv("ORVALE_FRAME_COUNTER");
        int fd = path ? open(path, O_RDWR | O_CREAT, 0600) : -1;
        if (fd >= 0 && ftruncate(fd, sizeof(uint64_t)) == 0) {
            void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) counter = p;
        }
        if (fd >= 0) close(fd);
    }
    if (counter) ++*counter;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static int (*real)(void*, const void*, int);
    if (!real) real = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    Count();
    return real(window, rects, count);
}

int SDL_UpdateWindowSurface(void* window) {
    static int (*real)(void*);
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    Count();
    return real(window);
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    Count();
    real(renderer);
}
