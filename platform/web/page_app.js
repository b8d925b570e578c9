// The page as an installed app: the service worker that keeps every file of the build, so
// that after one visit the page starts without a network (service_worker.js), and the screen
// kept on while a game is played, where the browser has the Screen Wake Lock API.
"use strict";

// Registered once the game has loaded, so that a new build's worker, which replaces the old
// cache at once, can never mix its files with those of the page already running.
function keepForOffline() {
  if (!("serviceWorker" in navigator) || scriptUrl !== null) {
    return;
  }
  navigator.serviceWorker
    .register("service_worker.js")
    .then(() => navigator.serviceWorker.ready)
    .then(() => console.log("PALVEK kept for offline use"))
    .catch((error) => console.log("PALVEK: the page cannot be kept for offline use: " + error));
}

let wakeLock = null;
let playing = false;

function keepScreenOn() {
  const visible = document.visibilityState === "visible";
  if (!playing || wakeLock !== null || !navigator.wakeLock || !visible) {
    return;
  }
  wakeLock = {};
  navigator.wakeLock.request("screen").then(
    (lock) => {
      wakeLock = lock;
      lock.addEventListener("release", () => {
        wakeLock = null;
      });
      if (!playing) {
        lock.release();
      }
    },
    () => {
      wakeLock = null;
    },
  );
}

// The browser lets go of the lock whenever the page is hidden; it is taken again on return,
// or at the next key or touch where a browser wants one first.
document.addEventListener("visibilitychange", keepScreenOn);
document.addEventListener("pointerdown", keepScreenOn);
document.addEventListener("keydown", keepScreenOn);
gameStarted.push(() => {
  playing = true;
  keepScreenOn();
  keepForOffline();
});
gameEnded.push(() => {
  playing = false;
  if (wakeLock && wakeLock.release) {
    wakeLock.release();
  }
});
