// SPDX-License-Identifier: MIT
// The page around lumo16: every Render runs the program afresh, with the
// command line a user would type, in a worker of its own (program_run.js).
// This thread only draws the pictures the run sends, once a frame, shows
// its text and passes it the keys it acts on.
"use strict";

const SCENE_FILE = "scene.scn";
const PASSES = 8;
// The most of standard error the page shows (all of it stays in
// window.lumo16.stderr), as a terminal keeps so many lines.
const SHOWN_LINES = 2000;

// The keys the program acts on: every other key keeps its meaning in the
// browser.
const PROGRAM_KEYS = { d: [100], q: [113], Escape: [27] };
const KEY_DITHER = 100;

// What automation reads (see the README).
const lumo16 = (window.lumo16 = {
  waits: 0, // times the program has blocked for a key, over all runs
  exitStatus: null, // null while a run goes on
  log: "",
  stderr: "",
  keyScript: "", // LUMO16_KEYS of the runs to come
  firstWaitMs: null, // from Render to the run's first key wait
  shareUrl: null, // the last link Share made
  runsAlive: 0,
  state: "loading", // "idle", "rendering", "waiting", "ended"
});

const page = {
  render: document.getElementById("render"),
  save: document.getElementById("save"),
  share: document.getElementById("share"),
  screen: document.getElementById("screen"),
  monitor: document.querySelector(".monitor"),
  status: document.getElementById("status"),
  stderr: document.getElementById("stderr"),
  log: document.getElementById("log"),
  keyButtons: [
    [document.getElementById("key-d"), PROGRAM_KEYS.d],
    [document.getElementById("key-q"), PROGRAM_KEYS.q],
    [document.getElementById("key-esc"), PROGRAM_KEYS.Escape],
  ],
};

// --- The current run, as the page follows it

let current = null; // the ProgramRun
let shown = null; // what the page shows of it

function setStatus(text) {
  if (page.status.textContent !== text) page.status.textContent = text;
}

function blocksPerPass(size) {
  return size === "320x240" ? 4 : 1; // the planar layout polls once a plane
}

function passText() {
  const pass = Math.min(PASSES, Math.floor(shown.blocks / blocksPerPass(shown.size)) + 1);
  return `pass ${pass} of ${PASSES}`;
}

function showState(state) {
  lumo16.state = state;
  lumo16.runsAlive = current && current.alive ? 1 : 0;
  const focused = document.activeElement;
  for (const [button] of page.keyButtons) button.disabled = lumo16.runsAlive === 0;
  // A key button that the run's end disables gives its focus to Render, not to the page.
  if (focused && focused.disabled && page.keyButtons.some(([button]) => button === focused)) page.render.focus();
  if (state === "rendering" && shown.dithering) setStatus("Dithering…");
  else if (state === "rendering" && shown.stopping) setStatus(`Rendering ${passText()}: Esc pressed, it stops at the next pause.`);
  else if (state === "rendering") setStatus(`Rendering ${passText()} at ${shown.size}. Esc stops it.`);
  else if (state === "waiting" && shown.waits > 1) setStatus("Dithered. d dithers again, q or Esc quits.");
  else if (state === "waiting" && shown.blocks < PASSES * blocksPerPass(shown.size)) {
    setStatus(`Stopped by Escape in ${passText()}. d dithers what is there, q or Esc quits.`);
  } else if (state === "waiting") setStatus("Done. d dithers the picture, q or Esc quits.");
  else if (state === "ended") setStatus(`Ended with status ${lumo16.exitStatus}. The last picture stays on view.`);
  else if (state === "loading") setStatus("Loading the program…");
}

// --- Pictures and text, once a frame

function drawFrame() {
  const frame = shown && shown.frame;
  if (!frame) return;
  shown.frame = null;
  const canvas = page.screen;
  if (canvas.width !== frame.width || canvas.height !== frame.height) {
    canvas.width = frame.width;
    canvas.height = frame.height;
  }
  const pixels = new ImageData(new Uint8ClampedArray(frame.rgba), frame.width, frame.height);
  canvas.getContext("2d").putImageData(pixels, 0, 0);
  page.save.disabled = false;
}

function showText() {
  if (!shown || !shown.textChanged) return;
  shown.textChanged = false;
  const text = lumo16.stderr;
  let start = text.length;
  for (let n = 0; n < SHOWN_LINES && start > 0; ++n) start = text.lastIndexOf("\n", start - 2) + 1;
  const left = start > 0 ? text.slice(0, start).split("\n").length - 1 : 0;
  page.stderr.textContent = (left ? `[${left} earlier lines not shown]\n` : "") + text.slice(start);
}

function showAll() {
  drawFrame();
  showText();
  if (shown && lumo16.state === "rendering") showState("rendering");
}

function everyFrame() {
  keepScreenFitted(page.screen, page.monitor);
  showAll();
  requestAnimationFrame(everyFrame);
}

// --- Messages from the run

function followRun(size, clickedAt) {
  shown = { size, clickedAt, blocks: 0, waits: 0, frame: null, textChanged: false, dithering: false, stopping: false };
  return {
    onStart() {
      showState("rendering");
    },
    onFrame(frame) {
      shown.frame = frame;
      shown.blocks = frame.blocks;
    },
    onText(text) {
      lumo16.stderr += text;
      shown.textChanged = true;
    },
    onWait(message) {
      shown.blocks = message.blocks;
      shown.waits += 1;
      shown.dithering = shown.stopping = false;
      showAll();
      lumo16.log = message.log;
      page.log.textContent = message.log;
      if (lumo16.firstWaitMs === null) lumo16.firstWaitMs = performance.now() - clickedAt;
      lumo16.waits += 1;
      showState("waiting");
    },
    onExit(status, log) {
      showAll();
      if (log !== null) {
        lumo16.log = log;
        page.log.textContent = log;
      }
      lumo16.exitStatus = status;
      page.monitor.classList.add("ended");
      showState("ended");
    },
  };
}

