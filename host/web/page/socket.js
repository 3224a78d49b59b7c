// The page's one connection to the phone: a WebSocket that carries the
// phone's frames to the page and the page's input and downloads to the
// phone (the server's PageSocket.h gives its messages). It opens with the
// two proofs of the session (session.js): the page checks the server's
// before it sends its own, so a program that took the port after the phone
// stopped is told nothing. When the socket closes, the page says so and
// opens it again after a pause, so it comes back by itself with the
// phone's next start.
"use strict";

const PhoneSocket = (() => {
  const retryDelayMs = 500;
  const staleCode = 4001;
  const decoder = new TextDecoder();
  let socket = null;
  let proved = false;
  let retryTimer = null;
  let handlers = {
    frame: () => {}, // (head, png bytes)
    ended: () => {}, // (reason): the phone is going off
    closed: () => {}, // (stale): the socket is gone; stale when the address no longer holds
    noKey: () => {},
    welcome: () => {},
    input: () => {}, // ({ input, status }) for each batch sent
  };
  // The downloads asked for, answered in order.
  const downloads = [];

  function binaryMessage(buffer) {
    const bytes = new Uint8Array(buffer);
    if (bytes.length < 5) return;
    const headLength = new DataView(buffer).getUint32(1);
    const head = JSON.parse(decoder.decode(bytes.subarray(5, 5 + headLength)));
    const body = bytes.subarray(5 + headLength);
    if (bytes[0] === 0x46 /* F */) handlers.frame(head, body);
    else if (bytes[0] === 0x44 /* D */) downloads.shift()?.resolve({ ...head, body });
  }

  function retrySoon() {
    if (retryTimer) return;
    retryTimer = setTimeout(() => {
      retryTimer = null;
      connect();
    }, retryDelayMs);
  }

  function connect() {
    if (socket) return;
    if (!PhoneSession.hasKey()) {
      handlers.noKey();
      return;
    }
    const pageNonce = PhoneSession.newNonce();
    const opened = new WebSocket(`ws://${location.host}/socket`);
    opened.binaryType = "arraybuffer";
    socket = opened;
    proved = false;
    let stale = false;
    opened.onopen = () => opened.send("hello " + pageNonce);
    opened.onmessage = async (event) => {
      if (socket !== opened) return;
      if (typeof event.data !== "string") {
        if (proved) binaryMessage(event.data);
        return;
      }
      const message = JSON.parse(event.data);
      if ("challenge" in message) {
        if (!(await PhoneSession.serverProves(pageNonce, message.challenge, message.proof))) {
          // Not the phone that gave this page its address: it hears
          // nothing more.
          stale = true;
          opened.close(staleCode);
          return;
        }
        opened.send("proof " + (await PhoneSession.pageProof(message.challenge, pageNonce)));
      } else if (message.welcome) {
        proved = true;
        handlers.welcome();
      } else if ("input" in message) {
        handlers.input(message);
      } else if ("ended" in message) {
        handlers.ended(message.ended);
      }
    };
    opened.onclose = (event) => {
      if (socket !== opened) return;
      socket = null;
      proved = false;
      for (const waiting of downloads.splice(0)) waiting.reject(new Error("the phone does not answer"));
      handlers.closed(stale || event.code === staleCode);
      retrySoon();
    };
  }

  // Sends one message once the socket is the page's; false when it is not.
  function send(text) {
    if (!socket || !proved) return false;
    socket.send(text);
    return true;
  }

  return {
    start(given) {
      handlers = { ...handlers, ...given };
      PhoneSession.ready().then(connect);
    },
    // Proves the key afresh (a new address was given to the open page).
    reconnect() {
      if (socket) {
        const old = socket;
        socket = null;
        old.close();
      }
      PhoneSession.ready().then(connect);
    },
    isOpen: () => socket !== null && proved,
    sendInput: (batch) => send("input\n" + batch),
    // One of the phone's data routes (the downloads, the calendar feed, the
    // notices), with a body for a POST: resolves with { status, type,
    // disposition, body } (body: the answer's bytes).
    request(method, path, body = "") {
      return new Promise((resolve, reject) => {
        if (!send(`request ${method} ${path}\n${body}`)) {
          reject(new Error("the phone does not answer"));
          return;
        }
        downloads.push({ resolve, reject });
      });
    },
  };
})();
