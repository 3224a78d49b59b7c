// The phone page in headless Chromium: it shows the phone and the program's
// main screen, keys clicked or typed reach the program, the screen follows
// each frame, Home and a second start of vantrel bring the home screen and
// the program forward, and the end of the program and of the phone is shown.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const vantrel = process.env.VANTREL_BIN;
const shots = process.env.VANTREL_SHOTS || tmpdir();
let device, phone, browser, page, url;

function findChromium() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH");
}

function startPhone() {
  return new Promise((resolve, reject) => {
    const child = spawn(vantrel, ["--device", device, "--no-browser", "--port", "0",
      "--clock", "2005-05-14T10:00:00", "--tz", "UTC", "--locale", "en-US"],
      { stdio: ["ignore", "pipe", "pipe"] });
    let output = "";
    const timer = setTimeout(() => reject(new Error("no URL printed:\n" + output)), 20000);
    const read = (chunk) => {
      output += chunk;
      const match = output.match(/http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+/);
      if (match) {
        clearTimeout(timer);
        resolve({ child, url: match[0] });
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("exit", (code) => reject(new Error(`vantrel exited with ${code}:\n${output}`)));
  });
}

async function sequence() {
  return Number(await page.locator("#screen").getAttribute("data-sequence"));
}

async function nextFrame(after) {
  await page.waitForFunction((n) => Number(document.getElementById("screen").dataset.sequence) > n, after, { timeout: 5000 });
}

async function labels() {
  return [await page.locator("#soft1-label").textContent(), await page.locator("#soft2-label").textContent()];
}

// Waits until the soft keys under the screen read `expected` (a frame
// carries its labels).
async function waitForLabels(expected) {
  await page.waitForFunction(([left, right]) =>
    document.getElementById("soft1-label").textContent === left &&
    document.getElementById("soft2-label").textContent === right, expected, { timeout: 5000 });
}

function dump() {
  return execFileSync(vantrel, ["db", "--device", device, "dump", "Orlowen_Vantrel_DB", "--json"], { encoding: "utf8" });
}

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  device = mkdtempSync(path.join(tmpdir(), "vantrel-browser-"));
  ({ child: phone, url } = await startPhone());
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  browser = await chromium.launch({ executablePath: findChromium(), args });
  page = await browser.newPage({ viewport: { width: 900, height: 1000 } });
  await page.goto(url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
});

after(async () => {
  await browser?.close();
  if (phone && phone.exitCode === null) phone.kill("SIGTERM");
  if (device) rmSync(device, { recursive: true, force: true });
});

const noLabel = "\u00a0";

test("the page shows the phone and the main screen", async () => {
  assert.equal(new URL(page.url()).search, "", "the token is taken out of the address");
  await waitForLabels(["New", "Options"]);
  const size = await page.locator("#screen").evaluate((img) => [img.naturalWidth, img.naturalHeight]);
  assert.deepEqual(size, [176, 220]);
  const keys = await page.locator("[data-key]").evaluateAll((buttons) => buttons.map((b) => b.dataset.key));
  for (const key of ["soft1", "soft2", "up", "down", "left", "right", "action", "back", "home",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "star", "hash"])
    assert.ok(keys.includes(key), `a button for ${key}`);
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, "browser-phone.png") });
});

test("a click on a soft key opens its menu and the next frame shows it", async () => {
  const before = await sequence();
  await page.click('[data-key="soft2"]');
  await nextFrame(before);
  await waitForLabels(["Select", "Cancel"]);
  await page.screenshot({ path: path.join(shots, "browser-menu.png") });
  const open = await sequence();
  await page.keyboard.press("Escape");
  await nextFrame(open);
  await waitForLabels(["New", "Options"]);
});

test("a due added through the editor with the PC keyboard reaches the store", async () => {
  let seen = await sequence();
  // Each key changes the screen, and the page shows the frame it made.
  const step = async (action) => {
    await action();
    await nextFrame(seen);
    seen = await sequence();
  };
  await step(() => page.keyboard.press("F1"));        // New
  await step(() => page.keyboard.press("1"));         // Due: the editor opens
  await waitForLabels(["Save", "Cancel"]);
  await step(() => page.keyboard.press("ArrowDown")); // the Title field
  for (const ch of "Rent") await step(() => page.keyboard.press(ch));
  await page.screenshot({ path: path.join(shots, "browser-editor.png") });
  await step(() => page.keyboard.press("F1"));        // Save
  await waitForLabels(["New", "Options"]);
  assert.match(dump(), /"Rent"/);
  await page.screenshot({ path: path.join(shots, "browser-after-add.png") });
});

