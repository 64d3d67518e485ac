// SPDX-License-Identifier: MIT
// The scene kept across reloads: in local storage, or, for a scene larger
// than its quota (a few MB), in IndexedDB, with a small note in local
// storage that says so. What cannot be kept at all is told to the user.
"use strict";

const KEPT_KEY = "lumo16.scene";
const KEPT_DATABASE = "lumo16";
const KEPT_STORE = "kept";
const KEPT_RECORD = "scene";

// Opened once, so that a page being left can still begin its write at once.
let openedDatabase = null;

function keptDatabase() {
  if (!openedDatabase) {
    openedDatabase = openKeptDatabase();
    openedDatabase.catch(() => (openedDatabase = null)); // a later call tries again
  }
  return openedDatabase;
}

function openKeptDatabase() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(KEPT_DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(KEPT_STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function inKeptDatabase(mode, work) {
  const database = await keptDatabase();
  return new Promise((resolve, reject) => {
    const transaction = database.transaction(KEPT_STORE, mode);
    const request = work(transaction.objectStore(KEPT_STORE));
    transaction.oncomplete = () => resolve(request.result);
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error);
  });
}

// Keeps `kept` ({text, size, origin}); resolves false when no store takes it.
async function keepScene(kept) {
  const json = JSON.stringify(kept);
  try {
    localStorage.setItem(KEPT_KEY, json);
    return true;
  } catch (error) {
    // Over the quota, or no storage at all: try the database.
  }
  try {
    await inKeptDatabase("readwrite", (store) => store.put(kept, KEPT_RECORD));
    localStorage.setItem(KEPT_KEY, JSON.stringify({ inDatabase: true }));
    return true;
  } catch (error) {
    try {
      localStorage.removeItem(KEPT_KEY); // an older scene must not come back in its place
    } catch (ignored) {
      // No storage at all.
    }
    return false;
  }
}

async function keptScene() {
  try {
    let kept = JSON.parse(localStorage.getItem(KEPT_KEY));
    if (kept && kept.inDatabase) kept = await inKeptDatabase("readonly", (store) => store.get(KEPT_RECORD));
    if (kept && typeof kept.text === "string") return kept;
  } catch (error) {
    // Nothing kept, or nothing readable.
  }
  return null;
}
