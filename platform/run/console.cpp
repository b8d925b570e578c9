#include "platform/run/console.h"

// stdout and stderr are the terminal, or whatever they were redirected to, already.
void ConnectConsole() {}
