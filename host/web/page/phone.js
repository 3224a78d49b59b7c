// The phone page: shows each frame the device pushes; input.js sends key
// presses and typed text back. Frames arrive as server-sent events on one
// long response; there is no polling.
"use strict";

const screen = document.getElementById("screen");
const notice = document.getElementById("notice");
const softLabels = { soft1: document.getElementById("soft1-label"), soft2: document.getElementById("soft2-label") };
let lastSequence = 0;
let ended = false;

function showNotice(text) {
  notice.textContent = text;
  notice.hidden = false;
}

// Keys and typed text go through the ordered channel (input.js).
PhoneInput.start({ showProblem: showNotice, phoneIsOff: () => ended });

// The event stream, read through fetch() so that it carries the token
// (session.js). When it ends (the phone went off) or breaks, the page says
// so and keeps trying: the phone keeps its address across restarts, so the
// page comes back by itself with the phone's next start.
const retryDelayMs = 500;
let stream = null; // the open stream's AbortController
let retryTimer = null;

function phoneIsOff(text) {
  ended = true;
  showNotice(text);
  document.body.dataset.ended = "true";
}

function phoneIsBack() {
  if (!ended) return;
  ended = false;
  notice.hidden = true;
  delete document.body.dataset.ended;
}

function retrySoon() {
  if (stream) { stream.abort(); stream = null; }
  if (retryTimer) return;
  retryTimer = setTimeout(() => {
    retryTimer = null;
    connect();
  }, retryDelayMs);
}

function showFrame(frame) {
  phoneIsBack();
  if (frame.sequence <= lastSequence) return;
  lastSequence = frame.sequence;
  screen.src = "data:image/png;base64," + frame.png;
  screen.dataset.sequence = String(frame.sequence);
  softLabels.soft1.textContent = frame.soft1 || "\u00a0";
  softLabels.soft2.textContent = frame.soft2 || "\u00a0";
  // The keypad's labels and the reminders outside the phone follow it.
  document.dispatchEvent(new CustomEvent("phoneframe", { detail: frame }));
}

// One event of the stream ("event: NAME", "data: ..." lines; lines that
// begin with ":" only keep the connection alive).
function handleEvent(block) {
  let name = "message";
  const data = [];
  for (const line of block.split("\n")) {
    if (line.startsWith("event:")) name = line.slice(6).trim();
    else if (line.startsWith("data:")) data.push(line.slice(5).replace(/^ /, ""));
  }
  if (data.length === 0) return;
  const value = JSON.parse(data.join("\n"));
  if (name === "frame") showFrame(value);
  else if (name === "ended") phoneIsOff(value);
}

async function readEvents(body, controller) {
  const reader = body.pipeThrough(new TextDecoderStream()).getReader();
  let buffered = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done || controller.signal.aborted) return;
    buffered += value.replace(/\r\n?/g, "\n");
    let end;
    while ((end = buffered.indexOf("\n\n")) >= 0) {
      const block = buffered.slice(0, end);
      buffered = buffered.slice(end + 2);
      handleEvent(block);
    }
  }
}

function connect() {
  if (!PhoneSession.hasToken()) {
    phoneIsOff(PhoneSession.noTokenText);
    return;
  }
  // Each start of the phone numbers its frames afresh, and a stream begins
  // with the latest frame.
  lastSequence = 0;
  const controller = new AbortController();
  stream = controller;
  PhoneSession.fetch("/events", { signal: controller.signal, headers: { Accept: "text/event-stream" } })
    .then((response) => {
      // A refused credential is not the phone being off: a restart with
      // --new-token made this page's address stale.
      if (PhoneSession.refused(response)) {
        phoneIsOff(PhoneSession.staleText);
        return;
      }
      if (!response.ok || !response.body) throw new Error("no event stream");
      return readEvents(response.body, controller);
    })
    .catch(() => {})
    .then(() => {
      // Only the stream still open may speak: one given up for a retry
      // ends quietly.
      if (stream !== controller) return;
      if (!ended) phoneIsOff("The phone is off.");
      retrySoon();
    });
}
// The page's other scripts (keypad, reminders, mirror) follow the frames
// through "phoneframe" events; the stream opens once all of them have run,
// or a frame arriving while a later script still loads would pass them by.
// (This script is deferred, so it always runs before DOMContentLoaded.)
document.addEventListener("DOMContentLoaded", connect, { once: true });
// A token given to the open page (session.js) replaces the stream's.
document.addEventListener("phonetoken", retrySoon);
