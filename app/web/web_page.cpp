/*
 * Holds the web view's page as three constant texts and hands each out as a fresh QByteArray. The
 * markup names the script and the style by the paths /page.js and /page.css, and the script works
 * on the markup's elements by id. Whether the page can be operated is the one thing that varies:
 * it is written into the markup when that is asked for and the script reads it there, so script
 * and style are the same for both kinds of page.
 */
#include "web/web_page.h"

namespace qmv::panel {

namespace {

// webPageHtml replaces @OPERATE@, and the script compares the value with '1'. The script is
// deferred, so the elements it looks up by id (frame, status, operating, token) exist when it
// runs; rename one here and the script must follow. The canvas starts at 0 by 0, so changes are
// dropped until a whole page sizes it.
const char* const kHtml = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>QMV_VazezeDur</title>
<link rel="stylesheet" href="/page.css">
<script src="/page.js" defer></script>
</head>
<body data-operate="@OPERATE@">
<main><canvas id="frame" width="0" height="0" role="img" aria-label="The panel's page"></canvas></main>
<footer>
<span id="status">Connecting to the panel&hellip;</span>
<label id="operating" hidden>Token to operate <input id="token" type="password" autocomplete="off"></label>
</footer>
</body>
</html>
)";

// Decoding is asynchronous, so each message is chained onto `composed`: the next starts only when
// the one before is done, and the catch lets the chain go on after a failure. In a message of one
// picture with two rectangles, the rectangle count is at byte 8, the rectangles at 10 and 22, the
// PNG's length at 34 and its bytes from 38. The canvas is sized only after decoding, since setting
// its size clears it. A click is scaled back to page pixels: 100 across a canvas 400 wide showing
// a page of 800 presses x 200.
const char* const kScript = R"('use strict';
// The panel's picture, pushed by the panel whenever its page changes: the whole page first, then
// the rectangles that changed, composed onto the canvas in the order they come (web_view.h).
const frame = document.getElementById('frame');
const paint = frame.getContext('2d', { alpha: false });
const status = document.getElementById('status');
const operate = document.body.dataset.operate === '1';
// What the page has shown, for whoever looks after it: pictures, their bytes, the rectangles of the
// last few.
const state = { frames: 0, bytes: 0, parts: [], width: 0, height: 0, connected: false, refused: 0 };
window.qmv = state;
let composed = Promise.resolve();

function say(text) { status.textContent = text; }

// One picture message: its pictures decoded, then each rectangle drawn from them at once.
async function compose(buffer) {
  const view = new DataView(buffer);
  const width = view.getUint16(0), height = view.getUint16(2), whole = view.getUint8(4) === 1;
  // Changes of a picture of another size wait for its whole page.
  if (!whole && (width !== frame.width || height !== frame.height)) return;
  const pictures = [];
  const parts = [];
  let at = 8;
  for (let k = view.getUint16(6); k > 0; --k) {
    const rects = [];
    for (let i = view.getUint16(at), j = at + 2; i > 0; --i, j += 12) {
      const [x, y, w, h, sx, sy] = [0, 2, 4, 6, 8, 10].map((o) => view.getUint16(j + o));
      rects.push({ x, y, w, h, sx, sy });
    }
    at += 2 + 12 * rects.length;
    const n = view.getUint32(at);
    const png = new Blob([new Uint8Array(buffer, at + 4, n)], { type: 'image/png' });
    at += 4 + n;
    pictures.push({ rects, bitmap: createImageBitmap(png, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' }) });
    parts.push(...rects);
  }
  const bitmaps = await Promise.all(pictures.map((p) => p.bitmap));
  if (whole) {
    frame.width = width;
    frame.height = height;
  }
  paint.imageSmoothingEnabled = false;
  pictures.forEach((p, i) => {
    for (const r of p.rects) paint.drawImage(bitmaps[i], r.sx, r.sy, r.w, r.h, r.x, r.y, r.w, r.h);
    bitmaps[i].close();
  });
  state.frames += 1;
  state.bytes += buffer.byteLength;
  state.parts = state.parts.concat(parts.map((r) => [state.frames, r.x, r.y, r.w, r.h])).slice(-200);
  state.width = frame.width;
  state.height = frame.height;
  say('Live: last change ' + new Date().toLocaleTimeString());
}

function connect() {
  const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws');
  ws.binaryType = 'arraybuffer';
  ws.onopen = () => { state.connected = true; say('Live: waiting for the picture'); };
  ws.onmessage = (event) => {
    if (!(event.data instanceof ArrayBuffer)) return;
    composed = composed.then(() => compose(event.data)).catch(() => say('A picture could not be shown'));
  };
  ws.onclose = () => {
    // The panel restarted or the network went away: try again, the picture stays as it was.
    state.connected = false;
    say('No connection to the panel: trying again');
    setTimeout(connect, 2000);
  };
}

if (operate) {
  const token = document.getElementById('token');
  document.getElementById('operating').hidden = false;
  frame.classList.add('operable');
  frame.addEventListener('click', async (event) => {
    // By the picture shown: before the first one the canvas has no size.
    if (!state.width || !frame.clientWidth) return;
    const x = Math.floor(event.offsetX * state.width / frame.clientWidth);
    const y = Math.floor(event.offsetY * state.height / frame.clientHeight);
    try {
      const answer = await fetch('/press?x=' + x + '&y=' + y,
                                 { method: 'POST', headers: { Authorization: 'Bearer ' + token.value } });
      if (answer.status === 403) {
        // The panel says what it refused: the token, or a key that is its own.
        state.refused += 1;
        say('Refused: ' + (await answer.text()));
      } else if (!answer.ok) {
        say('Not pressed: ' + (await answer.text()));
      }
    } catch (error) {
      say('No connection to the panel');
    }
  });
}

connect();
)";

// The maximum sizes shrink a large page to the window but do not enlarge a small one, and
// min-height: 0 lets main become lower than the canvas, so the footer stays in view.
const char* const kStyle = R"(html, body { margin: 0; height: 100%; background: #000; color: #ccc; }
body { display: flex; flex-direction: column; font: 14px sans-serif; }
main { flex: 1; min-height: 0; display: flex; align-items: center; justify-content: center; }
#frame { max-width: 100%; max-height: 100%; object-fit: contain; }
#frame.operable { cursor: pointer; }
footer { padding: 4px 8px; display: flex; justify-content: space-between; gap: 1em; }
)";

}  // namespace

QByteArray webPageHtml(bool operate) {
  QByteArray html(kHtml);
  // The copy is edited, not the constant, so each call finds the marker again.
  html.replace("@OPERATE@", operate ? "1" : "0");
  return html;
}

QByteArray webPageScript() { return QByteArray(kScript); }

QByteArray webPageStyle() { return QByteArray(kStyle); }

}  // namespace qmv::panel