// --- Render, one run at a time

// Clicks that arrive together (a double click, clicks queued up before the
// new run has started) are one request.
let programReady = false;
let renderWhenReady = false; // Render pressed while the program still loads

function render(event) {
  const clickedAt = performance.now();
  if (event.detail > 1) return;
  if (!programReady) {
    renderWhenReady = true;
    setStatus("Loading the program… the run starts as soon as it is ready.");
    return;
  }
  if (lumo16.state === "loading") return;
  if (current) current.stop();
  lumo16.exitStatus = null;
  lumo16.firstWaitMs = null;
  lumo16.log = "";
  lumo16.stderr = "";
  page.stderr.textContent = "";
  page.log.textContent = "";
  page.monitor.classList.remove("ended");
  const size = sceneStore.size.value;
  const args = ["-s", size, "-i", SCENE_FILE];
  current = new ProgramRun(args, sceneStore.editor.value, lumo16.keyScript, followRun(size, clickedAt));
  showState("loading");
  bringScreenIntoView();
}

// On a narrow screen the picture sits below the editor: show it, with the
// buttons for its keys.
function bringScreenIntoView() {
  const area = document.getElementById("screen-area");
  const box = area.getBoundingClientRect();
  // From its top: the status line below it may grow a little as the run goes on.
  if (box.top < 0 || box.bottom > window.innerHeight) area.scrollIntoView({ block: "start" });
}

function send(codes) {
  if (!current || !current.alive) return;
  current.press(codes);
  if (lumo16.state === "waiting") {
    shown.dithering = codes[0] === KEY_DITHER;
    if (shown.dithering) showState("rendering");
  } else if (lumo16.state === "rendering" && codes[0] === PROGRAM_KEYS.Escape[0] && !shown.dithering) {
    shown.stopping = true;
    showState("rendering");
  }
}

// Text fields keep their keys: typing a d in the editor must not dither.
function inFormField(target) {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) {
    return true;
  }
  // A file field is a button that opens the picker: it types nothing.
  const buttons = ["button", "submit", "reset", "checkbox", "radio", "file"];
  return target instanceof HTMLInputElement && !buttons.includes(target.type);
}

function onKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey || inFormField(event.target)) return;
  const codes = Object.hasOwn(PROGRAM_KEYS, event.key) ? PROGRAM_KEYS[event.key] : null;
  if (!codes || !current || !current.alive) return;
  event.preventDefault();
  send(codes);
}

// --- Saving and sharing

function savePicture() {
  const link = document.createElement("a");
  link.download = "lumo16.png";
  link.href = page.screen.toDataURL("image/png");
  link.click();
}

// Longer addresses are refused or cut by browsers (Firefox keeps 1 MiB,
// Chromium 2 MiB).
const MAX_LINK_CHARS = 1000000;

async function share() {
  const url = await shareLink();
  const field = document.getElementById("share-link");
  const copied = document.getElementById("share-copied");
  const tooLarge = document.getElementById("share-too-large");
  copied.textContent = "";
  if (url.length > MAX_LINK_CHARS) {
    lumo16.shareUrl = null;
    document.getElementById("share-note").hidden = true;
    tooLarge.textContent = `This scene is too large to share as a link (${(url.length / 1e6).toFixed(1)} million ` +
      "characters; browsers take about one). Save it as a file and send that.";
    tooLarge.hidden = false;
    return;
  }
  tooLarge.hidden = true;
  lumo16.shareUrl = url;
  history.replaceState(null, "", url);
  field.value = url;
  document.getElementById("share-note").hidden = false;
  try {
    await navigator.clipboard.writeText(url);
    copied.textContent = " (copied)";
  } catch (error) {
    field.select(); // no clipboard here: ready to copy by hand
  }
}

// --- Start

page.render.addEventListener("click", render);
page.save.addEventListener("click", savePicture);
page.share.addEventListener("click", share);
for (const [button, codes] of page.keyButtons) button.addEventListener("click", () => send(codes));
document.addEventListener("keydown", onKey);
listenToScene();
requestAnimationFrame(everyFrame);
// Opened from a folder (file://), a browser may refuse the page's fetches.
const SERVE_HINT =
  "This page must be served over HTTP: in its folder run python3 -m http.server 8000, " +
  "then open http://127.0.0.1:8000/ (or run bash tools/run_web.sh in the source tree).";

function programFailed(error) {
  page.render.disabled = true;
  renderWhenReady = false;
  const hint = location.protocol === "file:" ? " " + SERVE_HINT : "";
  setStatus("The program did not load: " + error.message + "." + hint);
}

// The compiled program as well as the spare worker: a failed load may have
// taken the spare away before this line runs.
Promise.all([openScene(), compiledProgram, spareWorker])
  .then(() => {
    programReady = true;
    if (lumo16.state !== "loading" || current) return;
    lumo16.state = "idle";
    if (renderWhenReady) render({ detail: 1 });
    else setStatus("Pick or write a scene and press Render.");
  })
  .catch(programFailed);
