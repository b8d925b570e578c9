// Game controllers that SDL takes for real ones, for the window's tests: preloaded into the
// game, it attaches SDL virtual joysticks and presses their buttons as a script of commands
// says, one command a line from the file (a FIFO) named by PALVEK_TEST_PAD:
//
//   attach NAME            a game controller (SDL maps it as it maps an Xbox pad)
//   attach-joystick NAME   a joystick SDL knows no mapping for; its GUID goes to the log
//   detach NAME            pulled out, once the states queued before are read
//   tap NAME BUTTON[+BUTTON...]   pressed in turn and let go in the opposite order
//   down NAME BUTTON / up NAME BUTTON
//
// BUTTON is SDL's name of a controller's button or trigger ("a", "leftshoulder", "dpup",
// "righttrigger"), or "bN" for a joystick's button N. Every press and release is one state of
// the pad that SDL reads on its own thread, one a look, so that none is missed however loaded
// the machine. Lines go to the file PALVEK_TEST_PAD_LOG: "attached NAME", "guid NAME GUID",
// "opened NAME" (the game has opened it and SDL looks at it), "rumble NAME LOW HIGH",
// "detached NAME".
#include <SDL.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxPads = 4, kMaxSteps = 256, kJoystickButtons = 16, kNameBytes = 32, kDrainMs = 30000 };

typedef struct {
    int button;  // or the axis, when is_axis
    int is_axis;
    int value;
} Step;

typedef struct {
    char name[kNameBytes];
    int in_use;
    SDL_JoystickID id;
    int opened;  // SDL has looked at it for the game
    Step steps[kMaxSteps];
    int first;
    int count;
} Pad;

static Pad pads[kMaxPads];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static FILE* log_file;

static void Log(const char* format, ...) {
    if (log_file == NULL) {
        return;
    }
    va_list args;
    va_start(args, format);
    pthread_mutex_lock(&lock);
    vfprintf(log_file, format, args);
    fputc('\n', log_file);
    fflush(log_file);
    pthread_mutex_unlock(&lock);
    va_end(args);
}

static Pad* Find(const char* name) {
    for (int i = 0; i < kMaxPads; ++i) {
        if (pads[i].in_use && strcmp(pads[i].name, name) == 0) {
            return &pads[i];
        }
    }
    return NULL;
}

// Called by SDL on the thread that pumps its events: the pad's next state, one a look.
static void SDLCALL Update(void* userdata) {
    Pad* pad = userdata;
    // SDL looks at a joystick for the first time while it opens it, before the controller
    // that the game opens over it is there to hear of a press.
    if (!pad->opened) {
        pad->opened = 1;
        Log("opened %s", pad->name);
        return;
    }
    pthread_mutex_lock(&lock);
    if (pad->count > 0) {
        const Step step = pad->steps[pad->first];
        pad->first = (pad->first + 1) % kMaxSteps;
        --pad->count;
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(pad->id);
        if (joystick != NULL && step.is_axis) {
            SDL_JoystickSetVirtualAxis(joystick, step.button, (Sint16)step.value);
        } else if (joystick != NULL) {
            SDL_JoystickSetVirtualButton(joystick, step.button, (Uint8)step.value);
        }
    }
    pthread_mutex_unlock(&lock);
}

static int SDLCALL Rumble(void* userdata, Uint16 low, Uint16 high) {
    const Pad* pad = userdata;
    if (low != 0 || high != 0) {
        Log("rumble %s %u %u", pad->name, low, high);
    }
    return 0;
}

static void Push(Pad* pad, Step step) {
    pthread_mutex_lock(&lock);
    if (pad->count < kMaxSteps) {
        pad->steps[(pad->first + pad->count) % kMaxSteps] = step;
        ++pad->count;
    }
    pthread_mutex_unlock(&lock);
}

// A button by SDL's name as the virtual controller's automatic mapping numbers it: the buttons
// in SDL's order, the triggers as axes 4 and 5.
static int ParseButton(const char* name, Step* step) {
    if (name[0] == 'b' && name[1] >= '0' && name[1] <= '9') {
        step->button = atoi(name + 1);
        step->is_axis = 0;
        return 1;
    }
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name);
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
        step->button = button;
        step->is_axis = 0;
        return 1;
    }
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name);
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        step->button = axis;
        step->is_axis = 1;
        return 1;
    }
    return 0;
}

