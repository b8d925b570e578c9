#include "platform/run/backend.h"

#include "platform/machine/bgi.h"

namespace {

// Headless: the game clock is the only time, keys come only from the script, and nothing is
// shown or heard.
class HeadlessBackend final : public Backend {
  public:
    void WaitForGameClock(uint32_t) override {}
    void Poll() override {}
    void Speaker(uint32_t, int32_t) override {}
    int16_t DetectedAdapter() override { return kVgaDriver; }
    void Shutdown() override {}
};

std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> backend = std::make_unique<HeadlessBackend>();
    return backend;
}

}  // namespace

Backend& CurrentBackend() {
    return *Installed();
}

void InstallBackend(std::unique_ptr<Backend> backend) {
    Installed() = std::move(backend);
}

std::unique_ptr<Backend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

#ifndef PALVEK_HAVE_SDL
std::unique_ptr<Backend> MakeSdlBackend(const PlatformOptions&) {
    return nullptr;
}
#endif

#ifndef PALVEK_HAVE_WEB
std::unique_ptr<Backend> MakeWebBackend(const PlatformOptions&) {
    return nullptr;
}
#endif
