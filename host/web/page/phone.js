// The phone page: shows each frame the phone sends over the page's socket
// (socket.js); input.js sends key presses and typed text back on it. There
// is no polling.
"use strict";

const screen = document.getElementById("screen");
const notice = document.getElementById("notice");
const softLabels = { soft1: document.getElementById("soft1-label"), soft2: document.getElementById("soft2-label") };
let lastSequence = 0;
let ended = false;
let shownUrl = null;

function showNotice(text) {
  notice.textContent = text;
  notice.hidden = false;
}

// Keys and typed text go through the ordered channel (input.js).
PhoneInput.start({ showProblem: showNotice, phoneIsOff: () => ended });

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

function showFrame(frame, png) {
  phoneIsBack();
  if (frame.sequence <= lastSequence) return;
  lastSequence = frame.sequence;
  // The picture as it came, without a text form of it; the one it replaces
  // is let go once the new one shows.
  const previous = shownUrl;
  shownUrl = URL.createObjectURL(new Blob([png], { type: "image/png" }));
  screen.src = shownUrl;
  if (previous) screen.decode().catch(() => {}).finally(() => URL.revokeObjectURL(previous));
  screen.dataset.sequence = String(frame.sequence);
  softLabels.soft1.textContent = frame.soft1 || "\u00a0";
  softLabels.soft2.textContent = frame.soft2 || "\u00a0";
  // The keypad's labels and the reminders outside the phone follow it.
  document.dispatchEvent(new CustomEvent("phoneframe", { detail: frame }));
}

function start() {
  PhoneSocket.start({
    // Each start of the phone numbers its frames afresh, and a socket
    // begins with the latest frame.
    welcome: () => {
      lastSequence = 0;
      PhoneInput.socketOpened();
    },
    frame: showFrame,
    input: PhoneInput.answered,
    ended: (reason) => {
      PhoneInput.phoneWentOff();
      phoneIsOff(reason);
    },
    // A refused proof is not the phone being off: a restart with
    // --new-token made this page's address stale (or another program
    // holds the port).
    closed: (stale) => {
      PhoneInput.phoneWentOff();
      if (stale) phoneIsOff(PhoneSession.staleText);
      else if (!ended) phoneIsOff("The phone is off.");
    },
    noKey: () => phoneIsOff(PhoneSession.noTokenText),
  });
}

// The page's other scripts (keypad, reminders, mirror) follow the frames
// through "phoneframe" events; the socket opens once all of them have run,
// or a frame arriving while a later script still loads would pass them by.
// (This script is deferred, so it always runs before DOMContentLoaded.)
document.addEventListener("DOMContentLoaded", start, { once: true });
// A key given to the open page (session.js) is proved on a new socket.
document.addEventListener("phonetoken", () => PhoneSocket.reconnect());
