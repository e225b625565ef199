#include "web/web_page.h"

namespace qmv::panel {

namespace {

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
<main><img id="frame" alt="The panel's page"></main>
<footer>
<span id="status">Connecting to the panel&hellip;</span>
<label id="operating" hidden>Token to operate <input id="token" type="password" autocomplete="off"></label>
</footer>
</body>
</html>
)";

const char* const kScript = R"('use strict';
// The panel's picture, pushed by the panel whenever its page changes.
const frame = document.getElementById('frame');
const status = document.getElementById('status');
const operate = document.body.dataset.operate === '1';
const state = { frames: 0, width: 0, height: 0, connected: false, refused: 0 };
window.qmv = state;
let shown = null;

function say(text) { status.textContent = text; }

function connect() {
  const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws');
  ws.binaryType = 'blob';
  ws.onopen = () => { state.connected = true; say('Live: waiting for the picture'); };
  ws.onmessage = (event) => {
    if (!(event.data instanceof Blob)) return;
    const next = URL.createObjectURL(event.data);
    frame.onload = () => {
      if (shown) URL.revokeObjectURL(shown);
      shown = next;
      state.frames += 1;
      state.width = frame.naturalWidth;
      state.height = frame.naturalHeight;
      say('Live: last change ' + new Date().toLocaleTimeString());
    };
    frame.src = next;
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
    // By the picture shown: while the next one loads, the image has no size of its own.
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
  html.replace("@OPERATE@", operate ? "1" : "0");
  return html;
}

QByteArray webPageScript() { return QByteArray(kScript); }

QByteArray webPageStyle() { return QByteArray(kStyle); }

}  // namespace qmv::panel
