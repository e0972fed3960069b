// The module's counts that decide whether a host may unload the library: live handler objects,
// server locks (IClassFactory::LockServer) and live class factories. Atomic: DllCanUnloadNow may
// be asked on another thread than the one using the objects.
#pragma once

namespace ShellExtension {

void ObjectCreated();
void ObjectDestroyed();
void FactoryCreated();
void FactoryDestroyed();
void LockModule(bool lock);

// True when no object, lock or factory is left.
bool ModuleIsIdle();

}  // namespace ShellExtension
