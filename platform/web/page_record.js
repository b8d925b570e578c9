// The running game's record, kept in the browser's storage as it goes, since phones close
// background tabs; the interrupted game continued on the next visit (its record played at full
// speed, then real time from where it stood, the game being the same from its seed and keys);
// and a link that shares a game that has ended, its record compressed after the "#".
//
// A run is kept as {letter, files, record, clock}: the display letter, the settings and the
// table as they stood when the run began (base64, null for none), the record so far and the
// game clock it had reached. A shared link holds the same without the clock.
"use strict";

const RUN_KEY = STORAGE_PREFIX + "run";
const SHARED_DIR = "/shared";
const SHARE_PREFIX = "#game=";
const COMPRESSION = "deflate";

// The player's own run, once it is kept: how it began.
let runStart = null;
let runOver = false;

function recordNow() {
  return UTF8ToString(Module._palvek_record());
}

function recordHasKeys(record) {
  return /^at \d+ /m.test(record);
}

function runHasKeys() {
  return runStart !== null && !runOver && recordHasKeys(recordNow());
}

function runNow() {
  return {
    letter: runStart.letter,
    files: runStart.files,
    record: recordNow(),
    clock: Module._palvek_game_clock(),
  };
}

function storeRun() {
  if (runStart === null || runOver) {
    return;
  }
  const run = runNow();
  if (recordHasKeys(run.record)) {
    localStorage.setItem(RUN_KEY, JSON.stringify(run));
  }
}

function forgetInterruptedRun() {
  localStorage.removeItem(RUN_KEY);
}

// A record holds its comment, its seed and keys at their times, and nothing else a key script
// may hold: a link is no way to make the page offer files for download.
const RECORD_LINE = /^(#.*|seed \d+|at \d+( (chr|ext):\d+)?|)$/;

// The letter, the files and the record of a run or a link, checked, or null.
function checkedRun(run) {
  const files = run && run.files;
  const fine =
    files &&
    typeof run.record === "string" &&
    run.record.split("\n").every((line) => RECORD_LINE.test(line)) &&
    (run.letter === null || LETTERS.includes(run.letter)) &&
    KEPT_FILES.every((name) => files[name] === null || typeof files[name] === "string");
  return fine ? run : null;
}

function interruptedRun() {
  try {
    const run = checkedRun(JSON.parse(localStorage.getItem(RUN_KEY)));
    return run && Number.isInteger(run.clock) && recordHasKeys(run.record) ? run : null;
  } catch (e) {
    return null;
  }
}

function offerToContinue() {
  const offer = document.getElementById("offer");
  offer.hidden = false;
  return new Promise((resolve) => {
    const choose = (going) => () => {
      offer.hidden = true;
      resolve(going);
    };
    document.getElementById("continue").addEventListener("click", choose(true), { once: true });
    document.getElementById("afresh").addEventListener("click", choose(false), { once: true });
  });
}

// True when the player chose to continue an interrupted game: its files and letter are in
// place, and its record, up to the game clock where it stood, is the run's key script.
async function continueInterruptedRun() {
  if (interruptedRun() === null) {
    return false;
  }
  // Read once more after the choice: the storage may have heard from a closing tab since.
  const run = (await offerToContinue()) && interruptedRun();
  if (!run) {
    forgetInterruptedRun();
    return false;
  }
  console.log("PALVEK continues a game that stood at " + run.clock + " ms");
  placeFiles(PLAY_DIR, run.files);
  runLetter = run.letter;
  FS.writeFile(SCRIPT_FILE, run.record + "at " + run.clock + "\n");
  Module.palvekCatchUp = true;
  setStatus("Catching up with the game…");
  return true;
}

// From here the player's own run is kept as it goes, and shared once it has ended.
function keepRun() {
  runStart = { letter: runLetter, files: keptFilesNow(PLAY_DIR) };
  setInterval(storeRun, KEEP_CHECK_MS);
  window.addEventListener("pagehide", storeRun);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") {
      storeRun();
    }
  });
  gameEnded.push(() => {
    const run = runNow();
    runOver = true;
    forgetInterruptedRun();
    if (recordHasKeys(run.record)) {
      offerShare(run);
    }
  });
}

// ---- the share link

function bytesToBase64Url(bytes) {
  return bytesToBase64(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function base64UrlToBytes(text) {
  return base64ToBytes(text.replace(/-/g, "+").replace(/_/g, "/"));
}

async function squeeze(bytes, stream) {
  const piped = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

async function shareLink(run) {
  const shared = { letter: run.letter, files: run.files, record: run.record };
  const bytes = new TextEncoder().encode(JSON.stringify(shared));
  const packed = await squeeze(bytes, new CompressionStream(COMPRESSION));
  return location.origin + location.pathname + SHARE_PREFIX + bytesToBase64Url(packed);
}

function offerShare(run) {
  const button = document.getElementById("share");
  button.hidden = false;
  button.onclick = async () => {
    const link = await shareLink(run);
    console.log("PALVEK share " + link);
    if (navigator.share) {
      navigator.share({ title: "PALVEK", url: link }).catch(() => {});
    } else if (navigator.clipboard) {
      navigator.clipboard.writeText(link).then(
        () => setStatus("The link is copied: paste it where you like."),
        () => setStatus(link),
      );
    } else {
      setStatus(link);
    }
  };
  document.body.classList.add("menu-open");
}

// True when the page was opened with a shared game's link: the game plays in real time, in a
// directory of its own with the files it began with, so the player's own table stays as it is.
async function playSharedGame() {
  if (!location.hash.startsWith(SHARE_PREFIX)) {
    return false;
  }
  let run = null;
  try {
    const packed = base64UrlToBytes(location.hash.slice(SHARE_PREFIX.length));
    const unpacked = await squeeze(packed, new DecompressionStream(COMPRESSION));
    const text = new TextDecoder().decode(unpacked);
    run = checkedRun(JSON.parse(text));
  } catch (e) {
    run = null;
  }
  if (run === null) {
    const refused = "PALVEK: the link holds no game that can be played; here is a new one.";
    console.log(refused);
    say(refused);
    return false;
  }
  copyDataFiles(SHARED_DIR);
  placeFiles(SHARED_DIR, run.files);
  runDir = SHARED_DIR;
  runLetter = run.letter;
  FS.writeFile(SCRIPT_FILE, run.record);
  gameEnded.push(() => setStatus("The shared game has ended. Reload the page to see it again."));
  return true;
}

// A shared game's link opened while the page is up changes only the part after the "#": the
// page starts again to play it.
window.addEventListener("hashchange", () => {
  if (location.hash.startsWith(SHARE_PREFIX)) {
    location.reload();
  }
});
