// Loaded into Nolta by the start tests (LD_PRELOAD): aborts the program when it changes its environment while a
// second thread runs, which may be reading it at that moment; whoever calls, Nolta or a library it uses.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int threads(void)
{
    DIR* tasks = opendir("/proc/self/task");
    int count = 0;
    for (struct dirent* entry; tasks && (entry = readdir(tasks));) {
        count += entry->d_name[0] != '.';
    }
    if (tasks) {
        closedir(tasks);
    }
    return count;
}

static void check(const char* call, const char* name, void* caller)
{
    const int count = threads();
    if (count > 1) {
        Dl_info info = {0};
        dladdr(caller, &info);
        fprintf(stderr, "environment guard: %s(%s) with %d threads, from %s in %s\n", call, name, count,
                info.dli_sname ? info.dli_sname : "?", info.dli_fname ? info.dli_fname : "?");
        abort();
    }
}

// The C library's own function; copied through memcpy, since ISO C has no cast from dlsym's pointer.
static void* next(const char* symbol)
{
    return dlsym(RTLD_NEXT, symbol);
}

int setenv(const char* name, const char* value, int overwrite)
{
    check("setenv", name, __builtin_return_address(0));
    int (*real)(const char*, const char*, int);
    void* found = next("setenv");
    memcpy(&real, &found, sizeof real);
    return real(name, value, overwrite);
}

int unsetenv(const char* name)
{
    check("unsetenv", name, __builtin_return_address(0));
    int (*real)(const char*);
    void* found = next("unsetenv");
    memcpy(&real, &found, sizeof real);
    return real(name);
}

int putenv(char* string)
{
    check("putenv", string, __builtin_return_address(0));
    int (*real)(char*);
    void* found = next("putenv");
    memcpy(&real, &found, sizeof real);
    return real(string);
}

int clearenv(void)
{
    check("clearenv", "", __builtin_return_address(0));
    int (*real)(void);
    void* found = next("clearenv");
    memcpy(&real, &found, sizeof real);
    return real();
}
