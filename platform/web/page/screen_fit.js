// SPDX-License-Identifier: MIT
// The picture at 4:3, as on a VGA monitor, each column a whole number of
// device pixels wide where the space allows, on a device-pixel boundary,
// so no column shows wider than its neighbours.
"use strict";

const PICTURE_COLUMNS = 320;
const MONITOR_SHAPE = 3 / 4;

// What a short screen (a phone held sideways, a wide low window) must
// show below the picture as well: the key buttons and the status line.
const MARGIN_BELOW = 4;
// However low the window, the picture stays this many device pixels wide.
const LEAST_WIDTH = 160;

function fitScreen(canvas, monitor) {
  const ratio = window.devicePixelRatio || 1;
  const box = monitor.getBoundingClientRect();
  const below = monitor.parentElement.getBoundingClientRect().bottom - box.bottom + MARGIN_BELOW;
  // The edges on device pixels of the screen, not just of the box.
  const leftDevice = Math.ceil(box.left * ratio) - box.left * ratio;
  const topDevice = Math.ceil(box.top * ratio) - box.top * ratio;
  // As wide as the box, and as high as the window leaves beside what goes below it.
  const highDevice = Math.floor((window.innerHeight - below) * ratio - topDevice);
  const roomDevice = Math.floor(Math.max(LEAST_WIDTH,
    Math.min(box.width * ratio - leftDevice, highDevice / MONITOR_SHAPE)));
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
  const key = [box.left, box.top, box.width, window.innerHeight, window.devicePixelRatio].join(" ");
  if (key === fittedFor) return;
  fitScreen(canvas, monitor);
  fittedFor = key;  // the height it sets moves nothing of the room itself
}
