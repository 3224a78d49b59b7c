// The page's credential: the token comes in the address's fragment, the
// page keeps it per origin and sends it only as a bearer header, so no
// other page or local server can make the browser present it. Two phones
// on two ports share one browser without disturbing each other; the event
// stream and the downloads carry the token too.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { vantrel, shots, launchBrowser, startPhone, stopPhone } from "./support.js";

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

test("the token leaves the address bar, lasts through a reload, and is in no URL, cookie or Referer", async () => {
  const page = await context.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request));
  const token = tokenOf(phones[0].url);
  await openPhone(page, phones[0]);
  assert.equal(new URL(page.url()).hash, "", "the fragment is taken out of the address bar");
  await keysWork(page);
  await page.reload();
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  await keysWork(page);

  assert.ok(requests.some((r) => new URL(r.url()).pathname === "/events" && r.resourceType() === "fetch"),
    "the event stream is read through fetch()");
  for (const request of requests) {
    const url = request.url();
    const headers = await request.allHeaders();
    const pathname = new URL(url).pathname;
    if (request.isNavigationRequest()) continue;
    assert.ok(!url.includes(token), `the token is in ${url}`);
    assert.equal(headers.cookie, undefined, `${pathname} carries a cookie`);
    assert.ok(!(headers.referer || "").includes(token), `${pathname} has the token in its Referer`);
    if (["/events", "/input", "/export.csv", "/export.ics", "/frame.png"].includes(pathname))
      assert.equal(headers.authorization, "Bearer " + token, `${pathname} carries the token`);
    else
      assert.equal(headers.authorization, undefined, `${pathname} is a page file and needs no token`);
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

// The stream as the server writes it, in one piece: frames, a keep-alive
// comment, line ends of either kind, and the end with its reason.
test("the event stream read through fetch delivers its frames and its end", async () => {
  const page = await context.newPage();
  const png = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
  const frame = (sequence, soft1) => JSON.stringify({ sequence, soft1, soft2: "Right", reminders: [], mode: "", png });
  const streams = [];
  await page.route("**/events", (route) => {
    streams.push(route.request().headers().authorization);
    // The stream after the end is the real phone's again.
    if (streams.length > 1) return route.continue();
    return route.fulfill({ status: 200, contentType: "text/event-stream",
      body: `event: frame\ndata: ${frame(7, "First")}\n\n: still here\n\n`
        + `event: frame\r\ndata: ${frame(8, "Second")}\r\n\r\n`
        + `event: ended\ndata: "The phone was switched off here."\n\n` });
  });
  const frames = [];
  await page.exposeFunction("sawFrame", (soft1) => frames.push(soft1));
  await page.addInitScript(() =>
    document.addEventListener("phoneframe", (event) => window.sawFrame(event.detail.soft1)));
  await page.goto(phones[0].url);
  await page.waitForFunction(() => document.getElementById("notice").textContent === "The phone was switched off here.",
    null, { timeout: 5000 });
  assert.deepEqual(frames.slice(0, 2), ["First", "Second"]);
  assert.equal(streams[0], "Bearer " + tokenOf(phones[0].url));
  // It comes back by itself on the real stream.
  await page.waitForSelector("#notice[hidden]", { state: "attached", timeout: 5000 });
  await keysWork(page);
  await page.close();
});

test("two phones on two ports in one browser both keep working", async () => {
  const [first, second] = [await context.newPage(), await context.newPage()];
  await openPhone(first, phones[0]);
  await openPhone(second, phones[1]);
  await keysWork(first);
  await keysWork(second);
  // Each page keeps its own phone's token, in its own origin's storage.
  assert.equal(await first.evaluate(() => sessionStorage.getItem("vantrel-token")), tokenOf(phones[0].url));
  assert.equal(await second.evaluate(() => sessionStorage.getItem("vantrel-token")), tokenOf(phones[1].url));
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
