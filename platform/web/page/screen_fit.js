// SPDX-License-Identifier: MIT
// The picture at 4:3, as on a VGA monitor, each column a whole number of
// device pixels wide where the space allows, on a device-pixel boundary,
// so no column shows wider than its neighbours.
"use strict";

const PICTURE_COLUMNS = 320;
const MONITOR_SHAPE = 3 / 4;

function fitScreen(canvas, monitor) {
  const ratio = window.devicePixelRatio || 1;
  const box = monitor.getBoundingClientRect();
  // The edges on device pixels of the screen, not just of the box.
  const leftDevice = Math.ceil(box.left * ratio) - box.left * ratio;
  const topDevice = Math.ceil(box.top * ratio) - box.top * ratio;
  const roomDevice = Math.floor(box.width * ratio - leftDevice);
  const factor = Math.floor(roomDevice / PICTURE_COLUMNS);
  // Narrower than the picture itself: smaller, as it must be.
  const widthDevice = factor >= 1 ? factor * PICTURE_COLUMNS : roomDevice;
  const heightDevice = Math.round(widthDevice * MONITOR_SHAPE);
  canvas.style.width = widthDevice / ratio + "px";
  canvas.style.height = heightDevice / ratio + "px";
  canvas.style.left = leftDevice / ratio + "px";
  canvas.style.top = topDevice / ratio + "px";
  monitor.style.height = (heightDevice + topDevice) / ratio + "px";
}

// Called once a frame: the room can move without changing its size (a
// scroll bar, the editor resized), and the picture must move with it.
let fittedFor = "";

function keepScreenFitted(canvas, monitor) {
  const box = monitor.getBoundingClientRect();
  const key = [box.left, box.top, box.width, window.devicePixelRatio].join(" ");
  if (key === fittedFor) return;
  fitScreen(canvas, monitor);
  fittedFor = key;  // the height it sets moves nothing of the room itself
}