static void Press(Pad* pad, const char* name, int down) {
    Step step;
    if (!ParseButton(name, &step)) {
        Log("error no button %s", name);
        return;
    }
    // SDL reads a trigger's whole axis as its travel: let go at the axis's least value.
    step.value = step.is_axis ? (down ? SDL_JOYSTICK_AXIS_MAX : SDL_JOYSTICK_AXIS_MIN) : down;
    Push(pad, step);
}

static void Tap(Pad* pad, char* chord) {
    char* names[8];
    int count = 0;
    for (char* name = strtok(chord, "+"); name != NULL && count < 8; name = strtok(NULL, "+")) {
        names[count++] = name;
    }
    for (int i = 0; i < count; ++i) {
        Press(pad, names[i], 1);
    }
    for (int i = count - 1; i >= 0; --i) {
        Press(pad, names[i], 0);
    }
}

static void SleepMs(int ms) {
    const struct timespec pause = {0, ms * 1000000L};
    nanosleep(&pause, NULL);
}

static void Attach(const char* name, int controller) {
    // The game starts SDL's controllers with its window; the joysticks, which SDL starts first
    // and counts as part of them, are not enough: the controllers' mappings come after.
    while ((SDL_WasInit(SDL_INIT_GAMECONTROLLER) & SDL_INIT_GAMECONTROLLER) == 0) {
        SleepMs(10);
    }
    Pad* pad = NULL;
    for (int i = 0; i < kMaxPads && pad == NULL; ++i) {
        if (!pads[i].in_use) {
            pad = &pads[i];
        }
    }
    if (pad == NULL) {
        Log("error no room for %s", name);
        return;
    }
    memset(pad, 0, sizeof *pad);
    snprintf(pad->name, sizeof pad->name, "%s", name);
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 2;
    desc.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : kJoystickButtons;
    desc.name = pad->name;
    desc.userdata = pad;
    desc.Update = Update;
    desc.Rumble = Rumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        Log("error attach %s: %s", name, SDL_GetError());
        return;
    }
    pad->id = SDL_JoystickGetDeviceInstanceID(index);
    pad->in_use = 1;
    if (controller) {
        // The triggers let go before anything else.
        Press(pad, "lefttrigger", 0);
        Press(pad, "righttrigger", 0);
    }
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    Log("guid %s %s", name, guid);
    Log("attached %s", name);
}

// Pulled out once every state queued before has been read, within a few milliseconds of the
// last: a button held down is pulled out held.
static void Detach(Pad* pad) {
    for (int waited = 0; waited < kDrainMs; ++waited) {
        pthread_mutex_lock(&lock);
        const int queued = pad->count;
        pthread_mutex_unlock(&lock);
        if (queued == 0) {
            break;
        }
        SleepMs(1);
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == pad->id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    pthread_mutex_lock(&lock);
    pad->in_use = 0;
    pthread_mutex_unlock(&lock);
    Log("detached %s", pad->name);
}

static void Command(char* line) {
    char* verb = strtok(line, " \t\r\n");
    char* name = strtok(NULL, " \t\r\n");
    char* button = strtok(NULL, " \t\r\n");
    if (verb == NULL || name == NULL) {
        return;
    }
    if (strcmp(verb, "attach") == 0 || strcmp(verb, "attach-joystick") == 0) {
        Attach(name, strcmp(verb, "attach") == 0);
        return;
    }
    Pad* pad = Find(name);
    if (pad == NULL) {
        Log("error no pad %s", name);
    } else if (strcmp(verb, "detach") == 0) {
        Detach(pad);
    } else if (button != NULL && strcmp(verb, "tap") == 0) {
        Tap(pad, button);
    } else if (button != NULL && (strcmp(verb, "down") == 0 || strcmp(verb, "up") == 0)) {
        Press(pad, button, strcmp(verb, "down") == 0);
    } else {
        Log("error %s", verb);
    }
}

static void* ReadCommands(void* path) {
    FILE* commands = fopen(path, "r");
    if (commands == NULL) {
        Log("error cannot open %s", (const char*)path);
        return NULL;
    }
    char line[256];
    while (fgets(line, sizeof line, commands) != NULL) {
        Command(line);
    }
    fclose(commands);
    return NULL;
}

__attribute__((constructor)) static void StartVirtualPads(void) {
    const char* commands = getenv("PALVEK_TEST_PAD");
    const char* log = getenv("PALVEK_TEST_PAD_LOG");
    if (commands == NULL) {
        return;
    }
    log_file = log != NULL ? fopen(log, "w") : NULL;
    pthread_t thread;
    if (pthread_create(&thread, NULL, ReadCommands, (void*)commands) == 0) {
        pthread_detach(thread);
    }
}
