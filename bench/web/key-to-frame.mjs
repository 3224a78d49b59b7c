// Key press to the new frame decoded, in Chromium through the real server:
// for each number of dues, a phone is seeded and started, the page opened
// (with as many other tabs open beside it as asked), and each of the presses
// is timed from the keydown's time stamp to the moment the frame it made is
// decoded in the page's <img>. Prints the median, the 99th percentile and
// the worst press; the goal is one display refresh (16.7 ms at 60 Hz).
// Beside each, in the same run, its anchor: the best a page can do at all,
// a bare page whose keydown goes on a WebSocket to a server that answers at
// once with the phone's own last picture, decoded the same way.
// Run on demand, not under ctest:
//   node bench/web/key-to-frame.mjs [BUILD-FOLDER] [--presses N] [--tabs N] [--dues N,N,...]
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const { launchBrowser } = await import(path.join(top, "tests/browser/support.js"));

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
};
const presses = Number(option("--presses", "500"));
const tabs = Number(option("--tabs", "1"));
const counts = option("--dues", "1000,65535").split(",").map(Number);
const build = path.resolve(args[0] || path.join(top, "build"));
const vantrel = path.join(build, "host/vantrel");
const seed = path.join(build, "bench/startup/bench_seed_dues");

function startPhone(device) {
  return new Promise((resolve, reject) => {
    const child = spawn(vantrel, ["--device", device, "--no-browser", "--port", "0", "--clock", "2005-06-15T10:30",
      "--tz", "UTC", "--locale", "en-US"], { stdio: ["ignore", "pipe", "pipe"],
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: "" } });
    let output = "";
    const read = (chunk) => {
      output += chunk;
      const match = output.match(/http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+/);
      if (match) resolve({ child, url: match[0] });
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("exit", (code) => reject(new Error(`vantrel exited with ${code}: ${output}`)));
  });
}

// The anchor's server: one page, and a WebSocket that answers every message
// with `picture` at once.
function anchorServer(picture) {
  const page = `<!doctype html><img id="screen"><script>
    const ws = new WebSocket("ws://" + location.host + "/");
    ws.binaryType = "arraybuffer";
    window.latencies = [];
    let pressed = null, url = null;
    document.addEventListener("keydown", (e) => { if (e.repeat) return; pressed = e.timeStamp; ws.send("k"); });
    ws.onmessage = (e) => {
      const since = pressed; pressed = null;
      if (url) URL.revokeObjectURL(url);
      url = URL.createObjectURL(new Blob([e.data], { type: "image/png" }));
      const img = document.getElementById("screen");
      img.src = url;
      img.decode().then(() => { if (since !== null) window.latencies.push(performance.now() - since); });
    };
    ws.onopen = () => document.body.dataset.open = "1";
  </script>`;
  const server = createServer((request, response) => { response.setHeader("Content-Type", "text/html"); response.end(page); });
  server.on("upgrade", (request, socket) => {
    const accept = createHash("sha1").update(request.headers["sec-websocket-key"] + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
    socket.setNoDelay(true);
    socket.on("error", () => {});
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    const head = Buffer.from([0x82, 126, picture.length >> 8, picture.length & 0xff]);
    socket.on("data", () => socket.write(Buffer.concat([head, picture])));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function timePresses(page) {
  // Down and Up in turn: each moves the selection, so each makes a frame.
  for (let i = 0; i < presses + 10; ++i) {
    await page.keyboard.press(i % 2 === 0 ? "ArrowDown" : "ArrowUp");
    await page.waitForFunction((n) => window.latencies.length >= n, i + 1, { timeout: 10000, polling: 1 });
  }
  // The first presses warm the page and the phone.
  return (await page.evaluate(() => window.latencies)).slice(10).sort((a, b) => a - b);
}

function summary(taken) {
  return `median ${percentile(taken, 50).toFixed(2)} ms, p99 ${percentile(taken, 99).toFixed(2)} ms, `
    + `worst ${taken[taken.length - 1].toFixed(2)} ms`;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

const browser = await launchBrowser();
for (const count of counts) {
  const work = mkdtempSync(path.join(tmpdir(), "vantrel-key-to-frame-"));
  const device = path.join(work, "phone");
  const seeded = spawnSync(seed, [device, String(count)], { encoding: "utf8" });
  if (seeded.status !== 0) throw new Error("seeding failed: " + seeded.stderr);
  const phone = await startPhone(device);
  const context = await browser.newContext({ viewport: { width: 500, height: 900 } });
  const pages = [];
  for (let i = 0; i < tabs; ++i) {
    const page = await context.newPage();
    await page.goto(phone.url);
    await page.waitForSelector("#screen[data-sequence]", { timeout: 20000 });
    pages.push(page);
  }
  const page = pages[pages.length - 1];
  await page.evaluate(() => {
    window.latencies = [];
    let pressed = null;
    document.addEventListener("keydown", (event) => { if (!event.repeat) pressed = event.timeStamp; }, true);
    document.addEventListener("phoneframe", () => {
      if (pressed === null) return;
      const since = pressed;
      pressed = null;
      document.getElementById("screen").decode().then(() => window.latencies.push(performance.now() - since));
    });
  });
  await page.focus("#phone");
  const taken = await timePresses(page);
  console.log(`${count} dues, ${tabs} tab(s), ${taken.length} presses: ${summary(taken)}`);

  const token = new URL(phone.url).hash.slice(7);
  const picture = Buffer.from(await (await fetch(new URL(phone.url).origin + "/frame.png",
    { headers: { Authorization: "Bearer " + token } })).arrayBuffer());
  const anchor = await anchorServer(picture);
  const bare = await context.newPage();
  await bare.goto(`http://127.0.0.1:${anchor.address().port}/`);
  await bare.waitForSelector("body[data-open]");
  const floor = await timePresses(bare);
  console.log(`  anchor, a bare page and socket answering with the same ${picture.length}-byte picture: ${summary(floor)}`);
  anchor.close();
  await context.close();
  phone.child.kill("SIGTERM");
  await new Promise((resolve) => phone.child.once("exit", resolve));
  rmSync(work, { recursive: true, force: true });
}
await browser.close();
