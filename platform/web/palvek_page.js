// The page around the game: it prepares the game's directory, shows the screen on the canvas,
// opens the sound on the first key press, keeps the settings and the top-ten table between
// visits, and chooses what a visit plays: key scripts at once and headless for tests
// (index.html?keys=FILE), a recorded game in real time (index.html?play=FILE), a shared game
// (index.html#game=…, page_record.js), an interrupted game continued, or a new one; letter=L
// and seed=N go with any of them. The touch pad is in page_pad.js, the installed app's pieces
// in page_app.js, the running game's record and the share link in page_record.js; ready puts
// the ready log's lines on the console.
"use strict";

const PLAY_DIR = "/palvek";
const RUN_DIR = "/run";
const DATA_DIR = "/data";
const SCRIPT_FILE = "/keys.txt";
const RECORD_FILE = "/tmp/record.keys";
const READY_DEVICE = "/dev/ready";
// The files of the player's own that outlive the page: the settings and the top-ten table.
const KEPT_FILES = ["PALVEK.CFG", "PALVEK.TOP"];
const STORAGE_PREFIX = "palvek:";
const LETTER_KEY = STORAGE_PREFIX + "letter";
const LETTERS = ["V", "C", "E"];
const KEEP_CHECK_MS = 500;
// The picture is shown 4:3, as large as the page has room for.
const ASPECT_WIDTH = 4;
const ASPECT_HEIGHT = 3;
const SOUND_BLOCK = 2048;

const page = new URLSearchParams(location.search);
const scriptUrl = page.get("keys");
const playbackUrl = page.get("play");
const canvas = document.getElementById("canvas");
const screenBox = document.getElementById("screen");
const consoleText = document.getElementById("console");
const statusText = document.getElementById("status");
// Things that happen once the game runs or has ended, for the page's other scripts.
const gameStarted = [];
const gameEnded = [];

function say(text) {
  consoleText.textContent += text + "\n";
}

function setStatus(text) {
  statusText.textContent = text;
}

// ---- the screen

let shown = false;

// The largest 4:3 picture the screen's box holds, in device pixels.
function pictureSize() {
  const ratio = window.devicePixelRatio || 1;
  const box = screenBox.getBoundingClientRect();
  const roomWidth = Math.floor(box.width * ratio);
  const roomHeight = Math.floor(box.height * ratio);
  const fitting = Math.floor((roomHeight * ASPECT_WIDTH) / ASPECT_HEIGHT);
  const width = Math.max(0, Math.min(roomWidth, fitting));
  const height = Math.min(roomHeight, Math.round((width * ASPECT_HEIGHT) / ASPECT_WIDTH));
  return { width: width, height: height };
}

// The picture comes already scaled by the game's sharp scaler, one canvas pixel a device pixel.
function showRgba(rgba, width, height) {
  const ratio = window.devicePixelRatio || 1;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  canvas.style.width = width / ratio + "px";
  canvas.style.height = height / ratio + "px";
  const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
  canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
  if (!shown) {
    console.log("PALVEK first picture " + Math.round(performance.now()) + " ms after the page began loading");
  }
  shown = true;
}

function redraw() {
  if (shown) {
    Module._palvek_redraw();
  }
}

function offerPicture(rgba, width, height, name) {
  const one = document.createElement("canvas");
  one.width = width;
  one.height = height;
  one.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  one.toBlob((blob) => offerDownload(blob, name), "image/png");
}

function offerDownload(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    document.documentElement.requestFullscreen().catch(() => {});
  }
}

new ResizeObserver(redraw).observe(screenBox);
window.addEventListener("resize", redraw);

// ---- the sound

let sound = null;
// Held here for as long as the page lives: a node nobody holds stops being called.
let soundNode = null;

