// The page around lumo16: every Render runs the program afresh, with the
// command line a user would type, in a new instance of the same module.
"use strict";

const SCENE_FILE = "scene.scn";
const LOG_FILE = "logfile.log";
const KEY_ESCAPE = 27;
const NO_KEY = -1;

// What automation reads (see the README).
const lumo16 = (window.lumo16 = {
  waits: 0,         // times the program has blocked for a key, over all runs
  exitStatus: null, // null while a run goes on
  log: "",
  stderr: "",
  keyScript: "",    // LUMO16_KEYS of the runs to come
  firstWaitMs: null, // from Render to the run's first key wait
});

const page = {
  scene: document.getElementById("scene"),
  example: document.getElementById("example"),
  file: document.getElementById("file"),
  size: document.getElementById("size"),
  render: document.getElementById("render"),
  save: document.getElementById("save"),
  screen: document.getElementById("screen"),
  monitor: document.querySelector(".monitor"),
  status: document.getElementById("status"),
  stderr: document.getElementById("stderr"),
  log: document.getElementById("log"),
};

// PC console codes: characters as ASCII, a few keys as their control
// codes, the rest as 0 and the PC scan code, as a DOS program reads them.
const CONTROL_KEYS = { Escape: KEY_ESCAPE, Enter: 13, Backspace: 8, Tab: 9 };
const SCAN_CODES = {
  ArrowUp: 0x48, ArrowDown: 0x50, ArrowLeft: 0x4b, ArrowRight: 0x4d, Home: 0x47, End: 0x4f,
  PageUp: 0x49, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
  F11: 0x85, F12: 0x86,
};

function pcKeyCodes(event) {
  if (event.key in CONTROL_KEYS) return [CONTROL_KEYS[event.key]];
  if (event.key in SCAN_CODES) return [0, SCAN_CODES[event.key]];
  if (event.key.length !== 1) return [];
  const code = event.key.charCodeAt(0);
  if (event.ctrlKey && /^[a-z]$/i.test(event.key)) return [code & 0x1f];
  return code < 128 ? [code] : [];
}

// Text fields keep their keys: typing a d in the editor must not dither.
function inFormField(target) {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) {
    return true;
  }
  return target instanceof HTMLInputElement && !["button", "submit", "reset", "checkbox", "radio"].includes(target.type);
}

// A turn for the browser: a message task, not a timer, so it costs no
// clamped delay.
function yieldToBrowser() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
}

// The program's console for one run: the module calls these.
class RunConsole {
  constructor() {
    this.run = null;
    this.keys = [];
    this.ending = false;
    this.wakeUp = null;
  }
  show(rgba, width, height) {
    const canvas = page.screen;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    canvas.getContext("2d").putImageData(new ImageData(rgba, width, height), 0, 0);
    page.save.disabled = false;
  }
  takeKey() {
    return this.keys.length ? this.keys.shift() : NO_KEY;
  }
  blocked() {
    if (lumo16.firstWaitMs === null) lumo16.firstWaitMs = performance.now() - this.run.startedAt;
    lumo16.waits += 1;
    this.run.readLog();
  }
  waitKey() {
    if (this.ending) return Promise.resolve(KEY_ESCAPE);
    if (this.keys.length) return Promise.resolve(this.keys.shift());
    return new Promise((resolve) => {
      this.wakeUp = resolve;
    });
  }
  yieldToBrowser() {
    return yieldToBrowser();
  }
  press(codes) {
    this.keys.push(...codes);
    this.wake();
  }
  // From now on every key the program reads is Escape, so it ends as soon
  // as it next looks.
  end() {
    this.ending = true;
    this.wake();
  }
  wake() {
    if (!this.wakeUp) return;
    const resolve = this.wakeUp;
    this.wakeUp = null;
    resolve(this.ending ? KEY_ESCAPE : this.keys.shift());
  }
}

const compiledProgram = fetch("lumo16.wasm")
  .then((response) => {
    if (!response.ok) throw new Error("lumo16.wasm: " + response.status);
    return response.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes));

// A fresh instance of the program, made ahead of the Render that uses it
// (nothing has run in it yet), so that Render starts the program at once.
function freshInstance() {
  const hooks = { run: null };
  const console = new RunConsole();
  return compiledProgram
    .then((program) =>
      createLumo16({
        noInitialRun: true,
        lumo16Page: console,
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(program, imports).then((instance) => receive(instance));
          return {};
        },
        print: () => {},
        printErr: (text) => hooks.run && hooks.run.writeStderr(text + "\n"),
        onExit: (status) => hooks.run && hooks.run.finish(status),
        onAbort: () => hooks.run && hooks.run.finish(1),
      })
    )
    .then((instance) => ({ instance, console, hooks }));
}

