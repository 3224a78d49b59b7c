// The page for screen readers and the keyboard: the hidden text mirror of
// the phone's screen read through Chromium's accessibility tree (the
// selected due's texts and pictures, an open menu and its highlighted item,
// a question and its answers, a field's value as typed, a reminder), what
// the live region announces, every page control reached with Tab alone,
// and axe-core finding nothing serious or critical.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { exited, findChromium, launchBrowser, shots, startPhone, vantrel } from "./support.js";
import { mirrorOf, waitForAnnouncement as waitForAnnouncementOf, waitForMirror as waitForMirrorOf } from "./mirror-support.js";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const folders = [];
const phones = [];
let browser, page, phoneUrl;

// A due with "Remind Me" for today and a paid one, entered on the phone's
// keys the way a user does.
const seed = [
  "wait",
  "key soft1", "key 1", "key down", 'type "Gas"', "key down 2", "key action",
  "key down", "key back 4", 'type "42.50"', "key soft1",
  "key soft1", "key 1", "key down", 'type "Rent"', "key down 3", "key back 4", 'type "650"',
  "key down", "key action", "key soft1",
  "wait",
];

// Runs a headless script on the folder with the clock at `clock`.
function runScript(device, clock, lines) {
  const script = path.join(device, "seed.vscript");
  writeFileSync(script, lines.join("\n") + "\n");
  execFileSync(vantrel, ["--headless", "--device", device, "--clock", clock, "--tz", "UTC", "--locale", "en-US",
    "--script", script], { encoding: "utf8", cwd: device, timeout: 30000 });
}

async function openPhone(clock, seedClock) {
  const device = mkdtempSync(path.join(tmpdir(), "vantrel-access-"));
  folders.push(device);
  runScript(device, seedClock, seed);
  // The later --clock is the one that counts.
  const started = await startPhone(device, ["--port", "0", "--clock", clock]);
  phones.push(started.child);
  phoneUrl = started.url;
  return started.url;
}

const mirror = () => mirrorOf(page);
const waitForMirror = (pattern) => waitForMirrorOf(page, pattern);
const waitForAnnouncement = (pattern) => waitForAnnouncementOf(page, pattern);

async function seriousFindings() {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
  return result.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  // The dues are entered a day ahead of the phone's clock, so their
  // reminders are not due while these tests run.
  const url = await openPhone("2005-05-13T10:00:00", "2005-05-14T10:00:00");
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1366, height: 900 } });
  await page.goto(url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  // The folders go once their phones have stopped writing to them.
  for (const child of phones) {
    if (child.exitCode === null) child.kill("SIGTERM");
    await exited(child);
  }
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});

test("at start the mirror reads the title bar, the selected due with its pictures, and the soft keys", async () => {
  const tree = await waitForMirror(/option "Gas, 5\/14\/2005 10:00 AM, \$42\.50, reminder" \[selected\]/);
  assert.match(tree, /Vantrel, 10:0\d AM/);
  assert.match(tree, /option "Rent \[Paid\], 5\/14\/2005 10:00 AM, \$650\.00"/);
  assert.match(tree, /Selected: 1 of 2/);
  assert.match(tree, /Soft keys: New on the left, Options on the right/);
  await page.keyboard.press("ArrowDown");
  await waitForAnnouncement(/^Rent \[Paid\], 5\/14\/2005 10:00 AM, \$650\.00, 2 of 2$/);
  await page.keyboard.press("ArrowUp");
  await waitForAnnouncement(/^Gas, .*, 1 of 2$/);
});

