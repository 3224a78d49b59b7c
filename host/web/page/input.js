// The page's input to the phone: phone keys pressed and released (by mouse
// on the skin or on the PC keyboard) and text typed or pasted, in the order
// the user gave them, on the page's socket (socket.js) as soon as it is
// open; what the user does while it is not waits in a queue. Each batch carries
// this page's channel and a number, and the server applies batches strictly
// in that order, so no key overtakes another under any timing.
//
// A key held on the page is held on the phone: its down goes when it is
// pressed and its up when it is let go, and the phone's own timing decides
// what holding does (a held Back clears a field). The browser's own key
// repeats are dropped. Batch format: see host/web/InputChannel.h.
"use strict";

const PhoneInput = (() => {
  const channel = Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, "0")).join("");
  // The server takes a few kilobytes a request: long text goes in pieces.
  const maxBatchBytes = 3000;
  const maxTextCodePoints = 200;
  let sequence = 0;
  let queue = [];
  // Batches sent and not yet answered, oldest first: the socket keeps their
  // order, and after it reopens they go again in it (the server applies a
  // number only once).
  let unanswered = [];
  let options = { showProblem: () => {}, phoneIsOff: () => false };

  // What waits goes at once while the socket is open, in batches of a few
  // kilobytes; otherwise it waits for the socket.
  function pump() {
    while (queue.length > 0 && PhoneSocket.isOpen()) {
      let size = 0;
      let count = 0;
      while (count < queue.length && (count === 0 || size + queue[count].length < maxBatchBytes)) {
        size += queue[count].length + 1;
        count += 1;
      }
      const lines = queue.splice(0, count);
      sequence += 1;
      const body = `${channel} ${sequence}\n${lines.join("\n")}`;
      unanswered.push({ body, sequence });
      PhoneSocket.sendInput(body);
    }
  }

  function answered(message) {
    unanswered = unanswered.filter((batch) => batch.sequence > message.input);
    if (message.status === 400) options.showProblem("The phone did not take a key: it does not know it.");
  }

  function socketOpened() {
    for (const batch of unanswered) PhoneSocket.sendInput(batch.body);
    pump();
  }

  // What was pressed while the phone went off is not kept for its return.
  function phoneWentOff() {
    queue = [];
    unanswered = [];
  }

  function push(line) {
    if (options.phoneIsOff()) return;
    queue.push(line);
    pump();
  }

  function typeText(text) {
    const points = Array.from(text);
    for (let i = 0; i < points.length; i += maxTextCodePoints)
      push("text " + encodeURIComponent(points.slice(i, i + maxTextCodePoints).join("")));
  }

  // Who holds each phone key: a key goes down with its first holder and
  // up with its last (a mouse and the keyboard may hold Back together).
  const holders = new Map();

  function buttonOf(key) { return document.querySelector(`[data-key="${key}"]`); }

  function hold(key, holder) {
    const set = holders.get(key) || new Set();
    if (set.has(holder)) return;
    set.add(holder);
    holders.set(key, set);
    if (set.size > 1) return;
    buttonOf(key)?.classList.add("pressed");
    push(`down ${key}`);
  }

  function release(key, holder) {
    const set = holders.get(key);
    if (!set || !set.delete(holder)) return;
    if (set.size > 0) return;
    holders.delete(key);
    buttonOf(key)?.classList.remove("pressed");
    push(`up ${key}`);
  }

  function releaseAll() {
    for (const [key, set] of Array.from(holders))
      for (const holder of Array.from(set)) release(key, holder);
  }

  const keyboardKeys = {
    F1: "soft1", F2: "soft2", ArrowUp: "up", ArrowDown: "down", ArrowLeft: "left", ArrowRight: "right",
    Enter: "action", Escape: "back", Backspace: "back", Home: "home", F8: "star", F9: "hash",
  };
  // The phone key each PC key went down as, so its release matches.
  const downKeys = new Map();

  function onKeyDown(event) {
    if (event.target instanceof HTMLSelectElement) return;
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const key = keyboardKeys[event.key];
    if (key) {
      event.preventDefault();
      if (event.repeat || downKeys.has(event.code)) return;
      downKeys.set(event.code, key);
      hold(key, "keyboard:" + event.code);
    } else if (Array.from(event.key).length === 1) {
      event.preventDefault();
      typeText(event.key);
    }
  }

  function onKeyUp(event) {
    const key = downKeys.get(event.code);
    if (!key) return;
    downKeys.delete(event.code);
    event.preventDefault();
    release(key, "keyboard:" + event.code);
  }

  function onPaste(event) {
    const text = event.clipboardData?.getData("text");
    if (!text) return;
    event.preventDefault();
    typeText(text);
  }

  function wireButton(button) {
    const key = button.dataset.key;
    const holder = "pointer:" + key;
    button.addEventListener("pointerdown", (event) => {
      if (event.button !== 0) return;
      button.setPointerCapture?.(event.pointerId);
      hold(key, holder);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"])
      button.addEventListener(type, () => release(key, holder));
    // A button worked without a pointer (from the keyboard or an
    // assistive tool) is a press.
    button.addEventListener("click", (event) => {
      if (event.detail === 0) push(`press ${key}`);
    });
  }

  function start(given) {
    options = { ...options, ...given };
    document.querySelectorAll("[data-key]").forEach(wireButton);
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("keyup", onKeyUp);
    document.addEventListener("paste", onPaste);
    // A key let go while the page had no focus would stay held.
    window.addEventListener("blur", () => { downKeys.clear(); releaseAll(); });
    window.addEventListener("pagehide", releaseAll);
  }

  return { start, typeText, answered, socketOpened, phoneWentOff };
})();