let spare = freshInstance();

function takeSpare() {
  const taken = spare || freshInstance();
  spare = null;
  return taken;
}

class Run {
  constructor(sceneText, size, keyScript, startedAt) {
    this.console = null;
    this.instance = null;
    this.ended = false;
    this.endWanted = false;
    this.done = new Promise((resolve) => (this.resolveDone = resolve));
    this.args = ["-s", size, "-i", SCENE_FILE];
    this.sceneText = sceneText;
    this.keyScript = keyScript;
    this.startedAt = startedAt;
  }
  async start() {
    const { instance, console, hooks } = await takeSpare();
    this.instance = instance;
    this.console = console;
    console.run = this;
    hooks.run = this;
    if (this.endWanted) console.end();
    // What a shell would give the program: its variables and the scene file.
    if (this.keyScript) instance.ccall("setenv", "number", ["string", "string", "number"], ["LUMO16_KEYS", this.keyScript, 1]);
    instance.FS.writeFile(SCENE_FILE, this.sceneText);
    setStatus("Running: lumo16 " + this.args.join(" "));
    try {
      instance.callMain(this.args);
    } catch (error) {
      if (!(error && error.name === "ExitStatus")) this.fail(error);
    }
  }
  end() {
    this.endWanted = true;
    if (this.console) this.console.end();
  }
  writeStderr(text) {
    lumo16.stderr += text;
    page.stderr.textContent = lumo16.stderr;
  }
  readLog() {
    try {
      lumo16.log = this.instance.FS.readFile(LOG_FILE, { encoding: "utf8" });
    } catch (error) {
      lumo16.log = "";
    }
    page.log.textContent = lumo16.log;
  }
  finish(status) {
    if (this.ended) return;
    this.ended = true;
    if (this.instance) this.readLog();
    lumo16.exitStatus = status;
    page.monitor.classList.add("ended");
    setStatus("Ended with status " + status + ". The last picture stays on view.");
    // The next run's instance, made while nobody waits for it.
    setTimeout(() => {
      if (!spare) spare = freshInstance();
    }, 0);
    this.resolveDone();
  }
  fail(error) {
    this.writeStderr(String(error) + "\n");
    this.finish(1);
  }
}

let current = null;

function setStatus(text) {
  page.status.textContent = text;
}

async function render() {
  const clickedAt = performance.now();
  page.render.blur();
  if (current && !current.ended) {
    current.end();
    await current.done;
  }
  lumo16.exitStatus = null;
  lumo16.firstWaitMs = null;
  lumo16.log = "";
  lumo16.stderr = "";
  page.stderr.textContent = "";
  page.log.textContent = "";
  page.monitor.classList.remove("ended");
  current = new Run(page.scene.value, page.size.value, lumo16.keyScript, clickedAt);
  current.start().catch((error) => current.fail(error));
}

function onKey(event) {
  if (!current || current.ended || inFormField(event.target)) return;
  if (event.altKey || event.metaKey) return;
  const codes = pcKeyCodes(event);
  if (!codes.length) return;
  event.preventDefault();
  current.console.press(codes);
}

function savePicture() {
  const link = document.createElement("a");
  link.download = "lumo16.png";
  link.href = page.screen.toDataURL("image/png");
  link.click();
}

function offerExamples() {
  for (const [name] of LUMO16_SCENES) {
    page.example.add(new Option(name, name));
  }
  const chosen = LUMO16_SCENES.find(([name]) => name === "two-balls") || LUMO16_SCENES[0];
  page.example.value = chosen[0];
  page.scene.value = chosen[1];
}

page.example.addEventListener("change", () => {
  const found = LUMO16_SCENES.find(([name]) => name === page.example.value);
  if (found) page.scene.value = found[1];
});
page.file.addEventListener("change", async () => {
  const file = page.file.files[0];
  if (file) page.scene.value = await file.text();
});
page.render.addEventListener("click", render);
page.save.addEventListener("click", savePicture);
document.addEventListener("keydown", onKey);
// exit() ends the program by throwing out of it; that is no fault.
window.addEventListener("unhandledrejection", (event) => {
  if (event.reason && event.reason.name === "ExitStatus") event.preventDefault();
});
offerExamples();
