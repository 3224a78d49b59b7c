// The page as vantrel opens it and as a second start finds it: the browser's
// profile keeps no secret after vantrel opened the page, a second start
// while the page is open opens no second tab, and --new-token on the running
// phone makes every address and proof before it stale at once.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync, chmodSync, readFileSync, existsSync, readdirSync, statSync } from "node:fs";
import { spawn, spawnSync } from "node:child_process";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { vantrel, findChromium, exited } from "./support.js";

let scratch, device, bin, phone, context, profile;
const opened = () => (existsSync(path.join(bin, "opened")) ? readFileSync(path.join(bin, "opened"), "utf8").split("\n").filter(Boolean) : []);
// A desktop for vantrel, whose xdg-open only notes what it was given.
const desktop = () => ({ ...process.env, PATH: `${bin}:${process.env.PATH}`, DISPLAY: ":99" });
const common = ["--clock", "2005-05-14T10:00:00", "--tz", "UTC", "--locale", "en-US"];

function startOpening(args = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(vantrel, ["--device", device, "--port", "0", "--open", ...common, ...args],
      { stdio: ["ignore", "pipe", "pipe"], env: desktop() });
    let output = "";
    const read = (chunk) => {
      output += chunk;
      const match = output.match(/http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+/);
      if (match) resolve({ child, url: match[0], output: () => output });
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("exit", (code) => reject(new Error(`vantrel exited with ${code}:\n${output}`)));
  });
}

function secondStart(args) {
  return spawnSync(vantrel, ["--device", device, ...common, ...args], { encoding: "utf8", timeout: 15000, env: desktop() });
}

async function waitFor(condition, what) {
  for (let i = 0; i < 100 && !condition(); ++i) await new Promise((resolve) => setTimeout(resolve, 100));
  assert.ok(condition(), what);
}

// Every file of the profile that holds `secret`, as bytes.
function filesHolding(folder, secret) {
  const found = [];
  for (const name of readdirSync(folder)) {
    const file = path.join(folder, name);
    const info = statSync(file, { throwIfNoEntry: false });
    if (!info) continue;
    if (info.isDirectory()) found.push(...filesHolding(file, secret));
    else if (info.isFile() && readFileSync(file).includes(secret)) found.push(file);
  }
  return found;
}

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  scratch = mkdtempSync(path.join(tmpdir(), "vantrel-opening-"));
  device = path.join(scratch, "device");
  bin = path.join(scratch, "bin");
  profile = path.join(scratch, "profile");
  spawnSync("mkdir", ["-p", bin]);
  writeFileSync(path.join(bin, "xdg-open"), `#!/bin/sh\necho "$1" >> "${bin}/opened"\n`);
  chmodSync(path.join(bin, "xdg-open"), 0o755);
  phone = await startOpening();
  context = await chromium.launchPersistentContext(profile, { executablePath: findChromium(), headless: true,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-sync"] });
});

after(async () => {
  await context?.close();
  if (phone && phone.child.exitCode === null) { phone.child.kill("SIGKILL"); await exited(phone.child); }
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test("the page vantrel opens reaches the phone, and the browser's profile keeps no secret", async () => {
  await waitFor(() => opened().length === 1, "vantrel --open handed the browser its opening file");
  const token = new URL(phone.url).hash.replace("#token=", "");
  const page = context.pages()[0] || await context.newPage();
  await page.goto("file://" + opened()[0]);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  assert.equal(page.url(), new URL(phone.url).origin + "/", "the address in the bar has no fragment");
  assert.equal(await page.evaluate(() => window.name), "", "the tab's name is cleared");
  await page.click('[data-key="soft2"]');
  await page.waitForFunction(() => document.getElementById("soft2-label").textContent === "Cancel", null, { timeout: 5000 });
  await page.keyboard.press("Escape");
  // The profile's databases are written out when the browser closes.
  const key = await page.evaluate(() => sessionStorage.getItem("vantrel-key"));
  await context.close();
  assert.deepEqual(filesHolding(profile, token), [], "a file of the browser's profile holds the token");
  const history = path.join(profile, "Default", "History");
  assert.ok(existsSync(history), "the browser kept a history");
  assert.ok(!readFileSync(history).includes(key), "the history holds the page's key");
  assert.ok(!readFileSync(history).includes("token="), "the history holds an address with a token");
  context = await chromium.launchPersistentContext(profile, { executablePath: findChromium(), headless: true,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-sync"] });
});

test("a second start while a page is open prints the address and opens no other tab", async () => {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(phone.url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  const before = opened().length;
  const second = secondStart(["--open"]);
  assert.equal(second.status, 0, second.stderr);
  assert.ok(second.stdout.includes(phone.url), "the address is printed");
  assert.match(second.stdout, /page is open already/);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(opened().length, before, "xdg-open was started again");
  // With no page open, a second start opens one.
  await page.close();
  const pages = async () => (await (await fetch(new URL(phone.url).origin + "/pages",
    { headers: { Authorization: "Bearer " + new URL(phone.url).hash.slice(7) } })).json()).open;
  for (let i = 0; i < 50 && (await pages()) > 0; ++i) await new Promise((resolve) => setTimeout(resolve, 100));
  const alone = secondStart(["--open"]);
  assert.equal(alone.status, 0, alone.stderr);
  await waitFor(() => opened().length === before + 1, "a second start with no page open opened one");
});

test("--new-token on the running phone: the open page is told at once, and the old token and proofs stop working", async () => {
  const page = await context.newPage();
  await page.goto(phone.url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  const oldUrl = phone.url;
  const renewed = secondStart(["--new-token", "--no-browser"]);
  assert.equal(renewed.status, 0, renewed.stderr + renewed.stdout);
  const newUrl = renewed.stdout.match(/http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+/)?.[0];
  assert.ok(newUrl && newUrl !== oldUrl, `a new address is printed: ${renewed.stdout}`);
  assert.equal(new URL(newUrl).port, new URL(oldUrl).port, "on the same port: the phone kept running");
  await page.waitForFunction(() => /no longer valid/.test(document.getElementById("notice").textContent), null, { timeout: 5000 });
  const origin = new URL(oldUrl).origin;
  const oldToken = new URL(oldUrl).hash.slice(7);
  assert.equal((await fetch(origin + "/events", { headers: { Authorization: "Bearer " + oldToken } })).status, 401);
  // Printing the address again changes nothing.
  const again = secondStart(["--no-browser"]);
  assert.ok(again.stdout.includes(newUrl), again.stdout);
  // The new address brings the page back.
  await page.goto(newUrl);
  await page.waitForSelector("#notice[hidden]", { state: "attached", timeout: 5000 });
  await page.click('[data-key="soft2"]');
  await page.waitForFunction(() => document.getElementById("soft2-label").textContent === "Cancel", null, { timeout: 5000 });
  await page.keyboard.press("Escape");
  await page.close();
});
