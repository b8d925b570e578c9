// The touch pad: where the device has a touch screen, and until a key of a real keyboard is
// pressed, large targets for the game's keys around the picture, grouped as a player uses
// them, in two halves for two thumbs. Each target is a button, so that screen readers and a
// keyboard reach it too, and sends its key's keystroke through the page's keyboard path, as
// a key typed on a keyboard; the labels say what the keys do, as the game's help names them.
// The "type" target is a text field that brings up the phone's own keyboard for the name of
// the top ten: each character typed there goes the same way, Backspace and ENTER too.
"use strict";

const PRESS_VIBRATION_MS = 12;

// A key as the browser names it (KeyboardEvent.key and .code).
const KEY = {
  f1: { key: "F1", code: "F1" },
  f2: { key: "F2", code: "F2" },
  f3: { key: "F3", code: "F3" },
  f4: { key: "F4", code: "F4" },
  space: { key: " ", code: "Space" },
  enter: { key: "Enter", code: "Enter" },
  backspace: { key: "Backspace", code: "Backspace" },
  escape: { key: "Escape", code: "Escape" },
  insert: { key: "Insert", code: "Insert" },
  delete: { key: "Delete", code: "Delete" },
};

function characterKey(character) {
  return { key: character, code: "" };
}

// The pad: for each half, its groups; for each target, its key, the key's name on the target,
// what it does in a word or two and, where that is shorter than the help's words, the help's
// (for screen readers and as the target's title), and how many of the six columns of its half
// it takes (tall: two rows).
const PAD = {
  "pad-left": [
    {
      name: "Title screen",
      targets: [
        { key: KEY.f1, name: "F1", does: "help", span: 3 },
        { key: KEY.f2, name: "F2", does: "play", span: 3 },
        { key: KEY.f3, name: "F3", does: "options", span: 3 },
        { key: KEY.f4, name: "F4", does: "quit", span: 3 },
      ],
    },
    {
      name: "The stack",
      targets: [
        {
          key: characterKey("1"),
          name: "1",
          does: "slot 1",
          help: "take the brick from stack slot 1",
          span: 2,
        },
        {
          key: characterKey("2"),
          name: "2",
          does: "slot 2",
          help: "take the brick from stack slot 2",
          span: 2,
        },
        {
          key: characterKey("3"),
          name: "3",
          does: "slot 3",
          help: "take the brick from stack slot 3",
          span: 2,
        },
        {
          key: KEY.enter,
          name: "ENTER",
          does: "eraser",
          help: "park the column eraser on the stack / fetch it back",
          span: 2,
        },
        {
          key: KEY.insert,
          name: "Ins",
          does: "park",
          help: "park any brick on the stack",
          span: 2,
        },
        {
          key: KEY.delete,
          name: "Del",
          does: "fetch",
          help: "fetch the top brick of the stack",
          span: 2,
        },
      ],
    },
    {
      name: "Options",
      targets: [
        { key: characterKey("+"), name: "+", does: "faster", span: 3 },
        { key: characterKey("-"), name: "-", does: "slower", span: 3 },
        { key: KEY.f1, name: "F1", does: "speed test", help: "test the speed", span: 2 },
        { key: KEY.f2, name: "F2", does: "colours", help: "change colours (CGA only)", span: 2 },
        { key: KEY.f3, name: "F3", does: "save", span: 2 },
      ],
    },
  ],
  "pad-right": [
    {
      name: "Drop",
      targets: [{ key: KEY.space, name: "SPACE", does: "drop the brick", span: 6, tall: true }],
    },
    {
      name: "Switches",
      targets: [
        { key: characterKey("s"), name: "s", does: "sound", help: "sound on / off", span: 3 },
        {
          key: characterKey("h"),
          name: "H",
          does: "trouble\u00admaker",
          help: "troublemaker on / off",
          span: 3,
        },
        { key: characterKey("p"), name: "P", does: "pause", span: 3 },
        {
          key: KEY.escape,
          name: "ESC",
          does: "end",
          help: "end the game; in the options, back",
          span: 3,
        },
      ],
    },
    {
      name: "Exit?",
      targets: [
        { key: characterKey("y"), name: "Y", does: "quit", help: "EXIT? Y quits", span: 3 },
        {
          key: characterKey("n"),
          name: "N",
          does: "new game",
          help: "EXIT? N starts a new game",
          span: 3,
        },
      ],
    },
  ],
};

