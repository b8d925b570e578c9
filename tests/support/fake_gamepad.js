// A gamepad for the page's tests, installed before the page loads: the browser's Gamepad API
// answers with it, in the standard layout. Each look the page takes (navigator.getGamepads)
// shows the next state of a queue of presses, so that every press and release is seen once,
// however slowly the page looks. Driven from the test through window.palvekTestPad:
//   connect(), disconnect()
//   tap(b1, b2, ...)   buttons by their standard number, pressed in turn, let go in reverse
//   press(b), release(b)
//   pending()          how many states the page has yet to look at
//   rumbles            the effects the page asked the gamepad to play
(() => {
  const BUTTONS = 17;
  const queue = [];
  let held = new Set();
  let connected = false;
  const rumbles = [];

  function snapshot() {
    const buttons = [];
    for (let i = 0; i < BUTTONS; i++) {
      const pressed = held.has(i);
      buttons.push({ pressed: pressed, touched: pressed, value: pressed ? 1 : 0 });
    }
    return {
      id: "PALVEK test pad (STANDARD GAMEPAD)",
      index: 0,
      connected: true,
      mapping: "standard",
      timestamp: performance.now(),
      axes: [0, 0, 0, 0],
      buttons: buttons,
      vibrationActuator: {
        type: "dual-rumble",
        playEffect: (type, effect) => {
          rumbles.push({ type: type, effect: effect });
          return Promise.resolve("complete");
        },
      },
    };
  }

  function announce(type) {
    const event = new Event(type);
    event.gamepad = snapshot();
    window.dispatchEvent(event);
  }

  navigator.getGamepads = () => {
    if (queue.length > 0) {
      held = queue.shift();
    }
    return connected ? [snapshot(), null, null, null] : [null, null, null, null];
  };

  window.palvekTestPad = {
    rumbles: rumbles,
    connect() {
      connected = true;
      announce("gamepadconnected");
    },
    disconnect() {
      connected = false;
      queue.length = 0;
      held = new Set();
      announce("gamepaddisconnected");
    },
    press(b) {
      const state = new Set(queue.length > 0 ? queue[queue.length - 1] : held);
      queue.push(state.add(b));
    },
    release(b) {
      const state = new Set(queue.length > 0 ? queue[queue.length - 1] : held);
      state.delete(b);
      queue.push(state);
    },
    tap(...buttons) {
      buttons.forEach((b) => this.press(b));
      buttons.slice().reverse().forEach((b) => this.release(b));
    },
    pending() {
      return queue.length;
    },
  };
})();