test("Options opens a menu of numbered items with the highlighted one", async () => {
  await page.keyboard.press("F2");
  const tree = await waitForMirror(/menu "Menu"/);
  for (const item of ["1 Status", "2 Show Dues by Month", "3 Detail View", "4 Modify", "5 Delete", "6 About", "7 Exit"])
    assert.ok(tree.includes(`menuitem "${item}"`), `${item} in\n${tree}`);
  assert.match(tree, /Highlighted: 1 Status/);
  await waitForAnnouncement(/^Menu\. Highlighted: Status$/);
  assert.deepEqual(await seriousFindings(), []);
  // Status opens its own menu, named after it, with the check mark of the
  // due's state.
  await page.keyboard.press("ArrowRight");
  const sub = await waitForMirror(/menu "Status menu"/);
  assert.match(sub, /menuitem "1 Paid"/);
  assert.match(sub, /menuitem "2 UnPaid"|menuitemcheckbox "2 UnPaid"/);
  await page.keyboard.press("ArrowLeft");
  await waitForMirror(/^(?![\s\S]*Status menu)/);
  await page.keyboard.press("ArrowDown");
  await waitForMirror(/Highlighted: 2 Show Dues by Month/);
  await waitForAnnouncement(/^Show Dues by Month$/);
  await page.screenshot({ path: path.join(shots, "access-menu.png") });
  await page.keyboard.press("Escape");
  await waitForMirror(/listbox/);
});

test("Delete asks a question whose answers are the soft keys", async () => {
  await page.keyboard.press("F2");
  await waitForMirror(/menu "Menu"/);
  await page.keyboard.press("5");
  const tree = await waitForMirror(/alertdialog "Question"/);
  assert.match(tree, /Answers: Yes \(left soft key\) or No \(right soft key\)/);
  await waitForAnnouncement(/^Question: .+ Yes \(left soft key\) or No \(right soft key\)\.$/);
  assert.deepEqual(await seriousFindings(), []);
  await page.keyboard.press("F2"); // No
  await waitForMirror(/option "Gas, [^"]*" \[selected\]/);
});

test("what is typed into Title is the field's value", async () => {
  await page.keyboard.press("F1");
  await waitForMirror(/menu "Menu"/);
  await page.keyboard.press("1");
  await waitForMirror(/Soft keys: Save on the left, Cancel on the right/);
  await page.keyboard.press("ArrowDown");
  await waitForAnnouncement(/^Title, edit, blank, abc$/);
  // One key at a time, each seen in the field before the next.
  let typed = "";
  for (const ch of "Water") {
    await page.keyboard.press(ch);
    typed += ch;
    await waitForMirror(new RegExp(`textbox "Title": ${typed}\n`));
  }
  const tree = await mirror();
  // A new due's Amount opens empty, so typing gives exactly what is typed.
  assert.match(tree, /textbox "Amount"\n/);
  assert.match(tree, /checkbox "Remind Me"/);
  assert.match(tree, /group "Due Date"/);
  await page.keyboard.press("ArrowDown");
  await waitForAnnouncement(/^Due Date, .+, changing the /);
  assert.deepEqual(await seriousFindings(), []);
  await page.screenshot({ path: path.join(shots, "access-editor.png") });
  await page.keyboard.press("F2"); // Cancel
  await waitForMirror(/listbox/);
});

test("the page passes axe-core at a phone's size and at a desktop's", async () => {
  for (const viewport of [{ width: 390, height: 844 }, { width: 1366, height: 768 }]) {
    await page.setViewportSize(viewport);
    assert.deepEqual(await seriousFindings(), [], `at ${viewport.width} x ${viewport.height}`);
    await page.screenshot({ path: path.join(shots, `access-${viewport.width}.png`), fullPage: true });
  }
});

// The WCAG contrast ratio of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

test("every label on the skin meets WCAG AA contrast against both ends of its key", async () => {
  // axe leaves text on gradients undecided, so the keys are measured here:
  // each text's colour against the colours its key's gradient runs between.
  const samples = await page.evaluate(() => {
    const out = [];
    for (const node of document.querySelectorAll(".phone button span, .phone button small, .phone button kbd, .phone button")) {
      const text = [...node.childNodes].filter((c) => c.nodeType === Node.TEXT_NODE).map((c) => c.textContent).join("").trim();
      if (!text || node.getClientRects().length === 0) continue;
      const key = node.closest("button");
      const stops = getComputedStyle(key).backgroundImage.match(/rgba?\([^)]*\)/g) || [getComputedStyle(key).backgroundColor];
      out.push({ text, color: getComputedStyle(node).color, stops });
    }
    return out;
  });
  assert.ok(samples.length >= 20, `labels found: ${samples.length}`);
  for (const sample of samples) {
    for (const stop of sample.stops) {
      const ratio = contrast(sample.color, stop);
      assert.ok(ratio >= 4.5, `"${sample.text}" ${sample.color} on ${stop}: ${ratio.toFixed(2)}`);
    }
  }
});

