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
const PROGRAM_NAME = "./this.program"; // argv[0], as emscripten's own start gives it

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

// argv in the module's memory, as a shell would hand it over.
function argumentVector(instance, words) {
  const encoder = new TextEncoder();
  const argv = instance._malloc(4 * (words.length + 1));
  words.forEach((word, i) => {
    const bytes = encoder.encode(word + "\0");
    const at = instance._malloc(bytes.length);
    instance.HEAPU8.set(bytes, at);
    instance.HEAP32[(argv >> 2) + i] = at;
  });
  instance.HEAP32[(argv >> 2) + words.length] = 0;
  return argv;
}

function fault(error) {
  run.stderr.push(String(error) + "\n");
  finish(1);
}

// What a shell would give the program: its variables and the scene file.
// main runs through ccall's async form, whose promise also takes the
// ExitStatus that exit() throws once the program has waited for a key, so
// that nothing reaches the top of the worker.
function start({ args, scene, keyScript }) {
  const instance = run.instance;
  if (keyScript) instance.ccall("setenv", "number", ["string", "string", "number"], ["LUMO16_KEYS", keyScript, 1]);
  instance.FS.writeFile(SCENE_FILE, scene);
  const words = [PROGRAM_NAME, ...args];
  // Called inside ccall, exit() leaves onExit to us: the call keeps the runtime alive.
  const ended = (thrown) => (isExit(thrown) ? finish(thrown.status) : fault(thrown));
  try {
    instance
      .ccall("main", "number", ["number", "number"], [words.length, argumentVector(instance, words)], { async: true })
      .then((status) => {
        try {
          instance._exit(status); // as returning from main does: the streams flushed, then onExit
        } catch (thrown) {
          ended(thrown);
        }
      }, ended);
  } catch (thrown) {
    ended(thrown);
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

// exit() ends the program by throwing an ExitStatus out of it.
function isExit(thrown) {
  return thrown && thrown.name === "ExitStatus";
}
self.addEventListener("unhandledrejection", (event) => {
  if (isExit(event.reason)) event.preventDefault();
});


onmessage = (event) => {
  const message = event.data;
  if (message.type === "load") load(message.program);
  else if (message.type === "start") start(message);
  else if (message.type === "keys") press(message.codes);
};