// Through the page's keyboard path: the game reads it as it reads a key typed on a keyboard.
function sendKey(key) {
  const init = { key: key.key, code: key.code, bubbles: true, cancelable: true };
  document.dispatchEvent(new KeyboardEvent("keydown", init));
}

function vibrate() {
  if (navigator.vibrate) {
    navigator.vibrate(PRESS_VIBRATION_MS);
  }
}

function padButton(target) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "span-" + target.span + (target.tall ? " tall" : "");
  button.innerHTML = "<b></b>";
  button.firstChild.textContent = target.name;
  button.append(target.does);
  button.title = target.help || target.does;
  button.setAttribute("aria-label", target.name + ": " + button.title);
  // A finger presses at once, and each finger its own target; what a keyboard or a screen
  // reader does to a button arrives as a click without a pointer.
  button.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    button.classList.add("down");
    vibrate();
    sendKey(target.key);
  });
  for (const end of ["pointerup", "pointercancel", "pointerleave"]) {
    button.addEventListener(end, () => button.classList.remove("down"));
  }
  button.addEventListener("click", (event) => {
    if (event.detail === 0) {
      sendKey(target.key);
    }
  });
  return button;
}

function buildPad() {
  for (const [side, groups] of Object.entries(PAD)) {
    const half = document.getElementById(side);
    for (const group of groups) {
      const element = document.createElement("div");
      element.className = "group";
      element.setAttribute("role", "group");
      element.setAttribute("aria-label", group.name);
      group.targets.forEach((target) => element.append(padButton(target)));
      half.append(element);
    }
  }
  const right = document.getElementById("pad-right");
  right.append(typingField(), menuButton());
}

// ---- the name, typed on the phone's own keyboard

let typed = "";

// What the field holds now against what it held: the characters taken away are Backspaces,
// the new ones are typed, whatever way the phone's keyboard changed the text.
function sendTypedChange(field) {
  const now = Array.from(field.value);
  const before = Array.from(typed);
  let same = 0;
  while (same < now.length && same < before.length && now[same] === before[same]) {
    same++;
  }
  for (let i = same; i < before.length; i++) {
    sendKey(KEY.backspace);
  }
  now.slice(same).forEach((character) => sendKey(characterKey(character)));
  typed = field.value;
}

function typingField() {
  const field = document.createElement("input");
  field.id = "typing";
  field.className = "span-4";
  field.type = "text";
  field.placeholder = "type a name";
  field.setAttribute("aria-label", "Type a name for the top ten");
  field.setAttribute("enterkeyhint", "done");
  const plain = {
    autocomplete: "off",
    autocorrect: "off",
    autocapitalize: "off",
    spellcheck: "false",
  };
  for (const [name, value] of Object.entries(plain)) {
    field.setAttribute(name, value);
  }
  field.addEventListener("input", (event) => {
    if (!event.isComposing) {
      sendTypedChange(field);
    }
  });
  field.addEventListener("compositionend", () => sendTypedChange(field));
  field.addEventListener("blur", () => {
    field.value = "";
    typed = "";
  });
  return field;
}

// The field's own keys never reach the page's keyboard path directly: its text does. ENTER
// ends the name and puts the phone's keyboard away; Backspace in an empty field still counts.
window.addEventListener(
  "keydown",
  (event) => {
    const field = document.getElementById("typing");
    if (event.target !== field) {
      return;
    }
    event.stopPropagation();
    if (event.key === "Enter") {
      event.preventDefault();
      sendKey(KEY.enter);
      field.blur();
    } else if (event.key === "Backspace" && field.value === "") {
      sendKey(KEY.backspace);
    }
  },
  true,
);

// ---- the menu: on a touch screen the page's own controls wait behind it

function menuButton() {
  const button = document.createElement("button");
  button.type = "button";
  button.id = "menu";
  button.className = "span-2";
  button.innerHTML = "<b>☰</b>menu";
  button.setAttribute("aria-label", "The page's menu");
  button.addEventListener("click", () => document.body.classList.toggle("menu-open"));
  return button;
}

// ---- when the pad shows

function touchScreen() {
  return navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;
}

buildPad();
if (touchScreen()) {
  document.body.classList.add("touch");
}
// A key of a real keyboard: the player has one, and the pad makes room for the picture.
window.addEventListener(
  "keydown",
  (event) => {
    if (event.isTrusted && event.target.id !== "typing") {
      document.body.classList.remove("touch", "menu-open");
    }
  },
  true,
);
