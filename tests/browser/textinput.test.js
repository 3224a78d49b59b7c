// Text from any input method reaches the focused field as typed, once and in
// order with the keys around it: key presses, a composition (the DevTools
// protocol's Input.imeSetComposition, then its commit), text inserted with
// no key press (Input.insertText), a dead key's letter and a paste. Read
// back from the program's Title field through the window tree the page's
// frames carry.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchBrowser, startPhone, stopPhone, vantrel } from "./support.js";

let device, phone, browser, context, page, cdp;

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  device = mkdtempSync(path.join(tmpdir(), "vantrel-textinput-"));
  phone = await startPhone(device, ["--port", "0"]);
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  page = await context.newPage();
  await page.addInitScript(() => {
    document.addEventListener("phoneframe", (event) => { window.lastTree = event.detail.tree; });
  });
  await page.goto(phone.url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  cdp = await context.newCDPSession(page);
});

after(async () => {
  await browser?.close();
  await stopPhone(phone);
  if (device) rmSync(device, { recursive: true, force: true });
});

// The focused edit field's text as the phone's window tree has it.
function focusedText() {
  return page.evaluate(() => {
    const walk = (nodes) => {
      for (const node of nodes || []) {
        if (node.focused && node.role === "edit") return node.text;
        const inner = walk(node.children);
        if (inner !== undefined) return inner;
      }
      return undefined;
    };
    return window.lastTree ? walk(window.lastTree.windows) : undefined;
  });
}

async function waitForText(expected) {
  const deadline = Date.now() + 5000;
  let text;
  while (Date.now() < deadline) {
    text = await focusedText();
    if (text === expected) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`the field holds ${JSON.stringify(text)}, not ${JSON.stringify(expected)}`);
}

// A fresh Title field: New > Due, then down to Title.
async function openTitle() {
  await page.keyboard.press("F1");
  await page.keyboard.press("1");
  await page.waitForFunction(() => document.getElementById("soft1-label").textContent === "Save", null, { timeout: 5000 });
  await page.keyboard.press("ArrowDown");
  await waitForText("");
}

async function cancel() {
  await page.keyboard.press("F2");
  await page.waitForFunction(() => document.getElementById("soft1-label").textContent === "New", null, { timeout: 5000 });
}

// Each case types into an empty Title field and expects what it holds.
const cases = [
  {
    name: "an input method's composition, committed between key presses",
    expected: "a日本b",
    async run() {
      await page.keyboard.press("a");
      await cdp.send("Input.imeSetComposition", { text: "に", selectionStart: 1, selectionEnd: 1 });
      await cdp.send("Input.imeSetComposition", { text: "にほん", selectionStart: 3, selectionEnd: 3 });
      await cdp.send("Input.imeSetComposition", { text: "日本", selectionStart: 2, selectionEnd: 2 });
      await cdp.send("Input.insertText", { text: "日本" });
      await page.keyboard.press("b");
    },
  },
  {
    name: "text inserted with no key press, between key presses",
    expected: "xMüller GmbHy",
    async run() {
      await page.keyboard.press("x");
      await cdp.send("Input.insertText", { text: "Müller GmbH" });
      await page.keyboard.press("y");
    },
  },
  {
    name: "a letter Playwright can only insert (not on its keyboard), as a user types it",
    expected: "Café",
    async run() {
      await page.keyboard.type("Café");
    },
  },
  {
    name: "a dead key: nothing of its own, then its letter",
    expected: "né",
    async run() {
      await page.keyboard.press("n");
      // What a browser sends for a dead key: a key named "Dead" that
      // types nothing, then the letter it makes, as a composition.
      await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Dead", code: "Quote", windowsVirtualKeyCode: 222 });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Dead", code: "Quote", windowsVirtualKeyCode: 222 });
      await cdp.send("Input.imeSetComposition", { text: "´", selectionStart: 1, selectionEnd: 1 });
      await cdp.send("Input.insertText", { text: "é" });
    },
  },
  {
    name: "a paste between key presses",
    expected: "(pasted)",
    async run() {
      await page.evaluate(() => navigator.clipboard.writeText("pasted"));
      await page.keyboard.type("(");
      await page.keyboard.press("Control+V");
      await page.keyboard.type(")");
    },
  },
];

for (const c of cases) {
  test(`${c.name} reaches the field once, in order`, async () => {
    await openTitle();
    await c.run();
    await waitForText(c.expected);
    // Nothing more comes later, and the page's own field keeps nothing.
    await page.waitForTimeout(300);
    assert.equal(await focusedText(), c.expected);
    assert.equal(await page.locator("#phone").inputValue(), "");
    await cancel();
  });
}

test("during a composition the arrows and Enter are the input method's, not the phone's", async () => {
  await openTitle();
  await cdp.send("Input.imeSetComposition", { text: "かん", selectionStart: 2, selectionEnd: 2 });
  // Choosing a candidate and committing it: none of these keys moves the
  // phone's focus or acts.
  await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "ArrowDown", code: "ArrowDown", windowsVirtualKeyCode: 229 });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "ArrowDown", code: "ArrowDown", windowsVirtualKeyCode: 40 });
  await cdp.send("Input.insertText", { text: "漢" });
  await page.keyboard.press("z");
  await waitForText("漢z");
  assert.equal(await page.locator("#soft1-label").textContent(), "Save", "still in the editor");
  await cancel();
});