test("Tab alone reaches every page control, each with a visible focus ring, and the phone takes keys", async () => {
  await page.goto(page.url());
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  const where = () => page.evaluate(() => {
    const el = document.activeElement;
    // The phone's ring is on its body, around the field that has the focus.
    const style = getComputedStyle(el.closest(".phone") || el);
    // An outline, or the phone's own blue ring.
    const ring = (style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0)
      || style.boxShadow.includes("rgb(11, 87, 208)");
    return { name: el.id || el.getAttribute("href") || el.tagName, ring };
  });
  // The page starts with the phone focused; Tab goes on from there.
  const seen = [await where()];
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press("Tab");
    const now = await where();
    // Past the last control the focus leaves the page.
    if (now.name === "BODY" || seen.some((s) => s.name === now.name)) break;
    seen.push(now);
  }
  const names = seen.map((s) => s.name);
  for (const control of ["phone", "zoom", "/export.ics", "/export.csv"])
    assert.ok(names.includes(control), `Tab reaches ${control}: ${names.join(", ")}`);
  for (const s of seen) assert.ok(s.ring, `${s.name} shows where the focus is`);
  await page.keyboard.press("Shift+Tab");
  await page.screenshot({ path: path.join(shots, "access-focus-ring.png") });
  // A download by the keyboard alone.
  while (await page.evaluate(() => document.activeElement.getAttribute("href")) !== "/export.csv")
    await page.keyboard.press("Tab");
  const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
  assert.match(download.suggestedFilename(), /\.csv$/);
  // Back on the phone, the PC keys are the phone's keys again.
  await page.focus("#phone");
  await page.keyboard.press("F2");
  await waitForMirror(/menu "Menu"/);
  await page.keyboard.press("Escape");
  await waitForMirror(/listbox/);
});

test("the page's own texts follow the browser's text size", async () => {
  // A browser whose default text size is 24 pixels instead of 16.
  const profile = mkdtempSync(path.join(tmpdir(), "vantrel-profile-"));
  folders.push(profile);
  mkdirSync(path.join(profile, "Default"), { recursive: true });
  writeFileSync(path.join(profile, "Default", "Preferences"), JSON.stringify({ webkit: { webprefs: { default_font_size: 24 } } }));
  const sizes = async (context) => {
    const other = await context.newPage();
    await other.setViewportSize({ width: 1366, height: 900 });
    await other.goto(phoneUrl);
    await other.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
    const result = await other.evaluate(() => ({
      help: parseFloat(getComputedStyle(document.querySelector(".help p:last-child")).fontSize),
      key: parseFloat(getComputedStyle(document.querySelector(".keypad small")).fontSize),
    }));
    await other.close();
    return result;
  };
  const usualContext = await browser.newContext();
  const usual = await sizes(usualContext);
  await usualContext.close();
  const context = await chromium.launchPersistentContext(profile, { executablePath: findChromium(), headless: true });
  try {
    const bigger = await sizes(context);
    assert.ok(Math.abs(bigger.help / usual.help - 1.5) < 0.01, `help text ${usual.help}px became ${bigger.help}px`);
    assert.ok(bigger.key >= usual.key, `key labels ${usual.key}px became ${bigger.key}px`);
  } finally {
    await context.close();
  }
});

test("a reminder that falls due is announced with its text and answers", async () => {
  // Another phone whose clock is past the due's time: the reminder is up at once.
  const url = await openPhone("2005-05-14T10:05:00", "2005-05-14T10:00:00");
  await page.goto(url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  const tree = await waitForMirror(/alertdialog "Reminder: [^"]+"/);
  assert.match(tree, /Gas/);
  assert.match(tree, /Answers: Dismiss \(left soft key\) or Snooze \(right soft key\)/);
  await waitForAnnouncement(/^Reminder: .*Gas.*Dismiss \(left soft key\) or Snooze \(right soft key\)\.$/);
  assert.deepEqual(await seriousFindings(), []);
  await page.screenshot({ path: path.join(shots, "access-reminder.png") });
});
