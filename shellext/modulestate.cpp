/*
 * Keeps three process-wide atomic counters that handlers, factories and LockServer raise and lower
 * in pairs; ModuleIsIdle needs all three at zero before DllCanUnloadNow allows unloading.
 */
#include "shellext/modulestate.h"

#include <atomic>

namespace ShellExtension {

namespace {

std::atomic<long> objects{0};
std::atomic<long> locks{0};
std::atomic<long> factories{0};

}  // namespace

void ObjectCreated() {
    ++objects;
}

void ObjectDestroyed() {
    --objects;
}

void FactoryCreated() {
    ++factories;
}

void FactoryDestroyed() {
    --factories;
}

void LockModule(bool lock) {
    if (lock)
        ++locks;
    else
        --locks;
}

bool ModuleIsIdle() {
    return objects == 0 && locks == 0 && factories == 0;
}

}  // namespace ShellExtension
