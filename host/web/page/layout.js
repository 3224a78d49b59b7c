// The page's layout: the phone at the largest whole number of device pixels
// per phone pixel at which it fits the window (or the size chosen), with its
// keys under or beside the screen or the digit keys in one row, the help
// beside it or under it, and the focus rule: a page control keeps the keys only
// while it has the focus; everything else types on the phone.
"use strict";

(() => {
  const root = document.documentElement;
  const page = document.querySelector(".page");
  const phone = document.querySelector(".phone");
  // What has the focus while the phone has it (index.html).
  const keyboard = document.getElementById("phone");
  const screenImage = document.getElementById("screen");
  const zoom = document.getElementById("zoom");
  const helpBox = document.querySelector(".help");
  // CSS pixels per phone pixel at most, and the window width under which the
  // body is slim.
  const largestScale = 12;
  const slimWidth = 600;

  // Whether the phone (and the help, where it stands beside the phone) lies
  // wholly inside the window. Help under the phone may scroll into view.
  function fits(help) {
    if (root.scrollWidth > window.innerWidth) return false;
    const inside = (element) => {
      const r = element.getBoundingClientRect();
      return r.left >= -0.5 && r.top >= -0.5 && r.right <= window.innerWidth + 0.5 && r.bottom <= window.innerHeight + 0.5;
    };
    return inside(phone) && (help === "under" || inside(helpBox));
  }

  function applyScale(scale) {
    const ratio = window.devicePixelRatio || 1;
    const unit = scale / ratio;
    root.style.setProperty("--u", unit + "px");
    // The keys and their labels stay large enough to read and to hit on a
    // small phone.
    root.style.setProperty("--s", Math.max(unit * 0.8, 1.15) + "px");
    // The help grows with a phone more than three times its own size.
    root.style.setProperty("--help-k", String(Math.min(2, Math.max(1, unit / 3))));
    root.dataset.scale = String(scale);
  }

  function arrange({ keys, help }) {
    page.classList.toggle("under", help === "under");
    root.dataset.help = help;
    root.dataset.arrangement = keys;
    // A window as narrow as a phone gives the screen the body's edges.
    if (window.innerWidth < slimWidth) root.dataset.slim = "";
    else delete root.dataset.slim;
  }

  // In order of preference at one scale: the keypad whole under the screen,
  // then beside it, then its digit keys in one row; the help beside the
  // phone where it fits, else under it.
  const arrangements = [
    { keys: "tall", help: "side" }, { keys: "wide", help: "side" },
    { keys: "tall", help: "under" }, { keys: "wide", help: "under" },
    { keys: "row", help: "side" }, { keys: "row", help: "under" },
  ];

  // The first arrangement in which the phone fits at this scale, or null.
  function fittingAt(scale) {
    applyScale(scale);
    for (const arrangement of arrangements) {
      arrange(arrangement);
      if (fits(arrangement.help)) return arrangement;
    }
    return null;
  }

  function layOut() {
    const width = screenImage.naturalWidth || Number(screenImage.getAttribute("width"));
    const height = screenImage.naturalHeight || Number(screenImage.getAttribute("height"));
    root.style.setProperty("--sw", String(width));
    root.style.setProperty("--sh", String(height));
    const ratio = window.devicePixelRatio || 1;
    const chosen = zoom.value === "fit" ? 0 : Number(zoom.value);
    if (chosen) {
      // A size chosen by hand (in CSS pixels per phone pixel, rounded to
      // whole device pixels): the best arrangement at that size, else the
      // keypad under the screen and the page scrolls.
      const scale = Math.max(1, Math.round(chosen * ratio));
      if (!fittingAt(scale)) arrange({ keys: "tall", help: "under" });
      return;
    }
    // No scale past the one at which the screen alone fills the window.
    const most = Math.max(1, Math.min(largestScale * ratio,
      Math.floor(Math.min(window.innerWidth / width, window.innerHeight / height) * ratio)));
    for (let scale = most; scale >= 1; --scale) {
      if (fittingAt(scale)) return;
    }
    // Not even one device pixel per phone pixel fits: the smallest phone,
    // and the page scrolls.
    applyScale(1);
    arrange({ keys: "row", help: "under" });
  }

  // Page controls: the help's select, links and buttons.
  function isPageControl(target) {
    return target instanceof Element && !phone.contains(target)
      && target.matches("select, input, textarea, button, a[href], [tabindex]:not([tabindex='-1'])");
  }
  document.addEventListener("keydown", (event) => {
    if (isPageControl(event.target)) event.stopPropagation();
  }, true);

  // A click anywhere on the phone (a key, its screen, its body) gives it the
  // keyboard, as the phone's own field has to have the focus for an input
  // method's text to arrive.
  phone.addEventListener("mousedown", (event) => {
    event.preventDefault();
    keyboard.focus({ preventScroll: true });
  });

  zoom.value = localStorage.getItem("vantrel-size") || "fit";
  if (zoom.selectedIndex < 0) zoom.value = "fit";
  zoom.addEventListener("change", () => {
    localStorage.setItem("vantrel-size", zoom.value);
    layOut();
    keyboard.focus({ preventScroll: true });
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
  keyboard.focus({ preventScroll: true });
})();
