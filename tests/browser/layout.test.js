// The page at phone and desktop sizes, at device scales 1 and 2 and zoomed
// in: the phone as large as the window allows, no part of it outside the
// window, every key reachable, the screen a whole number of device pixels
// per phone pixel and scaled alike in both directions, the help readable,
// beside the phone where it fits and under it where not; the focus rule for
// the page's controls; the key hints and the keypad's labels.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { vantrel, shots, launchBrowser, startPhone, stopPhone, exited } from "./support.js";

let device, browser, phone;

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  device = mkdtempSync(path.join(tmpdir(), "vantrel-layout-"));
  phone = await startPhone(device, ["--port", "0"]);
  browser = await launchBrowser();
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  await stopPhone(phone);
  if (device) rmSync(device, { recursive: true, force: true });
});

async function open(viewport, deviceScaleFactor = 1, url = phone.url) {
  const context = await browser.newContext({ viewport, deviceScaleFactor });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  await page.waitForFunction(() => document.getElementById("screen").naturalWidth > 0);
  return { context, page };
}

// Where everything is, measured in the page.
function measure(page) {
  return page.evaluate(() => {
    const box = (element) => element.getBoundingClientRect().toJSON();
    const screen = document.getElementById("screen");
    const outsideWindow = (r) => r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5;
    const outside = [...document.querySelectorAll(".phone, .phone *")].filter((element) => {
      const r = element.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) return false;
      if (element.closest(".visually-hidden")) return false;
      return outsideWindow(r);
    }).map((element) => element.className || element.tagName);
    // Every key is drawn, inside the window, and is what a click at its
    // middle hits.
    const unreachable = [...document.querySelectorAll(".phone [data-key]")].filter((key) => {
      const r = key.getBoundingClientRect();
      if (r.width < 1 || r.height < 1 || outsideWindow(r)) return true;
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return !hit || hit.closest("[data-key]") !== key;
    }).map((key) => key.dataset.key);
    const help = document.querySelector(".help");
    return {
      ratio: devicePixelRatio,
      screen: box(screen),
      natural: [screen.naturalWidth, screen.naturalHeight],
      phone: box(document.querySelector(".phone")),
      help: box(help),
      helpText: parseFloat(getComputedStyle(help.querySelector("p:last-child")).fontSize),
      defaultText: parseFloat(getComputedStyle(document.documentElement).fontSize),
      scrollsSideways: document.documentElement.scrollWidth > innerWidth,
      outside,
      unreachable,
      help_at: document.documentElement.dataset.help,
      arrangement: document.documentElement.dataset.arrangement,
    };
  });
}

// The windows people have, at the page's default zoom and on screens with
// two device pixels per CSS pixel; `least` is the smallest size of a phone
// pixel, in CSS pixels, that the window must get.
const cases = [
  { width: 390, height: 844, least: 2, help: "under" },
  { width: 360, height: 640, least: 2, help: "under" },
  { width: 1366, height: 657, least: 2, help: "side" },
  { width: 1280, height: 720, least: 2, help: "side" },
  { width: 1920, height: 1080, least: 3, help: "side" },
  { width: 2560, height: 1440, least: 3, help: "side" },
].flatMap((c) => [{ ...c, scale: 1 }, { ...c, scale: 2 }]).concat([
  // The browser zoomed in on a laptop, and a phone zoomed in.
  { width: 1366, height: 768, scale: 1.25, least: 1, help: "side" },
  { width: 1366, height: 768, scale: 1.5, least: 1, help: "side" },
  { width: 390, height: 844, scale: 1.5, least: 2, help: "under" },
]);

for (const c of cases) {
  test(`at ${c.width} x ${c.height} and ${c.scale * 100} % the phone is large, whole, crisp and every key is reachable`, async () => {
    const { context, page } = await open({ width: c.width, height: c.height }, c.scale);
    const m = await measure(page);
    await page.screenshot({ path: path.join(shots, `layout-${c.width}x${c.height}@${c.scale}.png`) });
    await context.close();
    assert.deepEqual(m.outside, [], "no part of the phone lies outside the window");
    assert.deepEqual(m.unreachable, [], "every key can be clicked");
    assert.equal(m.scrollsSideways, false, "nothing needs scrolling sideways");
    // The screen covers a whole number of device pixels per phone pixel
    // (the browser lays out in 1/64 pixel steps), alike in both directions.
    const across = Math.round(m.screen.width * m.ratio) / m.natural[0];
    const down = Math.round(m.screen.height * m.ratio) / m.natural[1];
    assert.ok(Number.isInteger(across) && across >= 1, `whole device pixels per phone pixel (${across})`);
    assert.equal(across, down, "scaled alike both ways");
    const cssPixels = m.screen.width / m.natural[0];
    assert.ok(cssPixels >= c.least, `${cssPixels} CSS pixels per phone pixel, at least ${c.least}`);
    assert.ok(m.helpText >= m.defaultText, `help text ${m.helpText}px, the browser's ${m.defaultText}px`);
    assert.equal(m.help_at, c.help);
    if (c.help === "side") assert.ok(m.help.left >= m.phone.right, "the help is beside the phone");
    else assert.ok(m.help.top >= m.phone.bottom, "the help is under the phone");
    console.log(`${c.width}x${c.height}@${c.scale}: ${cssPixels} CSS pixels per phone pixel, keys ${m.arrangement}, help ${m.help_at}`);
  });
}

test("a phone's window gets the screen 352 pixels wide, the keypad whole under it", async () => {
  const { context, page } = await open({ width: 390, height: 844 }, 2);
  const m = await measure(page);
  await context.close();
  assert.equal(m.screen.width, 352);
  assert.equal(m.arrangement, "tall");
});

