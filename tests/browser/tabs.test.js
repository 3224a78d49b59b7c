// Many tabs on one phone: each has its own socket, outside the browser's
// six connections per host, so a key from any of them reaches the phone and
// every tab shows the frame it made.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { vantrel, launchBrowser, startPhone, stopPhone } from "./support.js";

let device, phone, browser;

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  device = mkdtempSync(path.join(tmpdir(), "vantrel-tabs-"));
  phone = await startPhone(device, ["--port", "0"]);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await stopPhone(phone, "SIGKILL");
  if (device) rmSync(device, { recursive: true, force: true });
});

test("twenty tabs all show the phone, and keys from the last one reach it and every tab", async () => {
  const context = await browser.newContext({ viewport: { width: 500, height: 900 } });
  const tabs = [];
  for (let i = 0; i < 20; ++i) {
    const tab = await context.newPage();
    await tab.goto(phone.url);
    tabs.push(tab);
  }
  for (const tab of tabs) await tab.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  const last = tabs[tabs.length - 1];
  const labelsEverywhere = (text) => Promise.all(tabs.map((tab) => tab.waitForFunction(
    (expected) => document.getElementById("soft2-label").textContent === expected, text, { timeout: 5000 })));
  for (let round = 0; round < 3; ++round) {
    await last.keyboard.press("F2");
    await labelsEverywhere("Cancel");
    await last.keyboard.press("Escape");
    await labelsEverywhere("Options");
  }
  // The first tab, under all the others, works as well.
  await tabs[0].keyboard.press("F2");
  await labelsEverywhere("Cancel");
  await tabs[0].keyboard.press("Escape");
  await labelsEverywhere("Options");
  await context.close();
});
