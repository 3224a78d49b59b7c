// The page's credential. The address vantrel prints carries the session
// token in its fragment (#token=...), which the browser sends to no server
// and puts in no Referer. The page takes it from there on load, keeps it in
// sessionStorage (one store per origin, so each phone's port keeps its own,
// and it lasts through a reload) and takes it out of the address bar. Every
// request for the phone's data carries it in an Authorization header, which
// the browser never adds by itself: no other page or local server can make
// the browser present it.
"use strict";

const PhoneSession = (() => {
  const storageKey = "vantrel-token";
  // A token is one header value: printable, no spaces.
  const wellFormed = /^[\x21-\x7e]{16,256}$/;
  let token = null;
  try { token = sessionStorage.getItem(storageKey); } catch {}
  if (token !== null && !wellFormed.test(token)) token = null;

  // Takes a token from the address's fragment, if it has one, and takes
  // the fragment out of the address bar. True when it took a token.
  function takeFromAddress() {
    const fragment = new URLSearchParams(location.hash.slice(1));
    if (!fragment.has("token")) return false;
    history.replaceState(history.state, "", location.pathname + location.search);
    const given = fragment.get("token");
    if (!wellFormed.test(given)) return false;
    token = given;
    try { sessionStorage.setItem(storageKey, token); } catch {}
    return true;
  }
  takeFromAddress();
  // The address pasted into a page that is already open changes only the
  // fragment, which loads nothing: the page takes the token all the same
  // and phone.js opens the stream with it.
  window.addEventListener("hashchange", () => {
    if (takeFromAddress()) document.dispatchEvent(new CustomEvent("phonetoken"));
  });

  // fetch() for the phone's routes, with the token; never with cookies.
  function request(url, init = {}) {
    const headers = new Headers(init.headers || {});
    if (token !== null) headers.set("Authorization", "Bearer " + token);
    return fetch(url, { cache: "no-store", ...init, headers, credentials: "omit" });
  }

  return {
    hasToken: () => token !== null,
    fetch: request,
    // Whether the server turned the credential down (missing or stale).
    refused: (response) => response.status === 401 || response.status === 403,
    noTokenText: "To open the phone, use the address vantrel printed (it ends in #token=\u2026). "
      + "Running vantrel again prints it.",
    staleText: "This page's address is no longer valid. Open the address vantrel printed.",
  };
})();
