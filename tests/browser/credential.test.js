// The page's credential: the token comes in the address's fragment, the
// page keeps only a key made from it for its own origin, and proves that
// key on its socket only to a server that proved it first: no server, and
// no program that took the port, ever receives the token or a proof it can
// use. Two phones on two ports share one browser without disturbing each
// other; the downloads go on the socket too.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { vantrel, shots, launchBrowser, startPhone, stopPhone, freePort } from "./support.js";
import { squat } from "./squatter.js";

let browser, context;
const phones = [];
const devices = [];

function tokenOf(url) { return new URL(url).hash.replace("#token=", ""); }
function originOf(url) { return new URL(url).origin; }

async function openPhone(page, phone) {
  await page.goto(phone.url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
}

// Opens the menu with Soft2 and closes it with Back: the phone's keys work
// and the screen follows on this page.
async function keysWork(page) {
  await page.click('[data-key="soft2"]');
  await page.waitForFunction(() => document.getElementById("soft2-label").textContent === "Cancel", null, { timeout: 5000 });
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => document.getElementById("soft2-label").textContent === "Options", null, { timeout: 5000 });
}

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  for (let i = 0; i < 2; ++i) {
    devices.push(mkdtempSync(path.join(tmpdir(), "vantrel-credential-")));
    phones.push(await startPhone(devices[i], ["--port", "0"]));
  }
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 900, height: 1000 }, acceptDownloads: true });
});

after(async () => {
  await browser?.close();
  for (const phone of phones) await stopPhone(phone, "SIGKILL");
  for (const device of devices) rmSync(device, { recursive: true, force: true });
});

test("the token leaves the address bar, lasts through a reload, and goes to no server in any form", async () => {
  const page = await context.newPage();
  const requests = [];
  const sent = [];
  page.on("request", (request) => requests.push(request));
  page.on("websocket", (socket) => socket.on("framesent", (frame) => sent.push(String(frame.payload))));
  const token = tokenOf(phones[0].url);
  await openPhone(page, phones[0]);
  assert.equal(new URL(page.url()).hash, "", "the fragment is taken out of the address bar");
  await keysWork(page);
  await page.reload();
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  await keysWork(page);

  assert.ok(sent.some((text) => text.startsWith("proof ")), "the page proved its key on its socket");
  for (const text of sent) assert.ok(!text.includes(token), `the page sent the token on its socket: ${text}`);
  const key = await page.evaluate(() => sessionStorage.getItem("vantrel-key"));
  assert.match(key, /^[0-9a-f]{64}$/);
  assert.notEqual(key, token, "the page keeps a key made from the token, not the token");
  for (const request of requests) {
    const url = request.url();
    const headers = await request.allHeaders();
    const pathname = new URL(url).pathname;
    if (request.isNavigationRequest()) continue;
    assert.ok(!url.includes(token), `the token is in ${url}`);
    assert.equal(headers.cookie, undefined, `${pathname} carries a cookie`);
    assert.ok(!(headers.referer || "").includes(token), `${pathname} has the token in its Referer`);
    assert.equal(headers.authorization, undefined, `${pathname} carries a credential`);
  }
  // The navigation itself never sends the fragment.
  for (const request of requests.filter((r) => r.isNavigationRequest()))
    assert.ok(!request.url().split("#")[0].includes(token));
  assert.deepEqual(await context.cookies(), [], "no cookie is set");
  await page.close();
});

test("what a browser sends by itself, a cookie or the token in the query, is refused", async () => {
  const page = await context.newPage();
  const phone = phones[0];
  const token = tokenOf(phone.url);
  const port = new URL(phone.url).port;
  await context.addCookies([{ name: `vantrel_session_${port}`, value: token, url: originOf(phone.url) }]);
  await page.goto(originOf(phone.url) + "/favicon.ico");
  const statuses = await page.evaluate(async (token) => {
    const answers = [];
    for (const url of ["/export.csv", "/export.csv?token=" + token, "/events?token=" + token, "/frame.png"])
      answers.push((await fetch(url, { credentials: "include" })).status);
    return answers;
  }, token);
  assert.deepEqual(statuses, [401, 401, 401, 401]);
  await context.clearCookies();
  await page.close();
});

