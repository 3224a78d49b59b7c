// The phone going off and coming back with an open page: the page is told at
// once when vantrel is stopped, and reconnects by itself (no reload) when
// the phone starts again on the same folder, whose address stays the same.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { vantrel, shots, launchBrowser, freePort, startPhone, stopPhone, exited } from "./support.js";

let device, browser, page, port, phone;

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  device = mkdtempSync(path.join(tmpdir(), "vantrel-restart-"));
  port = await freePort();
  phone = await startPhone(device, ["--port", String(port)]);
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 900, height: 1000 } });
  await page.goto(phone.url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
});

after(async () => {
  await browser?.close();
  await stopPhone(phone, "SIGKILL");
  if (device) rmSync(device, { recursive: true, force: true });
});

test("Ctrl-C stops the phone at once and the page says so within a second", async () => {
  const notice = page.locator("#notice");
  assert.equal(await notice.isHidden(), true);
  const sent = Date.now();
  phone.child.kill("SIGINT");
  await page.waitForSelector("#notice:not([hidden])", { timeout: 1000 });
  const told = Date.now() - sent;
  assert.match(await notice.textContent(), /The phone is off/);
  assert.equal(await exited(phone.child), 0);
  const stopped = Date.now() - sent;
  console.log(`page told after ${told} ms, process gone after ${stopped} ms`);
  assert.ok(stopped < 1500, `vantrel took ${stopped} ms to stop with a page connected`);
  assert.match(phone.output(), /the phone is off/);
});

test("the next start on the folder has the same address and the open page comes back by itself", async () => {
  await page.evaluate(() => { window.notReloaded = true; });
  const firstUrl = phone.url;
  phone = await startPhone(device, ["--port", String(port)]);
  assert.equal(phone.url, firstUrl);
  await page.waitForSelector("#notice[hidden]", { state: "attached", timeout: 5000 });
  await page.waitForSelector("#screen[data-sequence]", { timeout: 5000 });
  assert.equal(await page.evaluate(() => window.notReloaded), true, "the page was not reloaded");
  // Keys work again.
  await page.click('[data-key="soft2"]');
  await page.waitForFunction(() => document.getElementById("soft2-label").textContent === "Cancel", null, { timeout: 5000 });
  await page.keyboard.press("Escape");
  await page.screenshot({ path: path.join(shots, "browser-reconnected.png") });
});

test("a start with --new-token makes the old address stale, and the page says so", async () => {
  const oldUrl = phone.url;
  phone.child.kill("SIGTERM");
  await exited(phone.child);
  phone = await startPhone(device, ["--port", String(port), "--new-token"]);
  assert.notEqual(phone.url, oldUrl);
  await page.waitForFunction(() => /no longer valid/.test(document.getElementById("notice").textContent), null, { timeout: 5000 });
  const oldToken = new URL(oldUrl).hash.replace("#token=", "");
  const base = new URL(oldUrl).origin;
  const stale = await fetch(base + "/events", { headers: { Authorization: "Bearer " + oldToken } });
  assert.equal(stale.status, 401);
});
