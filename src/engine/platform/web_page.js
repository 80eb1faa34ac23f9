// The browser build's page: the emscripten Module's settings, persistent storage (IDBFS at
// /save), a console script from ?script=PATH, sound after the first tap, full screen and the
// end screen. Loaded before fourcorners.js, which reads `Module`.
"use strict";

const fcQuery = new URLSearchParams(location.search);
const fcScriptPath = fcQuery.get("script");
const fcOutput = document.getElementById("console-output");

// Console output: the page's panel (for people and tests) and the browser's console.
function fcWrite(text, isError) {
  if (fcScriptPath !== null) fcOutput.textContent += text + "\n";
  (isError ? console.error : console.log)(text);
}

// A script's result: the page's `data-exit-status` attribute on <body>, the text
// "exit status N" in #exit-status, and window.fcResult = {status, output}.
function fcScriptFinished(status) {
  document.getElementById("exit-status").textContent = "exit status " + status + "\n";
  document.body.dataset.exitStatus = String(status);
  window.fcResult = { status: status, output: fcOutput.textContent };
}

// Persistent storage: one write at a time, and one more when a change came in meanwhile.
const fcStorage = {
  loaded: false,
  messages: [],  // for the game's log (web_storage.cpp reads them)
  running: false,
  again: false,
  waiters: [],
  busy() { return this.running || this.again; },
  save() {
    if (this.running) { this.again = true; return; }
    this.running = true;
    FS.syncfs(false, (err) => {
      if (err) this.messages.push("Storage: could not write the saved game to the browser's " +
          "storage (" + err + "); what was stored before is kept, and the next change tries again");
      this.running = false;
      if (this.again) { this.again = false; this.save(); return; }
      const waiting = this.waiters; this.waiters = [];
      waiting.forEach((resolve) => resolve());
    });
  },
  idle() {
    return this.busy() ? new Promise((resolve) => this.waiters.push(resolve)) : Promise.resolve();
  },
};

function fcFail(message) {
  fcWrite(message, true);
  fcScriptFinished(2);
}

var Module = {
  canvas: document.getElementById("canvas"),
  arguments: [],
  print: (text) => fcWrite(text, false),
  printErr: (text) => fcWrite(text, true),
  fcStorage: fcStorage,
  fcScriptFinished: fcScriptFinished,
  fcShowEnd: () => document.getElementById("end").classList.add("shown"),
  setStatus: (text) => {
    const status = document.getElementById("status");
    if (status) status.textContent = text || "Starting...";
  },
  onRuntimeInitialized: () => {
    const status = document.getElementById("status");
    if (status) status.remove();
  },
  onAbort: (what) => fcFail("fourcorners: stopped: " + what),
  preRun: [() => {
    ENV.FOURCORNERS_ASSETS = "/assets";
    ENV.FOURCORNERS_FONT_DIR = "/fonts";
    // ?quality=light|medium|full overrides the renderer's choice, as the variable does on a desktop.
    if (fcQuery.get("quality")) ENV.FOURCORNERS_RENDER_QUALITY = fcQuery.get("quality");
    FS.mkdir("/save");
    FS.mount(IDBFS, {}, "/save");
    addRunDependency("fc-storage");
    FS.syncfs(true, (err) => {
      if (err) fcStorage.messages.push("Storage: cannot read the browser's storage (" + err +
          "); this visit starts afresh and writes nothing back, so nothing stored is lost");
      else fcStorage.loaded = true;
      removeRunDependency("fc-storage");
    });
    if (fcScriptPath === null) return;
    document.body.classList.add("scripted");
    if (fcQuery.get("console") === "off") document.body.classList.add("console-off");
    // A script served beside the page, by a path relative to it.
    if (!/^[\w.\-]+(\/[\w.\-]+)*$/.test(fcScriptPath) || fcScriptPath.split("/").includes("..")) {
      fcFail("index.html?script=" + fcScriptPath + ": not a path beside the page");
      addRunDependency("fc-script-refused");  // main() never starts
      return;
    }
    addRunDependency("fc-script");
    fetch(fcScriptPath, { cache: "no-store" })
      .then((r) => {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.text();
      })
      .then((text) => {
        const dir = fcScriptPath.split("/").slice(0, -1).join("/");
        if (dir) FS.mkdirTree("/" + dir);
        FS.writeFile("/" + fcScriptPath, text);
        Module.arguments.push("--script", fcScriptPath);
        removeRunDependency("fc-script");
      })
      .catch((e) => fcFail("index.html?script=" + fcScriptPath + ": cannot be read (" + e.message + ")"));
  }],
};
if (fcQuery.get("scene")) Module.arguments.push("--scene", fcQuery.get("scene"));

// Browsers start sound only after the player touches the page.
function fcResumeAudio() {
  const context = Module.SDL2 && Module.SDL2.audioContext;
  if (context && context.state === "suspended") context.resume();
}
["pointerdown", "touchend", "keydown"].forEach((type) =>
  document.addEventListener(type, fcResumeAudio, { capture: true }));

document.getElementById("fullscreen").addEventListener("click", () => {
  const page = document.documentElement;
  const request = page.requestFullscreen || page.webkitRequestFullscreen;
  if (!request) return;
  Promise.resolve(request.call(page)).then(() => {
    if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
  }).catch(() => {});
  document.getElementById("canvas").focus();
});

document.getElementById("again").addEventListener("click", () => location.reload());
