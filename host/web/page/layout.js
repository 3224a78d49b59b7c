// The page's layout: the phone at the largest whole number of device pixels
// per phone pixel that fits the window (or the size chosen), the help beside
// it or under it, and the focus rule: a page control keeps the keys only
// while it has the focus; everything else types on the phone.
"use strict";

(() => {
  const root = document.documentElement;
  const page = document.querySelector(".page");
  const phone = document.getElementById("phone");
  const screenImage = document.getElementById("screen");
  const zoom = document.getElementById("zoom");
  const largestScale = 12;

  function fits() {
    return root.scrollWidth <= window.innerWidth && root.scrollHeight <= window.innerHeight;
  }

  function applyScale(scale) {
    const ratio = window.devicePixelRatio || 1;
    const unit = scale / ratio;
    root.style.setProperty("--u", unit + "px");
    // The keys and their labels stay large enough to read on a small phone.
    root.style.setProperty("--s", Math.max(unit * 0.8, 1.15) + "px");
    root.dataset.scale = String(scale);
  }

  function setArrangement(arrangement) {
    page.classList.toggle("under", arrangement === "under");
    root.dataset.help = arrangement;
  }

  // The largest scale that fits with the help arranged so; 0 if none does.
  function largestFitting(arrangement, from) {
    setArrangement(arrangement);
    for (let scale = from; scale >= 1; --scale) {
      applyScale(scale);
      if (fits()) return scale;
    }
    return 0;
  }

  function layOut() {
    const width = screenImage.naturalWidth || Number(screenImage.getAttribute("width"));
    const height = screenImage.naturalHeight || Number(screenImage.getAttribute("height"));
    root.style.setProperty("--sw", String(width));
    root.style.setProperty("--sh", String(height));
    const ratio = window.devicePixelRatio || 1;
    const chosen = zoom.value === "fit" ? 0 : Number(zoom.value);
    if (chosen) {
      // A size chosen by hand: the help goes under the phone when it does
      // not fit beside it; the page scrolls if the window is too small.
      const side = largestFitting("side", chosen) === chosen;
      setArrangement(side ? "side" : "under");
      applyScale(chosen);
      return;
    }
    const most = Math.max(1, Math.min(largestScale, Math.floor(window.innerWidth * ratio / width)));
    const beside = largestFitting("side", most);
    const under = largestFitting("under", most);
    if (beside >= under && beside > 0) {
      setArrangement("side");
      applyScale(beside);
    } else {
      setArrangement("under");
      applyScale(Math.max(under, 1));
    }
  }

  // Page controls: the help's select, links and buttons.
  function isPageControl(target) {
    return target instanceof Element && !phone.contains(target)
      && target.matches("select, input, textarea, button, a[href], [tabindex]:not([tabindex='-1'])");
  }
  document.addEventListener("keydown", (event) => {
    if (isPageControl(event.target)) event.stopPropagation();
  }, true);

  // A click on a key leaves the keyboard with the phone.
  phone.addEventListener("mousedown", (event) => {
    if (event.target instanceof Element && event.target.closest("[data-key]")) {
      event.preventDefault();
      phone.focus({ preventScroll: true });
    }
  });

  zoom.value = localStorage.getItem("vantrel-size") || "fit";
  if (zoom.selectedIndex < 0) zoom.value = "fit";
  zoom.addEventListener("change", () => {
    localStorage.setItem("vantrel-size", zoom.value);
    layOut();
    phone.focus({ preventScroll: true });
  });

  let pending = false;
  function layOutSoon() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; layOut(); });
  }
  window.addEventListener("resize", layOutSoon);
  // A change of the browser's zoom changes devicePixelRatio.
  let ratioQuery = null;
  function watchRatio() {
    ratioQuery?.removeEventListener("change", onRatio);
    ratioQuery = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    ratioQuery.addEventListener("change", onRatio);
  }
  function onRatio() { watchRatio(); layOutSoon(); }
  watchRatio();
  // Another screen profile brings frames of another size.
  let shownSize = "";
  screenImage.addEventListener("load", () => {
    const size = screenImage.naturalWidth + "x" + screenImage.naturalHeight;
    if (size !== shownSize) { shownSize = size; layOut(); }
  });

  layOut();
  phone.focus({ preventScroll: true });
})();
