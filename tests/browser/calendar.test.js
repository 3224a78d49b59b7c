// The calendar on the page: an advance notice that fell due by the device's
// clock is listed with Dismiss and comes as a browser notification, the
// setting shows and changes what the folder keeps, and the feed's address
// is shown and renewed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { vantrel, shots, addDueWithReminder, freePort, launchBrowser, startPhone, stopPhone } from "./support.js";

let device, browser, phone;

function run(args) {
  const done = spawnSync(vantrel, ["--device", device, ...args], { encoding: "utf8", timeout: 30000 });
  assert.equal(done.status, 0, done.stdout + done.stderr);
  return done.stdout;
}

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  device = mkdtempSync(path.join(tmpdir(), "vantrel-calendar-"));
  const script = path.join(device, "..", path.basename(device) + ".vscript");
  writeFileSync(script, addDueWithReminder);
  run(["--headless", "--clock", "2005-05-14T10:30:00", "--tz", "UTC", "--locale", "en-US", "--script", script]);
  rmSync(script, { force: true });
  run(["notice", "--days", "1", "--at", "09:00"]);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await stopPhone(phone);
  if (device) rmSync(device, { recursive: true, force: true });
});

test("an advance notice is shown and dismissed, the setting and the feed's address are on the page", async () => {
  // The day before the due, just after the notice's time, on a port of
  // the test's own, which is then the folder's usual one.
  const port = await freePort();
  phone = await startPhone(device, ["--port", String(port), "--clock", "2005-05-13T09:01:00"]);
  const context = await browser.newContext({ viewport: { width: 1366, height: 657 } });
  await context.grantPermissions(["notifications"], { origin: new URL(phone.url).origin });
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.shownNotifications = [];
    const Real = window.Notification;
    window.Notification = class extends Real {
      constructor(title, options) {
        super(title, options);
        window.shownNotifications.push({ title, body: options.body });
      }
    };
  });
  await page.goto(phone.url);
  const notice = page.locator("#advance-notices li");
  await notice.first().waitFor({ timeout: 15000 });
  assert.match(await notice.first().textContent(), /^Phone bill: [0-9.]+ in 1 day \(Due 2005-05-14 10:30\)/);
  await page.waitForFunction(() => window.shownNotifications.length === 1, null, { timeout: 5000 });
  assert.match(await page.evaluate(() => window.shownNotifications[0].title), /^Phone bill: [0-9.]+ in 1 day$/);
  assert.equal(await page.locator("#notice-on").isChecked(), true);
  assert.equal(await page.locator("#notice-days").inputValue(), "1");
  const address = await page.locator("#feed-address").inputValue();
  assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/feed\.ics\?token=[0-9a-f]{64}$/);
  assert.equal(address.includes(new URL(phone.url).hash.slice("#token=".length)), false, "not the page's token");
  await page.screenshot({ path: path.join(shots, "browser-calendar-laptop.png") });
  await page.setViewportSize({ width: 390, height: 844 });
  await page.screenshot({ path: path.join(shots, "browser-calendar-phone.png"), fullPage: true });

  await notice.first().getByRole("button", { name: /^Dismiss/ }).click();
  await page.waitForFunction(() => document.getElementById("advance-notices").hidden, null, { timeout: 5000 });
  assert.match(readFileSync(path.join(device, "advance-notices-shown"), "utf8"), /^\d+ 20050513T0900\n$/);

  // The setting changes what the folder keeps; a new address ends the old.
  const saved = () => page.waitForFunction(() => !document.getElementById("notice-on").closest("p").dataset.saving);
  await page.locator("#notice-days").fill("4");
  await page.locator("#notice-days").dispatchEvent("change");
  await saved();
  assert.equal(readFileSync(path.join(device, "advance-notice"), "utf8"), "4 09:00\n");
  await page.locator("#notice-on").uncheck();
  await saved();
  assert.equal(existsSync(path.join(device, "advance-notice")), false, "off: the setting is gone");
  assert.equal(await page.locator("#calendar-status").isHidden(), true);
  await page.locator("#feed-renew").click();
  await page.waitForFunction((old) => document.getElementById("feed-address").value !== old, address);
  const renewed = await page.locator("#feed-address").inputValue();
  const old = await fetch(address);
  assert.equal(old.status, 401, "the old address no longer works");
  const feed = await fetch(renewed);
  assert.equal(feed.status, 200);
  assert.match(await feed.text(), /^BEGIN:VCALENDAR\r\n/);
  // `vantrel feed` without --port prints the address the running phone
  // serves, on the port it was started with.
  assert.equal(run(["feed"]).trim(), renewed);
  await context.close();
});

test("a phone started on any free port says in full why it has no feed", async () => {
  const folder = mkdtempSync(path.join(tmpdir(), "vantrel-nofeed-"));
  const anyPort = await startPhone(folder, ["--port", "0"]);
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
    const page = await context.newPage();
    await page.goto(anyPort.url);
    const hint = page.locator("#feed-hint");
    await page.waitForFunction(() => /--port 0/.test(document.getElementById("feed-hint").textContent));
    assert.match(await hint.textContent(), /^No calendar feed in this run: .*8765 or the --port N.*--port 0\.$/);
    assert.equal(await hint.isVisible(), true);
    assert.equal(await page.locator("#feed-renew").isDisabled(), true);
    // The command says so too, instead of naming a port this phone does not serve.
    const feed = spawnSync(vantrel, ["--device", folder, "feed"], { encoding: "utf8", timeout: 30000 });
    assert.equal(feed.status, 0, feed.stderr);
    assert.match(feed.stderr, /the phone running now does not serve it/);
    await context.close();
  } finally {
    await stopPhone(anyPort);
    rmSync(folder, { recursive: true, force: true });
  }
});
