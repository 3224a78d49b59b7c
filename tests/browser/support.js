// What the page's tests share: starting a phone on a folder of its own,
// finding Debian's chromium, and launching it headless.
import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:net";
import { chromium } from "playwright-core";

export const vantrel = process.env.VANTREL_BIN;
export const shots = process.env.VANTREL_SHOTS || "/tmp";

export function findChromium() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH");
}

export function launchBrowser(extraArgs = []) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", ...extraArgs];
  return chromium.launch({ executablePath: findChromium(), args });
}

// A port nobody listens on right now.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts vantrel on `device` and resolves once it has printed its address:
// { child, url, output() }.
export function startPhone(device, args = [], env = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(vantrel, ["--device", device, "--no-browser",
      "--clock", "2005-05-14T10:00:00", "--tz", "UTC", "--locale", "en-US", ...args],
      { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, ...env } });
    let output = "";
    const timer = setTimeout(() => reject(new Error("no URL printed:\n" + output)), 20000);
    const read = (chunk) => {
      output += chunk;
      const match = output.match(/http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+/);
      if (match && timer) {
        clearTimeout(timer);
        resolve({ child, url: match[0], output: () => output });
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("exit", (code) => reject(new Error(`vantrel exited with ${code}:\n${output}`)));
  });
}

// Resolves with the exit code once `child` has exited.
export function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((resolve) => child.once("exit", (code) => resolve(code)));
}

// Stops a phone startPhone started, if it still runs, and waits for it.
export async function stopPhone(phone, signal = "SIGTERM") {
  if (!phone || phone.child.exitCode !== null || phone.child.signalCode !== null) return;
  phone.child.kill(signal);
  await exited(phone.child);
}

// A key script that adds "Phone bill" with "Remind Me", due at the device
// clock's time, as a user would; for vantrel --headless --script.
export const addDueWithReminder = `wait
key soft1
key 1
key down
type "Phone bill"
key down 2
key action
key soft1
wait
quit
`;
