// The carrier: choosing, counting and sweeping the next brick, and every control of play.
#pragma once
#include "base/state.h"

// Sweeps a new brick until a key ends the sweep; returns the brick on the carrier then.
BrickCode RunCarrier();
BrickCode ChooseBrick();
void PushStack(BrickCode code);
BrickCode PopStack();
BrickCode TakeStackSlot(int16_t i);