function startSound() {
  if (sound) {
    return;
  }
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) {
    return;
  }
  sound = new AudioContextClass();
  soundNode = sound.createScriptProcessor(SOUND_BLOCK, 0, 1);
  Module._palvek_open_speaker(sound.sampleRate, SOUND_BLOCK);
  soundNode.onaudioprocess = (event) => {
    const out = event.outputBuffer.getChannelData(0);
    const from = Module._palvek_render_speaker(out.length) / 4;
    out.set(HEAPF32.subarray(from, from + out.length));
  };
  soundNode.connect(sound.destination);
  sound.resume();
  setStatus("");
}

// ---- the volume, kept between visits as the window keeps its own

const VOLUME_KEY = STORAGE_PREFIX + "volume";
const volumeControl = document.getElementById("volume");

// The volume this browser kept, or the game's own starting volume.
function startVolume() {
  const kept = localStorage.getItem(VOLUME_KEY);
  const volume = kept === null ? NaN : Number(kept);
  if (Number.isInteger(volume) && volume >= 0 && volume <= 100) {
    Module._palvek_set_volume(volume);
  }
  volumeControl.value = Module._palvek_volume();
}

function changeVolume() {
  Module._palvek_set_volume(Number(volumeControl.value));
  localStorage.setItem(VOLUME_KEY, volumeControl.value);
}

// ---- the player's files, kept between visits

const keptStamps = {};
let keepingFiles = false;

function stamp(path) {
  try {
    return FS.stat(path).mtime.getTime();
  } catch (e) {
    return null;
  }
}

function bytesToBase64(bytes) {
  let text = "";
  for (const byte of bytes) {
    text += String.fromCharCode(byte);
  }
  return btoa(text);
}

function base64ToBytes(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

// The kept files as they stand, name by name in base64 (null when there is none yet).
function keptFilesNow(dir) {
  const files = {};
  for (const name of KEPT_FILES) {
    const bytes = readOrNull(dir + "/" + name);
    files[name] = bytes ? bytesToBase64(bytes) : null;
  }
  return files;
}

function placeFiles(dir, files) {
  for (const name of KEPT_FILES) {
    const path = dir + "/" + name;
    if (files[name]) {
      FS.writeFile(path, base64ToBytes(files[name]));
    } else if (readOrNull(path)) {
      FS.unlink(path);
    }
  }
}

function restoreKeptFiles() {
  for (const name of KEPT_FILES) {
    const saved = localStorage.getItem(STORAGE_PREFIX + name);
    if (saved !== null) {
      const bytes = base64ToBytes(saved);
      FS.writeFile(PLAY_DIR + "/" + name, bytes);
      console.log("PALVEK kept " + name + " " + hex(bytes));
    }
  }
}

// The game writes its files whole and in one piece; each one it has written since the last
// look is stored as it now stands.
function storeKeptFiles() {
  if (!keepingFiles) {
    return;
  }
  for (const name of KEPT_FILES) {
    const path = PLAY_DIR + "/" + name;
    const now = stamp(path);
    if (now !== null && now !== keptStamps[name]) {
      localStorage.setItem(STORAGE_PREFIX + name, bytesToBase64(FS.readFile(path)));
      keptStamps[name] = now;
    }
  }
}

// A tab that is hidden may be closed without another word, and one that is left is gone: the
// game saves what the player has completed (the top ten's entries, as a closed window saves
// them) and the files are stored at once.
function keepResultsNow() {
  Module._palvek_keep_results();
  storeKeptFiles();
}

function keepFiles() {
  for (const name of KEPT_FILES) {
    keptStamps[name] = stamp(PLAY_DIR + "/" + name);
  }
  keepingFiles = true;
  setInterval(storeKeptFiles, KEEP_CHECK_MS);
  window.addEventListener("pagehide", keepResultsNow);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") {
      keepResultsNow();
    }
  });
}

function clearTable() {
  if (!confirm("Clear the top-ten table? The game starts again.")) {
    return;
  }
  localStorage.removeItem(STORAGE_PREFIX + "PALVEK.TOP");
  forgetInterruptedRun();
  location.reload();
}

