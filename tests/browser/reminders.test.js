// A reminder that falls due shows outside the phone: the tab's title and
// icon change until it is answered, and with the page's permission (granted
// to Chromium here) a browser notification comes, whose click brings the
// page forward; both are named after the bill, and a reminder missed while
// the phone was off says so when it comes at the next start.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { vantrel, shots, addDueWithReminder, launchBrowser, startPhone, stopPhone, exited } from "./support.js";

let device, browser, phone;

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  device = mkdtempSync(path.join(tmpdir(), "vantrel-reminder-"));
  const script = path.join(device, "..", path.basename(device) + ".vscript");
  writeFileSync(script, addDueWithReminder);
  const added = spawnSync(vantrel, ["--headless", "--device", device, "--clock", "2005-05-14T10:30:00", "--tz", "UTC",
    "--locale", "en-US", "--script", script], { encoding: "utf8", timeout: 30000 });
  rmSync(script, { force: true });
  assert.equal(added.status, 0, added.stdout + added.stderr);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await stopPhone(phone);
  if (device) rmSync(device, { recursive: true, force: true });
});

test("a due reminder changes the tab's title and icon and comes as a browser notification", async () => {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  // What the page asks of the browser's notifications, kept for the test.
  await page.addInitScript(() => {
    window.shownNotifications = [];
    const Real = window.Notification;
    window.Notification = class extends Real {
      constructor(title, options) {
        super(title, options);
        window.shownNotifications.push({ title, body: options.body, tag: options.tag, notification: this });
      }
    };
  });
  // Started with the clock inside the reminder's day, so it is due at once.
  phone = await startPhone(device, ["--port", "0", "--clock", "2005-05-14T10:31:00"]);
  const origin = new URL(phone.url).origin;
  await context.grantPermissions(["notifications"], { origin });
  await page.goto(phone.url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  // First the phone's own dialog (its soft keys say so), then the page.
  try {
    await page.waitForFunction(() => document.getElementById("soft1-label").textContent === "Dismiss", null, { timeout: 20000 });
    await page.waitForFunction(() => document.documentElement.dataset.reminders === "1", null, { timeout: 5000 });
  } catch (error) {
    await page.screenshot({ path: path.join(shots, "browser-reminder-missing.png") });
    throw new Error(`${error.message}\nvantrel said:\n${phone.output()}`);
  }
  // Named after the bill, as the desktop notification is.
  assert.match(await page.title(), /^Reminder: Phone bill - \$[0-9.]+ \u2013 Vantrel phone$/);
  assert.match(await page.locator("#favicon").getAttribute("href"), /^data:image\/png/);
  await page.waitForFunction(() => window.shownNotifications.length === 1, null, { timeout: 5000 });
  const shown = await page.evaluate(() => window.shownNotifications.map(({ title, body, tag }) => ({ title, body, tag })));
  assert.match(shown[0].title, /^Phone bill - \$[0-9.]+$/);
  assert.match(shown[0].body, /^5\/14\/\d+ \d+:\d\d [AP]M$/, "its date and time");
  // A click on it brings the page forward and gives the keys to the phone.
  await page.evaluate(() => { document.getElementById("zoom").focus(); window.shownNotifications[0].notification.onclick(); });
  assert.equal(await page.evaluate(() => document.activeElement.id), "phone");
  await page.screenshot({ path: path.join(shots, "browser-reminder.png") });

  // Dismiss on the phone: title and icon come back.
  await page.keyboard.press("F1");
  await page.waitForFunction(() => document.documentElement.dataset.reminders === "0", null, { timeout: 5000 });
  assert.equal(await page.title(), "Vantrel phone");
  assert.equal(await page.locator("#favicon").getAttribute("href"), "/favicon.ico");
  const icon = await page.evaluate(() => fetch("/favicon.ico").then((r) => [r.status, r.headers.get("content-type")]));
  assert.deepEqual(icon, [200, "image/x-icon"]);
  await context.close();
});

test("a reminder whose day passed while the phone was off comes at the next start, marked missed", async () => {
  // Its own phone: the due is added, the phone runs on the morning before
  // it is due and goes off, and comes back two days later.
  const folder = mkdtempSync(path.join(tmpdir(), "vantrel-missed-"));
  const script = path.join(folder, "..", path.basename(folder) + ".vscript");
  writeFileSync(script, addDueWithReminder);
  const added = spawnSync(vantrel, ["--headless", "--device", folder, "--clock", "2005-05-14T10:30:00", "--tz", "UTC",
    "--locale", "en-US", "--script", script], { encoding: "utf8", timeout: 30000 });
  rmSync(script, { force: true });
  assert.equal(added.status, 0, added.stdout + added.stderr);
  let missed = null;
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  try {
    const morning = await startPhone(folder, ["--port", "0", "--clock", "2005-05-14T08:00:00"]);
    // The phone has looked at its reminders once it keeps the mark.
    for (let i = 0; i < 100 && !existsSync(path.join(folder, "reminders-watched")); i++)
      await new Promise((resolve) => setTimeout(resolve, 50));
    await stopPhone(morning);
    missed = await startPhone(folder, ["--port", "0", "--clock", "2005-05-16T09:00:00"]);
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
    await context.grantPermissions(["notifications"], { origin: new URL(missed.url).origin });
    await page.goto(missed.url);
    await page.waitForFunction(() => document.documentElement.dataset.reminders === "1", null, { timeout: 20000 });
    assert.match(await page.title(), /^Missed reminder: Phone bill - \$[0-9.]+ \u2013 Vantrel phone$/);
    await page.waitForFunction(() => window.shownNotifications.length === 1, null, { timeout: 5000 });
    const [shown] = await page.evaluate(() => window.shownNotifications);
    assert.match(shown.title, /^Phone bill - \$[0-9.]+$/);
    assert.match(shown.body, /^Missed: due 5\/14\/\d+ \d+:\d\d [AP]M$/);
    await page.screenshot({ path: path.join(shots, "browser-missed-reminder.png") });
  } finally {
    await context.close();
    await stopPhone(missed);
    rmSync(folder, { recursive: true, force: true });
  }
});
