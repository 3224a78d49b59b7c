// The keypad's labels: what each key types in the focused field's input
// mode, as the frame reports it ("abc", "123", or none when no text field
// has the focus), and which mode the star key switches between.
"use strict";

(() => {
  const letters = {
    1: ".,?!-'@:", 2: "abc", 3: "def", 4: "ghi", 5: "jkl", 6: "mno", 7: "pqrs", 8: "tuv", 9: "wxyz", 0: "\u2423",
  };
  const keys = Object.fromEntries([...document.querySelectorAll(".keypad [data-key]")]
    .map((button) => [button.dataset.key, button]));
  let shownMode = null;

  function label(key, text, title) {
    const small = keys[key].querySelector("small");
    small.textContent = text;
    keys[key].title = title;
  }

  function show(mode) {
    if (mode === shownMode) return;
    shownMode = mode;
    document.documentElement.dataset.inputMode = mode || "none";
    for (let digit = 0; digit <= 9; ++digit) {
      const name = String(digit);
      if (mode === "123") {
        label(name, "", `${digit} types ${digit}`);
      } else if (mode === "abc" || mode === undefined) {
        const types = digit === 0 ? "a space or 0" : letters[digit].split("").join(" ") + " " + digit;
        label(name, letters[digit], `${digit} types ${types} (press again for the next)`);
      } else {
        label(name, "", `${digit}`);
      }
    }
    const star = keys.star.querySelector("small");
    star.textContent = "";
    // "abc/123" and the F8 hint do not both fit the key at a phone's size;
    // in a field the mode wins and F8 stays in the key's title and the help.
    keys.star.classList.toggle("moded", mode === "abc" || mode === "123");
    if (mode === "abc" || mode === "123") {
      for (const [index, name] of ["abc", "123"].entries()) {
        if (index) {
          const slash = document.createElement("span");
          slash.textContent = "/";
          star.append(slash);
        }
        const part = document.createElement("span");
        part.textContent = name;
        if (name === mode) part.className = "current";
        star.append(part);
      }
      keys.star.title = `* switches the field between abc and 123 (now ${mode}) (F8)`;
    } else {
      keys.star.title = "* (F8)";
    }
    // In a text field # types a space, in a number field itself.
    keys.hash.querySelector("small").textContent = mode === "abc" ? "\u2423" : "";
    keys.hash.title = mode === "abc" ? "# types a space (F9)" : "# (F9)";
  }

  // A server that does not report the mode gets the letters, as the keypad
  // has always shown them.
  document.addEventListener("phoneframe", (event) => show(event.detail.mode === "" ? null : event.detail.mode));
  show(undefined);
})();
