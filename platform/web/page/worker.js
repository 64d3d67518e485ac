// SPDX-License-Identifier: MIT
// One run of lumo16, in a worker of its own, so the page's thread only
// draws and takes input. The page sends:
//   {type: "load", program}       the compiled WebAssembly module
//   {type: "start", args, scene, keyScript}
//   {type: "keys", codes}         PC key codes, in the order typed
// and gets back "ready", "frame" (the RGBA picture, transferred), "text"
// (standard error, in batches), "wait" (the program blocks for a key) and
// "exit" (its status; a program that faults ends with 1).
"use strict";
importScripts("lumo16.js");

const SCENE_FILE = "scene.scn";
const LOG_FILE = "logfile.log";
const NO_KEY = -1;

const run = {
  instance: null,
  keys: [],
  wakeUp: null, // resolves the program's key wait
  stderr: [], // not yet sent
  quietPolls: 0, // blocks of the render finished
  ended: false,
};

function readLog() {
  try {
    return run.instance.FS.readFile(LOG_FILE, { encoding: "utf8" });
  } catch (error) {
    return "";
  }
}

function sendText() {
  if (!run.stderr.length) return;
  postMessage({ type: "text", stderr: run.stderr.join("") });
  run.stderr = [];
}

// A turn for the worker's own messages (the keys): a message task, not a
// timer, so it costs no clamped delay.
function yieldToPage() {
  sendText();
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
}

// What the program's console (console_web.cpp) calls.
const pageSide = {
  show(rgba, width, height) {
    const copy = rgba.slice();
    postMessage({ type: "frame", width, height, rgba: copy.buffer, blocks: run.quietPolls }, [copy.buffer]);
  },
  takeKey() {
    return run.keys.length ? run.keys.shift() : NO_KEY;
  },
  polled(foundKey) {
    if (!foundKey) run.quietPolls += 1;
  },
  blocked() {
    sendText();
    postMessage({ type: "wait", log: readLog(), blocks: run.quietPolls });
  },
  waitKey() {
    if (run.keys.length) return Promise.resolve(run.keys.shift());
    return new Promise((resolve) => (run.wakeUp = resolve));
  },
  yieldToPage,
};

function finish(status) {
  if (run.ended) return;
  run.ended = true;
  sendText();
  postMessage({ type: "exit", status, log: run.instance ? readLog() : "" });
}

function load(program) {
  createLumo16({
    noInitialRun: true,
    lumo16Page: pageSide,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(program, imports).then((instance) => receive(instance));
      return {};
    },
    print: () => {},
    printErr: (text) => run.stderr.push(text + "\n"),
    onExit: finish,
    onAbort: () => finish(1),
  }).then((instance) => {
    run.instance = instance;
    postMessage({ type: "ready" });
  });
}

// What a shell would give the program: its variables and the scene file.
function start({ args, scene, keyScript }) {
  const instance = run.instance;
  if (keyScript) instance.ccall("setenv", "number", ["string", "string", "number"], ["LUMO16_KEYS", keyScript, 1]);
  instance.FS.writeFile(SCENE_FILE, scene);
  try {
    instance.callMain(args);
  } catch (error) {
    // exit() ends the program by throwing out of it; that is no fault.
    if (!(error && error.name === "ExitStatus")) {
      run.stderr.push(String(error) + "\n");
      finish(1);
    }
  }
}

function press(codes) {
  run.keys.push(...codes);
  if (run.wakeUp && run.keys.length) {
    const resolve = run.wakeUp;
    run.wakeUp = null;
    resolve(run.keys.shift());
  }
}

self.addEventListener("unhandledrejection", (event) => {
  if (event.reason && event.reason.name === "ExitStatus") event.preventDefault();
});

onmessage = (event) => {
  const message = event.data;
  if (message.type === "load") load(message.program);
  else if (message.type === "start") start(message);
  else if (message.type === "keys") press(message.codes);
};
