/*
 * Hands every caller the same set of figures, built on first use.
 */
#include "platform/window/sdl_stats.h"

SdlWindowStats& SdlStats() {
    static SdlWindowStats stats;
    return stats;
}