// ---- the guide, as the game has it (code page 437) and as UTF-8 text

function downloadGuide() {
  const guide = FS.readFile(DATA_DIR + "/PALVEK.DOC");
  offerDownload(new Blob([guide], { type: "text/plain" }), "PALVEK.DOC");
}

function downloadGuideUtf8() {
  const text = UTF8ToString(Module._palvek_guide_utf8());
  offerDownload(new Blob([text], { type: "text/plain;charset=utf-8" }), "PALVEK.txt");
}

// ---- the display: a letter of the URL, or the one chosen on the page before

const displayControl = document.getElementById("display");

function chosenLetter() {
  const letter = page.get("letter") || localStorage.getItem(LETTER_KEY);
  return letter ? letter.toUpperCase() : null;
}

// The game starts again in the display chosen, which later visits keep.
function changeDisplay() {
  const letter = displayControl.value;
  if (runHasKeys() && !confirm("Start again with this display? The game on the screen ends.")) {
    displayControl.value = runLetter || "V";
    return;
  }
  localStorage.setItem(LETTER_KEY, letter);
  forgetInterruptedRun();
  page.delete("letter");
  const query = page.toString();
  location.replace(location.pathname + (query ? "?" + query : ""));
}

// ---- a run

// The ready log's lines ("MS KEYS") as console messages "PALVEK ready MS KEYS", each as soon
// as the game writes it.
function makeReadyDevice() {
  let line = "";
  FS.createDevice("/dev", "ready", null, (byte) => {
    if (byte === 10) {
      console.log("PALVEK ready " + line);
      line = "";
    } else {
      line += String.fromCharCode(byte);
    }
  });
}

// The run the page plays, once chosen: its directory, its letter, whether its files are the
// player's own.
let runDir = PLAY_DIR;
let runLetter = null;

function copyDataFiles(dir) {
  FS.mkdirTree(dir);
  for (const name of FS.readdir(DATA_DIR)) {
    if (name !== "." && name !== "..") {
      FS.writeFile(dir + "/" + name, FS.readFile(DATA_DIR + "/" + name));
    }
  }
}

function gameArguments(options) {
  const args = [];
  if (options.headless) {
    args.push("--headless", "--dir", RUN_DIR, "--keys", SCRIPT_FILE,
              "--sound-log", RUN_DIR + "/sound.log");
  } else {
    args.push("--dir", runDir);
    if (options.keys) {
      args.push("--keys", SCRIPT_FILE);
    }
    if (options.record) {
      args.push("--record", RECORD_FILE);
    }
  }
  if (options.seed && page.has("seed")) {
    args.push("--seed", page.get("seed"));
  }
  if (page.has("ready")) {
    args.push("--ready-log", READY_DEVICE);
  }
  if (runLetter) {
    args.push(runLetter);
  }
  return Module.palvekArguments || args;
}

function fetchScript(url) {
  Module.addRunDependency("keys");
  fetch(url)
    .then((response) => {
      if (!response.ok) {
        throw new Error(response.status + " " + response.statusText);
      }
      return response.arrayBuffer();
    })
    .then((bytes) => {
      FS.writeFile(SCRIPT_FILE, new Uint8Array(bytes));
      Module.removeRunDependency("keys");
    })
    .catch((error) => say("PALVEK: the key script " + url + " could not be fetched: " + error));
}

