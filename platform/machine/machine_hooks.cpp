/*
 * Keeps one pointer to the hooks in force, never null and set at compile time, so Hooks() works
 * even during static initialisation.
 */
#include "platform/machine/machine_hooks.h"

namespace {

constinit MachineHooks gOwnHooks;
constinit MachineHooks* gHooks = &gOwnHooks;

}  // namespace

const std::vector<std::string>& MachineHooks::Parameters() {
    static const std::vector<std::string> none;
    return none;
}

MachineHooks& Hooks() {
    return *gHooks;
}

void InstallMachineHooks(MachineHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gOwnHooks;
}
