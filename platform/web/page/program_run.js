// SPDX-License-Identifier: MIT
// Runs of the program, each in a fresh worker (worker.js) holding a fresh
// instance of the module: the page compiles the module once and keeps one
// worker made ahead, so that Render starts the program at once.
"use strict";

const compiledProgram = fetch("lumo16.wasm")
  .then((response) => {
    if (!response.ok) throw new Error("lumo16.wasm: " + response.status);
    return response.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes));

// A worker with the program loaded and nothing run in it yet.
function readyWorker() {
  return compiledProgram.then(
    (program) =>
      new Promise((resolve, reject) => {
        const worker = new Worker("worker.js");
        worker.onmessage = (event) => {
          if (event.data.type === "ready") resolve(worker);
        };
        worker.onerror = (event) => {
          event.preventDefault();
          worker.terminate();
          reject(new Error(event.message || "the program's worker did not start"));
        };
        worker.postMessage({ type: "load", program });
      })
  );
}

let spareWorker = null;

function takeWorker() {
  const taken = spareWorker || readyWorker();
  spareWorker = null;
  return taken;
}

function makeSpareWorker() {
  if (spareWorker) return;
  spareWorker = readyWorker();
  spareWorker.catch(() => (spareWorker = null));
}

// One run: `handlers` gets onFrame(frame), onText(text), onWait(message),
// onExit(status, log). Stopping ends the worker: nothing of the run is
// left alive.
class ProgramRun {
  constructor(args, scene, keyScript, handlers) {
    this.handlers = handlers;
    this.worker = null;
    this.stopped = false;
    this.ended = false;
    takeWorker()
      .then((worker) => this.begin(worker, { type: "start", args, scene, keyScript }))
      .catch((error) => this.fault(String(error)));
  }
  get alive() {
    return !this.stopped && !this.ended;
  }
  begin(worker, startMessage) {
    if (this.stopped) {
      worker.terminate();
      return;
    }
    this.worker = worker;
    worker.onmessage = (event) => this.receive(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      this.fault(event.message || "the program's worker failed");
    };
    worker.postMessage(startMessage);
    this.handlers.onStart();
    setTimeout(makeSpareWorker, 0);
  }
  receive(message) {
    if (!this.alive) return;
    if (message.type === "frame") this.handlers.onFrame(message);
    else if (message.type === "text") this.handlers.onText(message.stderr);
    else if (message.type === "wait") this.handlers.onWait(message);
    else if (message.type === "exit") this.end(message.status, message.log);
  }
  press(codes) {
    if (this.worker && this.alive) this.worker.postMessage({ type: "keys", codes });
  }
  end(status, log) {
    this.ended = true;
    if (this.worker) this.worker.terminate();
    this.handlers.onExit(status, log);
  }
  fault(text) {
    if (!this.alive) return;
    this.handlers.onText(text + "\n");
    this.end(1, null);
  }
  stop() {
    this.stopped = true;
    if (this.worker) this.worker.terminate();
  }
}

makeSpareWorker();