// A program takes the port when the phone stops; the open page keeps
// trying it. Relaying what the page says to the real phone, started again on
// another port with the same token, gets it nowhere: the page hears a proof
// made for another origin and says no more.
test("a program on the stopped phone's port receives nothing it can use, even relaying to the phone", async () => {
  const device = mkdtempSync(path.join(tmpdir(), "vantrel-squat-"));
  const oldPort = await freePort();
  let phone = await startPhone(device, ["--port", String(oldPort)]);
  const token = tokenOf(phone.url);
  const page = await context.newPage();
  try {
    await openPhone(page, phone);
    const key = await page.evaluate(() => sessionStorage.getItem("vantrel-key"));
    await stopPhone(phone);
    phone = await startPhone(device, ["--port", "0"]);
    const realPort = Number(new URL(phone.url).port);
    assert.equal(tokenOf(phone.url), token, "the phone keeps its token across the restart");
    for (const relay of [null, { port: realPort, origin: `http://127.0.0.1:${realPort}` },
      { port: realPort, origin: `http://127.0.0.1:${oldPort}` }]) {
      const squatter = await squat(oldPort, relay);

      // The page tries the port every half second: a few tries.
      const deadline = Date.now() + 10000;
      while (squatter.texts.filter((t) => t.startsWith("hello ")).length < 3 && Date.now() < deadline)
        await new Promise((resolve) => setTimeout(resolve, 100));
      await squatter.close();
      const received = squatter.received().toString("latin1");
      assert.ok(squatter.texts.some((t) => t.startsWith("hello ")), "the page came to the squatter");
      // The phone answers a relay that names its own origin, and refuses
      // one that names the page's.
      const relayedChallenge = squatter.relayed.some((t) => t.includes("challenge"));
      assert.equal(relayedChallenge, relay !== null && relay.origin.endsWith(`:${realPort}`));
      assert.deepEqual(squatter.texts.filter((t) => !t.startsWith("hello ")), [], "the page said more than hello");
      assert.ok(!received.includes(token), "the squatter received the token");
      assert.ok(!received.includes(key), "the squatter received the page's key");
      assert.ok(!/authorization:/i.test(received), "the squatter received a credential header");
      assert.match(await page.locator("#notice").textContent(), /no longer valid|phone is off/);
    }
  } finally {
    await page.close();
    await stopPhone(phone);
    rmSync(device, { recursive: true, force: true });
  }
});

test("two phones on two ports in one browser both keep working", async () => {
  const [first, second] = [await context.newPage(), await context.newPage()];
  await openPhone(first, phones[0]);
  await openPhone(second, phones[1]);
  await keysWork(first);
  await keysWork(second);
  // Each page keeps its own phone's key, in its own origin's storage.
  const keys = [await first.evaluate(() => sessionStorage.getItem("vantrel-key")),
    await second.evaluate(() => sessionStorage.getItem("vantrel-key"))];
  assert.match(keys[0], /^[0-9a-f]{64}$/);
  assert.match(keys[1], /^[0-9a-f]{64}$/);
  assert.notEqual(keys[0], keys[1]);
  await second.reload();
  await second.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  await keysWork(first);
  await keysWork(second);

  // The stream's end reaches the second page; the first goes on.
  await stopPhone(phones[1]);
  await second.waitForFunction(() => /The phone is off/.test(document.getElementById("notice").textContent), null, { timeout: 5000 });
  await keysWork(first);
  await first.close();
  await second.close();
});

test("a download through the page saves the spreadsheet", async () => {
  const page = await context.newPage();
  await openPhone(page, phones[0]);
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }),
    page.click('a[href="/export.csv"]')]);
  assert.equal(download.suggestedFilename(), "vantrel-dues.csv");
  const saved = readFileSync(await download.path(), "utf8");
  assert.match(saved.split("\n")[0], /^oid,title,due_date,amount,/);
  assert.equal(await page.locator("#download-status").isHidden(), true);
  await page.close();
});

test("a page opened without the token says how to open the phone, and takes the address given later", async () => {
  const page = await context.newPage();
  await page.goto(originOf(phones[0].url) + "/");
  await page.waitForSelector("#notice:not([hidden])", { timeout: 5000 });
  assert.match(await page.locator("#notice").textContent(), /address vantrel printed/);
  await page.screenshot({ path: path.join(shots, "browser-no-token.png") });
  // Its download links say the same instead of saving a refusal.
  await page.click('a[href="/export.csv"]');
  await page.waitForSelector("#download-status:not([hidden])", { timeout: 5000 });
  assert.match(await page.locator("#download-status").textContent(), /address vantrel printed/);
  // The address given to this open page changes only its fragment, which
  // loads nothing; the page takes the token all the same.
  await page.goto(phones[0].url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 5000 });
  assert.equal(await page.locator("#notice").isHidden(), true);
  assert.equal(await page.locator("#download-status").isHidden(), true);
  assert.equal(new URL(page.url()).hash, "");
  await keysWork(page);
  await page.close();
});
