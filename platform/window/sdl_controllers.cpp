#include "platform/window/sdl_controllers.h"

#include <optional>
#include <string>

#include "platform/run/port_file.h"

namespace {

// The player's files beside the window's own: the table, and mappings for controllers SDL
// does not know (lines of SDL's controller database, which runs to some hundred KB).
constexpr const char* kTableFile = "controller";
constexpr const char* kMappingsFile = "gamecontrollerdb.txt";
constexpr size_t kMappingsMaxBytes = 1024 * 1024;

// A landing's rumble: mostly the heavy motor, a little of the light one, a little longer than
// the landing's 90 ms so that the landing's tones, felt one after another, run together.
constexpr Uint16 kRumbleLow = 0xA000;
constexpr Uint16 kRumbleHigh = 0x3000;
constexpr Uint32 kRumbleMs = 120;

constexpr double kTriggerFull = 32767.0;

std::optional<PadButton> ButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::Right;
        default:
            return std::nullopt;  // paddles, the share button: not in the table
    }
}

std::optional<PadButton> TriggerOf(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadButton::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadButton::RightTrigger;
        default:
            return std::nullopt;
    }
}

// The player's table, or the default one when there is none or it cannot be used.
ControllerTable LoadTable() {
    const std::string path = PortFilePath(kTableFile);
    const std::optional<std::string> text = path.empty() ? std::nullopt : ReadPortFile(path);
    if (!text) {
        return DefaultControllerTable();
    }
    try {
        return ParseControllerTable(*text);
    } catch (const ControllerTableError& error) {
        IgnorePortFile(path, error.line == kWholeTable
                                 ? error.reason
                                 : "line " + std::to_string(error.line) + ": " + error.reason);
        return DefaultControllerTable();
    }
}

void AddPlayersMappings() {
    const std::string path = PortFilePath(kMappingsFile);
    const std::optional<std::string> text =
        path.empty() ? std::nullopt : ReadPortFile(path, kMappingsMaxBytes);
    if (text && SDL_GameControllerAddMappingsFromRW(
                    SDL_RWFromConstMem(text->data(), static_cast<int>(text->size())), 1) < 0) {
        IgnorePortFile(path, SDL_GetError());
    }
}

}  // namespace

SdlControllers::SdlControllers() : input_(LoadTable()) {
    // The buttons by their place, as the table names them, also on pads that label them
    // otherwise.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // Before SDL looks for controllers: one connected before the start, which SDL knows only
    // from the player's mappings, is found a controller then or never.
    AddPlayersMappings();
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlControllers::~SdlControllers() {
    for (const auto& [id, controller] : open_) {
        SDL_GameControllerClose(controller);
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void SdlControllers::Open(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || open_.contains(id)) {
        return;
    }
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) {
        open_[id] = controller;
    }
}

void SdlControllers::Close(SDL_JoystickID id) {
    auto found = open_.find(id);
    if (found == open_.end()) {
        return;
    }
    SDL_GameControllerClose(found->second);
    open_.erase(found);
    input_.Remove(id);
}

void SdlControllers::LookAt() {
    if (started_) {
        SDL_GameControllerUpdate();
    }
}

bool SdlControllers::Handle(const SDL_Event& event, Clock::time_point now) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto button = ButtonOf(event.cbutton.button);
                button && open_.contains(event.cbutton.which)) {
                if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                    input_.Press(event.cbutton.which, *button, now);
                } else {
                    input_.Release(event.cbutton.which, *button);
                }
            }
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (auto trigger = TriggerOf(event.caxis.axis);
                trigger && open_.contains(event.caxis.which)) {
                input_.Trigger(event.caxis.which, *trigger, event.caxis.value / kTriggerFull, now);
            }
            return true;
        default:
            return false;
    }
}

void SdlControllers::Rumble() {
    for (const auto& [id, controller] : open_) {
        SDL_GameControllerRumble(controller, kRumbleLow, kRumbleHigh, kRumbleMs);
    }
}
