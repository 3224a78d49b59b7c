// The page's credential. The page never sends the session token, nor
// anything that would work on another origin or in another connection: it
// keeps only a key made from the token for its own origin, and on its
// socket it proves that key only to a server that has proved it first
// (socket.js; the scheme is the server's PageProof.h).
//
// The key comes either through the tab's window.name, where the page vantrel
// opens puts it (so no secret is in any address the browser keeps), or from
// an address pasted by hand, whose #token=... is taken out of the address
// bar and the tab's history at once. It is kept in sessionStorage (one store
// per origin, so each phone's port keeps its own, and it lasts through a
// reload).
"use strict";

const PhoneSession = (() => {
  const storageKey = "vantrel-key";
  const namePrefix = "vantrel-key=";
  const hexDigest = /^[0-9a-f]{64}$/;
  // A token is one header value: printable, no spaces.
  const wellFormedToken = /^[\x21-\x7e]{16,256}$/;
  const encoder = new TextEncoder();
  let key = null;
  try { key = sessionStorage.getItem(storageKey); } catch {}
  if (key !== null && !hexDigest.test(key)) key = null;

  function hex(bytes) {
    return Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, "0")).join("");
  }

  function bytesOfHex(text) {
    const bytes = new Uint8Array(text.length / 2);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(text.substr(i * 2, 2), 16);
    return bytes;
  }

  function hmacKey(text, use) {
    return crypto.subtle.importKey("raw", encoder.encode(text), { name: "HMAC", hash: "SHA-256" }, false, [use]);
  }

  async function hmacHex(keyText, message) {
    return hex(await crypto.subtle.sign("HMAC", await hmacKey(keyText, "sign"), encoder.encode(message)));
  }

  function keep(made) {
    key = made;
    try { sessionStorage.setItem(storageKey, key); } catch {}
  }

  // The key vantrel's own opening page left in the tab's name; the name
  // is cleared so that no later page in this tab finds it.
  function takeFromWindowName() {
    const name = window.name;
    if (!name.startsWith(namePrefix)) return false;
    window.name = "";
    const given = name.slice(namePrefix.length);
    if (!hexDigest.test(given)) return false;
    keep(given);
    return true;
  }

  // A token from the address's fragment, turned into this origin's key; the
  // fragment leaves the address bar and this tab's history entry at once.
  async function takeFromAddress() {
    const fragment = new URLSearchParams(location.hash.slice(1));
    if (!fragment.has("token")) return false;
    history.replaceState(history.state, "", location.pathname + location.search);
    const given = fragment.get("token");
    if (!wellFormedToken.test(given)) return false;
    keep(await hmacHex(given, "vantrel origin key\n" + location.origin));
    return true;
  }

  let ready = Promise.resolve(takeFromWindowName()).then((taken) => taken || takeFromAddress()).catch(() => false);
  // The address pasted into a page that is already open changes only the
  // fragment, which loads nothing: the page takes the key all the same and
  // the socket proves it afresh.
  window.addEventListener("hashchange", () => {
    ready = takeFromAddress().catch(() => false);
    ready.then((taken) => { if (taken) document.dispatchEvent(new CustomEvent("phonetoken")); });
  });

  // Whether the server proved that it knows the token: its proof over both
  // nonces and this exact origin, checked by WebCrypto in constant time.
  async function serverProves(pageNonce, serverNonce, proof) {
    if (key === null || !hexDigest.test(serverNonce) || !hexDigest.test(proof)) return false;
    const message = `vantrel server\n${location.origin}\n${pageNonce}\n${serverNonce}`;
    return crypto.subtle.verify("HMAC", await hmacKey(key, "verify"), bytesOfHex(proof), encoder.encode(message));
  }

  function pageProof(serverNonce, pageNonce) {
    return hmacHex(key, `vantrel page\n${location.origin}\n${serverNonce}\n${pageNonce}`);
  }

  return {
    ready: () => ready,
    hasKey: () => key !== null,
    newNonce: () => hex(crypto.getRandomValues(new Uint8Array(32))),
    serverProves,
    pageProof,
    noTokenText: "To open the phone, use the address vantrel printed (it ends in #token=\u2026). "
      + "Running vantrel again prints it.",
    staleText: "This page's address is no longer valid. Open the address vantrel printed.",
  };
})();