function hex(bytes) {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

async function sha256(bytes) {
  const digest = await crypto.subtle.digest("SHA-256", bytes);
  return hex(new Uint8Array(digest));
}

function readOrNull(path) {
  try {
    return FS.readFile(path);
  } catch (e) {
    return null;
  }
}

// A C string of the game's memory, in ASCII.
function cString(pointer) {
  let end = pointer;
  while (HEAPU8[end] !== 0) {
    end++;
  }
  return String.fromCharCode(...HEAPU8.subarray(pointer, end));
}

function screenBytes() {
  const pointer = Module._palvek_screen_bytes();
  return HEAPU8.slice(pointer, pointer + Module._palvek_screen_size());
}

// What a test compares with the native run of the same script.
async function reportRun(code) {
  const screen = screenBytes();
  const log = readOrNull(runDir + "/sound.log") || new Uint8Array(0);
  const table = readOrNull(runDir + "/PALVEK.TOP");

  console.log("PALVEK exit " + code);
  console.log("PALVEK screen " + (await sha256(screen)));
  console.log("PALVEK sound-log " + (await sha256(log)));
  console.log("PALVEK table " + (table ? hex(table) : "none"));
  console.log("PALVEK done");
}

// A key script, played at once and headless: the program has ended when callMain returns.
function playScriptHeadless() {
  runDir = RUN_DIR;
  runLetter = chosenLetter();
  setStatus("Playing " + scriptUrl + "…");
  const started = performance.now();
  const code = Module.callMain(gameArguments({ headless: true, seed: true }));
  console.log("PALVEK took " + Math.round(performance.now() - started) + " ms to play the script");
  setStatus("The key script has ended (exit code " + code + ").");
  Module._palvek_show_screen();
  reportRun(code);
}

// A game in real time: the player's own (its files kept, its record kept as it goes), a
// recorded one played back, or one shared by a link.
// A continued game brings its own seed in its record.
async function playInRealTime() {
  let options = { keys: true };
  if (playbackUrl !== null) {
    restoreKeptFiles();
    runLetter = chosenLetter();
    options.seed = true;
    keepFiles();
  } else if (!(await playSharedGame())) {
    restoreKeptFiles();
    runLetter = chosenLetter();
    options.keys = await continueInterruptedRun();
    options.seed = !options.keys;
    options.record = true;
    keepFiles();
    keepRun();
  }
  displayControl.value = runLetter || "V";
  setStatus(options.keys ? "Playing a recorded game…" : "Press a key to start the sound.");
  canvas.focus();
  Module.callMain(gameArguments(options));
  gameStarted.forEach((then) => then());
}

var Module = {
  canvas: canvas,
  print: (text) => {
    console.log(text);
    say(text);
  },
  printErr: (text) => {
    console.error(text);
    say(text);
  },
  palvekShow: showRgba,
  palvekPictureSize: pictureSize,
  palvekOfferPicture: offerPicture,
  palvekStartSound: startSound,
  palvekToggleFullscreen: toggleFullscreen,
  palvekCaughtUp: (ms) => {
    console.log("PALVEK caught up at " + ms + " ms");
    setStatus("The game goes on where it stood.");
  },
  preRun: [
    () => {
      makeReadyDevice();
      if (scriptUrl !== null) {
        fetchScript(scriptUrl);
      } else if (playbackUrl !== null) {
        fetchScript(playbackUrl);
      }
    },
  ],
  // Every run dependency is met by now, the data files' package among them: it may arrive
  // after the steps before the run, and more often so when the files come from the cache.
  onRuntimeInitialized: () => {
    copyDataFiles(scriptUrl !== null ? RUN_DIR : PLAY_DIR);
    document.getElementById("controller-table").textContent =
      cString(Module._palvek_controller_table());
    startVolume();
    if (scriptUrl !== null) {
      playScriptHeadless();
    } else {
      playInRealTime();
    }
  },
  palvekEnded: () => {
    storeKeptFiles();
    setStatus("The game has ended. Reload the page to play again.");
    gameEnded.forEach((then) => then());
    reportRun("at its end");
  },
};

document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
document.getElementById("guide").addEventListener("click", downloadGuide);
document.getElementById("guide-utf8").addEventListener("click", downloadGuideUtf8);
document.getElementById("clear-table").addEventListener("click", clearTable);
volumeControl.addEventListener("input", changeVolume);
// The keys are the game's again once the control is let go.
volumeControl.addEventListener("change", () => canvas.focus());
displayControl.addEventListener("change", changeDisplay);
