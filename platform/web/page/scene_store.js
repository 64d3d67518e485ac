// SPDX-License-Identifier: MIT
// The scene in the editor: where it came from (an example, a file, a
// shared link), kept across reloads in local storage, and put into a link
// that opens the page with the same scene and size.
"use strict";

const STORE_DELAY_MS = 300;
const DEFAULT_EXAMPLE = "twoballs";
const SIZES = ["320x240", "320x200"];

const sceneStore = {
  editor: document.getElementById("scene"),
  picker: document.getElementById("example"),
  size: document.getElementById("size"),
  file: document.getElementById("file"),
  own: null, // the picker's entry for a text that is no example as it stands
  origin: { kind: "example", name: DEFAULT_EXAMPLE },
  replaced: null, // the edits an example took the place of, one click away
  storeTimer: 0,
};

function exampleText(name) {
  const found = LUMO16_SCENES.find(([n]) => n === name);
  return found ? found[1] : null;
}

function originLabel(origin) {
  if (origin.kind === "file") return origin.name + " (opened file)";
  if (origin.kind === "shared") return "scene from a shared link";
  if (origin.kind === "example") return origin.name + " (edited)";
  return "your own scene";
}

// The picker names the example only while the text is that example.
function showOrigin() {
  const { editor, picker, own, origin } = sceneStore;
  const text = editor.value;
  const example = LUMO16_SCENES.find(([, t]) => t === text);
  if (example && origin.kind === "example") {
    origin.name = example[0];
    own.hidden = true;
    picker.value = example[0];
    return;
  }
  own.hidden = false;
  own.textContent = originLabel(origin);
  picker.value = "";
}

function storeScene() {
  clearTimeout(sceneStore.storeTimer);
  const { editor, size, origin } = sceneStore;
  const text = editor.value;
  keepScene({ text, size: size.value, origin }).then((kept) => {
    if (kept) hideSceneNote("keep");
    else showSceneNote("keep", `This scene (${megabytes(text)}) is too large for the browser to keep: ` +
      "after a reload it is gone. Save it as a file to keep it.");
  });
}

// --- Notes on the scene: a damaged link, a scene too large to keep

function megabytes(text) {
  return (new Blob([text]).size / 1e6).toFixed(1) + " MB";
}

function showSceneNote(kind, text) {
  const note = document.getElementById("scene-note");
  note.dataset.kind = kind;
  note.textContent = text;
  note.hidden = false;
}

function hideSceneNote(kind) {
  const note = document.getElementById("scene-note");
  if (note.dataset.kind === kind) note.hidden = true;
}

function storeSoon() {
  clearTimeout(sceneStore.storeTimer);
  sceneStore.storeTimer = setTimeout(storeScene, STORE_DELAY_MS);
}

function setScene(text, origin, size) {
  sceneStore.editor.value = text;
  sceneStore.origin = origin;
  if (SIZES.includes(size)) sceneStore.size.value = size;
  showOrigin();
  storeScene();
}

function forgetReplaced() {
  sceneStore.replaced = null;
  document.getElementById("restore-note").hidden = true;
}

// A text that is no unedited example is kept one click away when an
// example takes its place.
function pickExample(name) {
  const text = exampleText(name);
  if (text === null) return;
  const { editor, origin } = sceneStore;
  const edited = editor.value.trim() !== "" && !LUMO16_SCENES.some(([, t]) => t === editor.value);
  forgetReplaced();
  if (edited) {
    sceneStore.replaced = { text: editor.value, origin: { ...origin } };
    const note = document.getElementById("restore-note");
    document.getElementById("restore-what").textContent = originLabel(origin);
    note.hidden = false;
  }
  setScene(text, { kind: "example", name }, sceneStore.size.value);
  leaveSharedLink();
}

function restoreReplaced() {
  const replaced = sceneStore.replaced;
  if (!replaced) return;
  forgetReplaced();
  setScene(replaced.text, replaced.origin, sceneStore.size.value);
}

async function openFile(file) {
  if (!file) return;
  forgetReplaced();
  setScene(await file.text(), { kind: "file", name: file.name }, sceneStore.size.value);
  leaveSharedLink();
}

// --- Shared links: #size=WxH&deflate=... (or &text=... when that is shorter)