// Opens a new due's editor from the main screen with the PC keyboard.
async function openNewDue() {
  await page.keyboard.press("F1");
  await waitForLabels(["Select", "Cancel"]);
  await page.keyboard.press("1"); // a digit on a menu chooses its entry
  await waitForLabels(["Save", "Cancel"]);
  await page.keyboard.press("ArrowDown"); // the Title field
}

async function saveAndDump() {
  await page.keyboard.press("F1");
  await waitForLabels(["New", "Options"]);
  return dump();
}

test("digits and punctuation typed on the PC reach Title and Account No as typed; held Escape empties Amount; Space ticks Paid", async () => {
  await openNewDue();
  await page.keyboard.type("Gas 2");
  for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowDown"); // Amount, empty
  await page.keyboard.down("Escape");
  await page.waitForTimeout(1500); // the phone's own long press and repeat
  await page.keyboard.up("Escape");
  await page.keyboard.type("850");
  await page.keyboard.press("ArrowDown"); // Paid
  await page.keyboard.press(" ");
  for (let i = 0; i < 2; i++) await page.keyboard.press("ArrowDown"); // Account No
  await page.keyboard.type("A-17");
  const stored = await saveAndDump();
  assert.match(stored, /"Gas 2"/);
  assert.match(stored, /"A-17"/);
  const record = JSON.parse(stored).records.find((r) => JSON.stringify(r).includes("Gas 2"));
  assert.ok(record, stored);
  assert.match(JSON.stringify(record), /850(\.0+)?\b/);
  await page.screenshot({ path: path.join(shots, "browser-typed.png") });
});

test("200 characters typed 2 ms apart are stored in the order typed", async () => {
  await openNewDue();
  for (let i = 0; i < 7; i++) await page.keyboard.press("ArrowDown"); // Notes
  const words = "the quick brown fox jumps over the lazy dog 0123456789 ";
  const typed = words.repeat(4).slice(0, 200);
  await page.keyboard.type(typed, { delay: 2 });
  const stored = await saveAndDump();
  assert.ok(stored.includes(JSON.stringify(typed).slice(1, -1)), "the notes hold the 200 characters in order:\n" + stored);
});

test("the mouse held on Back clears Notes", async () => {
  await openNewDue();
  for (let i = 0; i < 7; i++) await page.keyboard.press("ArrowDown"); // Notes
  await page.keyboard.type("to be cleared");
  const back = page.locator('[data-key="back"]');
  await back.hover();
  await page.mouse.down();
  await page.waitForTimeout(1200);
  await page.mouse.up();
  await page.keyboard.type("kept");
  const stored = await saveAndDump();
  assert.match(stored, /"kept"/);
  assert.doesNotMatch(stored, /to be cleared/);
});

test("Home shows the home screen and its soft key brings Vantrel back", async () => {
  await page.click('[data-key="home"]');
  await waitForLabels(["Vantrel", noLabel]);
  await page.screenshot({ path: path.join(shots, "browser-home.png") });
  await page.keyboard.press("F1");
  await waitForLabels(["New", "Options"]);
});

test("a second vantrel on the same folder prints the address, exits 0 and brings Vantrel forward", async () => {
  await page.keyboard.press("Home");
  await waitForLabels(["Vantrel", noLabel]);
  const second = spawnSync(vantrel, ["--device", device, "--no-browser", "--port", "0"], { encoding: "utf8", timeout: 15000 });
  assert.equal(second.status, 0, second.stderr);
  assert.ok(second.stdout.includes(url), "the running phone's address is printed");
  await waitForLabels(["New", "Options"]);
});

test("the end of the program shows the home screen, and the phone's end is shown on the page", async () => {
  const before = await sequence();
  await page.keyboard.press("F2");
  await nextFrame(before);
  // Exit is the last entry of the Options menu: go up to it and choose it.
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Enter");
  await waitForLabels(["Vantrel", noLabel]);
  await page.screenshot({ path: path.join(shots, "browser-after-exit.png") });
  phone.kill("SIGTERM");
  await page.waitForSelector("#notice:not([hidden])", { timeout: 10000 });
  assert.match(await page.locator("#notice").textContent(), /ended|stopped|off/i);
  await page.screenshot({ path: path.join(shots, "browser-phone-off.png") });
});
