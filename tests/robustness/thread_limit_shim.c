// Stands in for a thread allowance (ulimit -u, systemd's TasksMax, a
// container's pids limit) where root ignores them: preloaded into a program,
// it refuses pthread_create with EAGAIN while TB_THREAD_LIMIT threads of the
// process are alive (the main thread counted).
//
//   cc -shared -fPIC -O2 -o thread_limit_shim.so thread_limit_shim.c -ldl -lpthread
//   LD_PRELOAD=./thread_limit_shim.so TB_THREAD_LIMIT=250 program
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>

typedef int (*create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static atomic_int alive = 1;
static atomic_int refused = 0;

struct start {
    void* (*body)(void*);
    void* argument;
};

static void ended(void* unused)
{
    (void)unused;
    atomic_fetch_sub(&alive, 1);
}

static void* run(void* raw)
{
    struct start start = *(struct start*)raw;
    free(raw);
    void* result = NULL;
    pthread_cleanup_push(ended, NULL);
    result = start.body(start.argument);
    pthread_cleanup_pop(1);
    return result;
}

static int limit(void)
{
    static int value = -1;
    if (value < 0) {
        const char* text = getenv("TB_THREAD_LIMIT");
        value = text ? atoi(text) : 0;
    }
    return value;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* argument)
{
    static create_fn real = NULL;
    if (!real)
        real = (create_fn)dlsym(RTLD_NEXT, "pthread_create");
    const int most = limit();
    if (most > 0 && atomic_fetch_add(&alive, 1) >= most) {
        atomic_fetch_sub(&alive, 1);
        atomic_fetch_add(&refused, 1);
        return EAGAIN;
    }
    if (most <= 0)
        atomic_fetch_add(&alive, 1);
    struct start* start = malloc(sizeof *start);
    if (!start) {
        atomic_fetch_sub(&alive, 1);
        return EAGAIN;
    }
    start->body = body;
    start->argument = argument;
    const int rc = real(thread, attributes, run, start);
    if (rc != 0) {
        atomic_fetch_sub(&alive, 1);
        free(start);
    }
    return rc;
}
