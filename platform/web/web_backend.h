// The browser page's backend (the canvas, the page's keyboard, Web Audio), linked into the
// web build, whose entry point hands it to the run.
#pragma once
#include <memory>

#include "platform/run/backend.h"
#include "platform/run/options.h"

std::unique_ptr<Backend> MakeWebBackend(const PlatformOptions& options);