function toBase64Url(bytes) {
  let binary = "";
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function throughStream(bytes, stream) {
  const piped = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

async function shareLink() {
  const plain = new TextEncoder().encode(sceneStore.editor.value);
  let field = "text=" + toBase64Url(plain);
  if (typeof CompressionStream === "function") {
    const packed = "deflate=" + toBase64Url(await throughStream(plain, new CompressionStream("deflate-raw")));
    if (packed.length < field.length) field = packed;
  }
  // The length first: a link cut off anywhere after it is told by it. Made
  // as a string: Firefox drops a fragment of some MB set through URL.hash.
  return location.href.split("#")[0] + "#size=" + sceneStore.size.value + "&bytes=" + plain.length + "&" + field;
}

class DamagedLink extends Error {}

// The scene of a link (null when the address has no fragment); a
// fragment that holds no whole scene throws DamagedLink.
async function sceneFromLink(hash) {
  if (hash.replace(/^#/, "") === "") return null;
  const fields = new URLSearchParams(hash.replace(/^#/, ""));
  let bytes = null;
  try {
    if (fields.has("deflate")) {
      bytes = await throughStream(fromBase64Url(fields.get("deflate")), new DecompressionStream("deflate-raw"));
    } else if (fields.has("text")) {
      bytes = fromBase64Url(fields.get("text"));
    }
  } catch (error) {
    throw new DamagedLink(error.message);
  }
  if (bytes === null) throw new DamagedLink("no scene in it");
  if (fields.has("bytes") && Number(fields.get("bytes")) !== bytes.length) throw new DamagedLink("cut off");
  try {
    return { text: new TextDecoder("utf-8", { fatal: true }).decode(bytes), size: fields.get("size") };
  } catch (error) {
    throw new DamagedLink("not text");
  }
}

// Once the scene is edited, the link in the address bar no longer shows
// it: a reload then brings the kept scene back, not the link's.
function leaveSharedLink() {
  if (location.hash) history.replaceState(null, "", location.pathname + location.search);
}

async function openLink() {
  let shared = null;
  try {
    shared = await sceneFromLink(location.hash);
  } catch (error) {
    // Cut off or mangled: the kept scene stays, and the link goes.
    if (location.hash) history.replaceState(null, "", location.pathname + location.search);
    showSceneNote("link", "The shared link is damaged (cut off or changed), so its scene could not be read. " +
      "The page shows the scene it had kept.");
    return false;
  }
  if (!shared) return false;
  hideSceneNote("link");
  forgetReplaced();
  setScene(shared.text, { kind: "shared" }, shared.size);
  return true;
}

async function openScene() {
  const { picker } = sceneStore;
  sceneStore.own = new Option("", "");
  sceneStore.own.hidden = true;
  picker.add(sceneStore.own);
  for (const [name] of LUMO16_SCENES) picker.add(new Option(name, name));
  if (await openLink()) return;
  const kept = await keptScene();
  if (kept) setScene(kept.text, kept.origin || { kind: "own" }, kept.size);
  else setScene(exampleText(DEFAULT_EXAMPLE) || LUMO16_SCENES[0][1], { kind: "example", name: DEFAULT_EXAMPLE });
}

function listenToScene() {
  const { editor, picker, size, file } = sceneStore;
  editor.addEventListener("input", () => {
    forgetReplaced();
    showOrigin();
    storeSoon();
    leaveSharedLink();
  });
  picker.addEventListener("change", () => pickExample(picker.value));
  size.addEventListener("change", storeScene);
  file.addEventListener("change", () => {
    const chosen = file.files[0];
    // Cleared, so that choosing the same file again (edited meanwhile) reads it anew.
    file.value = "";
    openFile(chosen);
  });
  document.getElementById("restore").addEventListener("click", restoreReplaced);
  window.addEventListener("hashchange", openLink);
  window.addEventListener("pagehide", storeScene);
  // A scene file dropped anywhere on the page.
  document.addEventListener("dragover", (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes("Files")) event.preventDefault();
  });
  document.addEventListener("drop", (event) => {
    const dropped = event.dataTransfer && event.dataTransfer.files[0];
    if (!dropped) return;
    event.preventDefault();
    openFile(dropped);
  });
}
