// Text the browser delivers without a plain key press, while the phone has
// the focus: an input method's composed text (at compositionend), text
// inserted with no key (beforeinput "insertText": an on-screen keyboard,
// dictation, a tool), and what a dead key makes. Each goes to the phone
// once, through input.js's one ordered queue, so it keeps its place among
// the keys around it. Plain key presses and paste stay with input.js, which
// takes them at keydown and paste; this only catches what those leave.
"use strict";

(() => {
  const field = document.getElementById("phone");
  if (!field) return;
  let composing = false;

  // Keys that belong to a composition (choosing a candidate with the arrows,
  // committing with Enter) are the input method's, not the phone's.
  document.addEventListener("keydown", (event) => {
    if (event.target === field && (composing || event.isComposing || event.keyCode === 229))
      event.stopImmediatePropagation();
  }, true);

  field.addEventListener("compositionstart", () => { composing = true; });
  field.addEventListener("compositionend", (event) => {
    composing = false;
    if (event.data) PhoneInput.typeText(event.data);
    field.value = "";
  });

  field.addEventListener("beforeinput", (event) => {
    // The composition's text stands in the field until it ends; the
    // browser does not let it be refused.
    if (event.isComposing || event.inputType === "insertCompositionText") return;
    event.preventDefault();
    if (event.inputType === "insertText" || event.inputType === "insertReplacementText") {
      const text = event.data ?? event.dataTransfer?.getData("text/plain");
      if (text) PhoneInput.typeText(text);
    }
  });

  // Whatever still got in (a browser whose beforeinput cannot be refused)
  // goes to the phone, and the field is empty again.
  field.addEventListener("input", () => {
    if (composing || !field.value) return;
    PhoneInput.typeText(field.value);
    field.value = "";
  });
})();
