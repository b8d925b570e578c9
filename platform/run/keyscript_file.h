// A key script file given to --keys, read whole and parsed before the run starts.
#pragma once
#include <optional>
#include <string>

#include "platform/run/keyscript.h"

// Reads and parses the script at path. It must be a regular file of at most
// kMaxKeyScriptBytes (a FIFO or a device would hang the start or never end). Nothing when
// the script is good; else the one line of the usage error, naming the file and, for a fault
// of the script, its line and token.
std::optional<std::string> LoadKeyScriptFile(const std::string& path, KeyScript& script);