test("in a small phone's window the digit keys fold into one row and still type", async () => {
  const { context, page } = await open({ width: 360, height: 640 }, 2);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.arrangement), "row");
  // New > Due, then the Title field: a click on the row's 2 types "a".
  await page.keyboard.press("F1");
  await page.keyboard.press("1");
  await page.waitForFunction(() => document.getElementById("soft1-label").textContent === "Save", null, { timeout: 5000 });
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.documentElement.dataset.inputMode === "abc", null, { timeout: 5000 });
  await page.click('[data-key="2"]');
  await page.waitForFunction(() => [...document.querySelectorAll("#mirror-view input")].some((field) => field.value === "a"),
    null, { timeout: 5000 });
  assert.equal(await page.locator('[data-key="2"] small').textContent(), "abc", "the row's keys show their letters");
  const m = await measure(page);
  assert.deepEqual(m.unreachable, []);
  await page.screenshot({ path: path.join(shots, "layout-row-keypad-abc.png") });
  await page.keyboard.press("F2"); // Cancel
  await context.close();
});

test("a larger window gets a larger phone", async () => {
  const small = await open({ width: 390, height: 844 });
  const large = await open({ width: 1920, height: 1080 });
  const [a, b] = [await measure(small.page), await measure(large.page)];
  await small.context.close();
  await large.context.close();
  assert.ok(b.screen.width > a.screen.width, `${b.screen.width} > ${a.screen.width}`);
});

test("another screen profile is scaled alike in both directions", async () => {
  const other = mkdtempSync(path.join(tmpdir(), "vantrel-layout-profile-"));
  const wide = await startPhone(other, ["--port", "0", "--profile", "240x320"]);
  try {
    const { context, page } = await open({ width: 1366, height: 768 }, 1, wide.url);
    const m = await measure(page);
    await page.screenshot({ path: path.join(shots, "layout-240x320-profile.png") });
    await context.close();
    assert.deepEqual(m.natural, [240, 320]);
    assert.equal(Math.round(m.screen.width) / 240, Math.round(m.screen.height) / 320, `${m.screen.width} x ${m.screen.height}`);
    assert.deepEqual(m.outside, []);
  } finally {
    wide.child.kill("SIGTERM");
    await exited(wide.child);
    rmSync(other, { recursive: true, force: true });
  }
});

test("a page control keeps the keys only while it has the focus; Tab moves between it and the phone", async () => {
  const { context, page } = await open({ width: 1366, height: 768 });
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  assert.equal(await focused(), "phone", "the phone has the focus from the start");
  await page.keyboard.press("Tab");
  assert.equal(await focused(), "zoom");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(), "phone");
  // From nowhere (a click on the page's background) the first Tab is the
  // phone's.
  await page.mouse.click(2, 760);
  assert.equal(await focused(), "BODY");
  await page.keyboard.press("Tab");
  assert.equal(await focused(), "phone");

  // Choosing a size gives the focus back to the phone: F2 then opens the
  // menu and ArrowDown moves in it instead of changing the size.
  await page.locator("#zoom").focus();
  await page.locator("#zoom").selectOption("2");
  assert.equal(await focused(), "phone");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.scale), "2");
  await page.keyboard.press("F2");
  await page.waitForFunction(() => document.getElementById("soft2-label").textContent === "Cancel", null, { timeout: 5000 });
  await page.keyboard.press("ArrowDown");
  assert.equal(await page.locator("#zoom").inputValue(), "2");
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.getElementById("soft2-label").textContent === "Options", null, { timeout: 5000 });

  // A click on a key, or on the screen, leaves the keyboard with the phone.
  await page.click('[data-key="soft2"]');
  assert.equal(await focused(), "phone");
  await page.locator("#zoom").focus();
  await page.click("#screen");
  assert.equal(await focused(), "phone");
  await page.keyboard.press("Escape");
  await page.locator("#zoom").selectOption("fit");
  await context.close();
});

test("the skin shows the PC keys and what each keypad key types", async () => {
  const { context, page } = await open({ width: 1366, height: 768 });
  const hint = (key) => page.locator(`[data-key="${key}"] kbd`).textContent();
  assert.equal(await hint("soft1"), "F1");
  assert.equal(await hint("soft2"), "F2");
  assert.equal(await hint("back"), "Esc");
  assert.equal(await hint("star"), "F8");
  assert.equal(await hint("hash"), "F9");
  const types = (key) => page.locator(`[data-key="${key}"] small`).textContent();
  // The main screen has no text field: the keys are plain digits there.
  assert.equal(await page.evaluate(() => document.documentElement.dataset.inputMode), "none");
  // In the editor's Title field the keys type letters.
  await page.keyboard.press("F1");
  await page.keyboard.press("1");
  await page.waitForFunction(() => document.getElementById("soft1-label").textContent === "Save", null, { timeout: 5000 });
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.documentElement.dataset.inputMode === "abc", null, { timeout: 5000 });
  assert.equal(await types("2"), "abc");
  assert.equal(await types("1"), ".,?!-'@:");
  assert.equal(await types("0"), "\u2423", "0 types a space");
  assert.match(await types("star"), /abc\/123/);
  await page.screenshot({ path: path.join(shots, "layout-keypad-abc.png") });
  // The star key switches the field to digits, and the labels follow.
  await page.keyboard.press("F8");
  await page.waitForFunction(() => document.documentElement.dataset.inputMode === "123", null, { timeout: 5000 });
  assert.equal(await types("2"), "");
  await page.keyboard.press("F8");
  await page.keyboard.press("F2"); // Cancel
  await context.close();
});
