// The page around the game: it prepares the game's directory, shows the screen on the canvas,
// opens the sound on the first key press, keeps the settings and the top-ten table between
// visits, and plays key scripts: at once and headless for tests (index.html?keys=FILE), or as
// a recorded game in real time (index.html?play=FILE); letter=L and seed=N go with either.
"use strict";

const PLAY_DIR = "/palvek";
const RUN_DIR = "/run";
const DATA_DIR = "/data";
const SCRIPT_FILE = "/keys.txt";
// The files of the player's own that outlive the page: the settings and the top-ten table.
const KEPT_FILES = ["PALVEK.CFG", "PALVEK.TOP"];
const STORAGE_PREFIX = "palvek:";
const KEEP_CHECK_MS = 500;
// The screen is shown as 4:3 in whole multiples of this size (device pixels).
const UNIT_WIDTH = 320;
const UNIT_HEIGHT = 240;
const SOUND_BLOCK = 2048;

const page = new URLSearchParams(location.search);
const scriptUrl = page.get("keys");
const playbackUrl = page.get("play");
const canvas = document.getElementById("canvas");
const consoleText = document.getElementById("console");
const statusText = document.getElementById("status");

function say(text) {
  consoleText.textContent += text + "\n";
}

function setStatus(text) {
  statusText.textContent = text;
}

// ---- the screen

const picture = document.createElement("canvas");
const enlarged = document.createElement("canvas");
let shown = null;

function unitScale() {
  const ratio = window.devicePixelRatio || 1;
  const box = document.getElementById("screen");
  const width = box.clientWidth * ratio;
  const height = box.clientHeight * ratio;
  return Math.max(1, Math.floor(Math.min(width / UNIT_WIDTH, height / UNIT_HEIGHT)));
}

// Sharp at any size: each pixel is first repeated a whole number of times to at least the
// size on the page, and only that is smoothed down to 4:3.
function draw() {
  if (!shown) {
    return;
  }
  const ratio = window.devicePixelRatio || 1;
  const scale = unitScale();
  const width = UNIT_WIDTH * scale;
  const height = UNIT_HEIGHT * scale;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width / ratio + "px";
    canvas.style.height = height / ratio + "px";
  }
  const across = Math.ceil(width / picture.width);
  const down = Math.ceil(height / picture.height);
  enlarged.width = picture.width * across;
  enlarged.height = picture.height * down;
  const big = enlarged.getContext("2d");
  big.imageSmoothingEnabled = false;
  big.drawImage(picture, 0, 0, enlarged.width, enlarged.height);
  const context = canvas.getContext("2d");
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  context.drawImage(enlarged, 0, 0, width, height);
}

function showRgba(rgba, width, height) {
  if (picture.width !== width || picture.height !== height) {
    picture.width = width;
    picture.height = height;
  }
  const image = new ImageData(new Uint8ClampedArray(rgba), width, height);
  picture.getContext("2d").putImageData(image, 0, 0);
  if (!shown) {
    console.log("PALVEK first picture " + Math.round(performance.now()) + " ms after the page began loading");
  }
  shown = true;
  draw();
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

window.addEventListener("resize", draw);
document.addEventListener("fullscreenchange", draw);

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

function restoreKeptFiles() {
  for (const name of KEPT_FILES) {
    const saved = localStorage.getItem(STORAGE_PREFIX + name);
    if (saved !== null) {
      const bytes = base64ToBytes(saved);
      FS.writeFile(PLAY_DIR + "/" + name, bytes);
      console.log("PALVEK kept " + name + " " + hex(bytes));
    }
    keptStamps[name] = stamp(PLAY_DIR + "/" + name);
  }
}

// The game writes its files whole and in one piece; each one it has written since the last
// look is stored as it now stands.
function storeKeptFiles() {
  for (const name of KEPT_FILES) {
    const path = PLAY_DIR + "/" + name;
    const now = stamp(path);
    if (now !== null && now !== keptStamps[name]) {
      localStorage.setItem(STORAGE_PREFIX + name, bytesToBase64(FS.readFile(path)));
      keptStamps[name] = now;
    }
  }
}

function clearTable() {
  if (!confirm("Clear the top-ten table? The game starts again.")) {
    return;
  }
  localStorage.removeItem(STORAGE_PREFIX + "PALVEK.TOP");
  location.reload();
}

function downloadGuide() {
  const guide = FS.readFile(DATA_DIR + "/PALVEK.DOC");
  offerDownload(new Blob([guide], { type: "text/plain" }), "PALVEK.DOC");
}

// ---- a run

function copyDataFiles(dir) {
  FS.mkdirTree(dir);
  for (const name of FS.readdir(DATA_DIR)) {
    if (name !== "." && name !== "..") {
      FS.writeFile(dir + "/" + name, FS.readFile(DATA_DIR + "/" + name));
    }
  }
}

function gameArguments() {
  const args = [];
  if (scriptUrl !== null) {
    args.push("--headless", "--dir", RUN_DIR, "--keys", SCRIPT_FILE,
              "--sound-log", RUN_DIR + "/sound.log");
  } else {
    args.push("--dir", PLAY_DIR);
    if (playbackUrl !== null) {
      args.push("--keys", SCRIPT_FILE);
    }
  }
  if (page.has("seed")) {
    args.push("--seed", page.get("seed"));
  }
  if (page.has("letter")) {
    args.push(page.get("letter"));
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
  const log = readOrNull(RUN_DIR + "/sound.log") || new Uint8Array(0);
  const table = readOrNull(RUN_DIR + "/PALVEK.TOP");

  console.log("PALVEK exit " + code);
  console.log("PALVEK screen " + (await sha256(screen)));
  console.log("PALVEK sound-log " + (await sha256(log)));
  console.log("PALVEK table " + (table ? hex(table) : "none"));
  console.log("PALVEK done");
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
  palvekOfferPicture: offerPicture,
  palvekStartSound: startSound,
  palvekToggleFullscreen: toggleFullscreen,
  preRun: [
    () => {
      copyDataFiles(scriptUrl !== null ? RUN_DIR : PLAY_DIR);
      if (scriptUrl !== null) {
        fetchScript(scriptUrl);
      } else {
        restoreKeptFiles();
        if (playbackUrl !== null) {
          fetchScript(playbackUrl);
        }
      }
    },
  ],
  onRuntimeInitialized: () => {
    document.getElementById("controller-table").textContent =
      cString(Module._palvek_controller_table());
    startVolume();
    setStatus(scriptUrl !== null ? "Playing " + scriptUrl + "…" : "Press a key to start the sound.");
    if (scriptUrl === null) {
      setInterval(storeKeptFiles, KEEP_CHECK_MS);
      window.addEventListener("pagehide", storeKeptFiles);
      canvas.focus();
    }
    // A key script runs headless: it never waits, so the program has ended when this returns.
    const started = performance.now();
    const code = Module.callMain(gameArguments());
    if (scriptUrl !== null) {
      console.log("PALVEK took " + Math.round(performance.now() - started) + " ms to play the script");
      setStatus("The key script has ended (exit code " + code + ").");
      Module._palvek_show_screen();
      reportRun(code);
    }
  },
  palvekEnded: () => {
    storeKeptFiles();
    setStatus("The game has ended. Reload the page to play again.");
  },
};

document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
document.getElementById("guide").addEventListener("click", downloadGuide);
document.getElementById("clear-table").addEventListener("click", clearTable);
volumeControl.addEventListener("input", changeVolume);
// The keys are the game's again once the control is let go.
volumeControl.addEventListener("change", () => canvas.focus());
