// The phone page: shows each frame the device pushes; input.js sends key
// presses and typed text back. Frames arrive as server-sent events; there is no polling.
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

// The event stream. When it ends (the phone went off) or breaks, the page
// says so and keeps trying: the phone keeps its address across restarts, so
// the page comes back by itself with the phone's next start.
const retryDelayMs = 500;
let events = null;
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
  if (events) { events.close(); events = null; }
  if (retryTimer) return;
  retryTimer = setTimeout(() => {
    retryTimer = null;
    // A refused credential is not the phone being off: a restart with
    // --new-token made this page's address stale.
    fetch("/frame.png", { method: "HEAD", credentials: "same-origin", cache: "no-store" })
      .then((response) => {
        if (response.status === 401 || response.status === 403) {
          phoneIsOff("This page's address is no longer valid. Open the address vantrel printed.");
          retrySoon();
        } else {
          connect();
        }
      })
      .catch(() => retrySoon());
  }, retryDelayMs);
}

function connect() {
  // Each start of the phone numbers its frames afresh, and a stream begins
  // with the latest frame.
  lastSequence = 0;
  events = new EventSource("/events");
  events.addEventListener("frame", (event) => {
    const frame = JSON.parse(event.data);
    phoneIsBack();
    if (frame.sequence <= lastSequence) return;
    lastSequence = frame.sequence;
    screen.src = "data:image/png;base64," + frame.png;
    screen.dataset.sequence = String(frame.sequence);
    softLabels.soft1.textContent = frame.soft1 || "\u00a0";
    softLabels.soft2.textContent = frame.soft2 || "\u00a0";
    // The keypad's labels and the reminders outside the phone follow it.
    document.dispatchEvent(new CustomEvent("phoneframe", { detail: frame }));
  });
  events.addEventListener("ended", (event) => {
    phoneIsOff(JSON.parse(event.data));
    retrySoon();
  });
  events.addEventListener("error", () => {
    if (!ended) phoneIsOff("The phone is off.");
    retrySoon();
  });
}
// The page's other scripts (keypad, reminders, mirror) follow the frames
// through "phoneframe" events; the stream opens once all of them have run,
// or a frame arriving while a later script still loads would pass them by.
// (This script is deferred, so it always runs before DOMContentLoaded.)
document.addEventListener("DOMContentLoaded", connect, { once: true });
