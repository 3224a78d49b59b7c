// The phone page: shows each frame the device pushes, sends key presses and
// typed text back. Frames arrive as server-sent events; there is no polling.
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

function post(path, body) {
  if (ended) return Promise.resolve();
  return fetch(path, { method: "POST", body, credentials: "same-origin", headers: { "Content-Type": "text/plain" } })
    .then((response) => {
      if (response.status === 401) showNotice("This page's session has expired. Open the address vantrel printed.");
    })
    .catch(() => showNotice("The phone does not answer. Is vantrel still running?"));
}

function press(key) { return post("/key", key); }

document.querySelectorAll("[data-key]").forEach((button) => {
  button.addEventListener("click", () => press(button.dataset.key));
});

const keyboardKeys = {
  F1: "soft1", F2: "soft2", ArrowUp: "up", ArrowDown: "down", ArrowLeft: "left", ArrowRight: "right",
  Enter: "action", Escape: "back", Backspace: "back", Home: "home", F8: "star", F9: "hash",
};

function flash(key) {
  const button = document.querySelector(`[data-key="${key}"]`);
  if (!button) return;
  button.classList.add("pressed");
  setTimeout(() => button.classList.remove("pressed"), 120);
}

document.addEventListener("keydown", (event) => {
  if (event.target instanceof HTMLSelectElement) return;
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const key = keyboardKeys[event.key];
  if (key) {
    event.preventDefault();
    flash(key);
    press(key);
  } else if (event.key.length === 1) {
    event.preventDefault();
    post("/type", event.key);
  }
});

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
connect();
