// The phone page in headless Chromium: it shows the phone and the program's
// main screen, keys clicked or typed reach the program, the screen follows
// each frame, and the end of the program is shown.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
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
      const match = output.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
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

test("the page shows the phone and the main screen", async () => {
  assert.equal(new URL(page.url()).search, "", "the token is taken out of the address");
  assert.equal(await page.locator("#soft1-label").textContent(), "New");
  assert.equal(await page.locator("#soft2-label").textContent(), "Options");
  const size = await page.locator("#screen").evaluate((img) => [img.naturalWidth, img.naturalHeight]);
  assert.deepEqual(size, [176, 220]);
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, "browser-phone.png") });
});

test("a click on a soft key opens its menu within a frame", async () => {
  const before = await sequence();
  await page.click('[data-key="soft2"]');
  await nextFrame(before);
  await page.keyboard.press("Escape");
  await nextFrame(before + 1);
});

test("a due added through the editor with the PC keyboard reaches the store", async () => {
  let seen = await sequence();
  const step = async (action) => {
    await action();
    await nextFrame(seen);
    seen = await sequence();
  };
  await step(() => page.keyboard.press("F1"));   // New
  await step(() => page.keyboard.press("1"));    // Due
  for (const ch of "Rent") await step(() => page.keyboard.press(ch));
  await step(() => page.keyboard.press("F1"));   // Save
  assert.match(dump(), /"Rent"/);
  await page.screenshot({ path: path.join(shots, "browser-after-add.png") });
});

test("the end of the program is shown on the page", async () => {
  const before = await sequence();
  await page.keyboard.press("F2");
  await nextFrame(before);
  // Exit is the last entry of the Options menu: go up to it and choose it.
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Enter");
  await page.waitForSelector("#notice:not([hidden])", { timeout: 5000 });
  assert.match(await page.locator("#notice").textContent(), /ended|stopped/i);
});
