#include "platform/run/backend.h"

namespace {

// Headless: the game clock is the only time, keys come only from the script, and nothing is
// shown or heard.
class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(int16_t detectedAdapter) : detectedAdapter_(detectedAdapter) {}
    void WaitForGameClock(uint64_t) override {}
    void Poll() override {}
    void Speaker(uint64_t, int32_t) override {}
    int16_t DetectedAdapter() override { return detectedAdapter_; }
    void Shutdown() override {}

  private:
    int16_t detectedAdapter_;
};

std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> backend = MakeHeadlessBackend();
    return backend;
}

}  // namespace

Backend& CurrentBackend() {
    return *Installed();
}

void InstallBackend(std::unique_ptr<Backend> backend) {
    Installed() = std::move(backend);
}

std::unique_ptr<Backend> MakeHeadlessBackend(int16_t detectedAdapter) {
    return std::make_unique<HeadlessBackend>(detectedAdapter);
}
