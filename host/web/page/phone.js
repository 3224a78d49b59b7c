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

const zoom = document.getElementById("zoom");
function applyZoom() { document.documentElement.style.setProperty("--zoom", zoom.value); }
zoom.addEventListener("change", () => { applyZoom(); localStorage.setItem("vantrel-zoom", zoom.value); });
zoom.value = localStorage.getItem("vantrel-zoom") || zoom.value;
applyZoom();

const events = new EventSource("/events");
events.addEventListener("frame", (event) => {
  const frame = JSON.parse(event.data);
  if (frame.sequence <= lastSequence) return;
  lastSequence = frame.sequence;
  screen.src = "data:image/png;base64," + frame.png;
  screen.dataset.sequence = String(frame.sequence);
  softLabels.soft1.textContent = frame.soft1 || "\u00a0";
  softLabels.soft2.textContent = frame.soft2 || "\u00a0";
});
events.addEventListener("ended", (event) => {
  ended = true;
  events.close();
  showNotice(JSON.parse(event.data));
  document.body.dataset.ended = "true";
});
// The browser retries a lost event stream by itself; if it has not come back
// shortly, the device is gone: say so instead of showing a frozen screen.
let lostTimer = null;
events.addEventListener("error", () => {
  if (ended || lostTimer) return;
  lostTimer = setTimeout(() => {
    lostTimer = null;
    if (ended || events.readyState === EventSource.OPEN) return;
    ended = true;
    events.close();
    showNotice("The phone has stopped.");
    document.body.dataset.ended = "true";
  }, 2500);
});
events.addEventListener("open", () => {
  if (lostTimer) { clearTimeout(lostTimer); lostTimer = null; }
});
