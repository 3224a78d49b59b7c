// What the mirror's tests share: the text mirror as Chromium's accessibility
// tree reads it (an ARIA snapshot), and what its live region says.
import assert from "node:assert/strict";

export function mirrorOf(page) {
  return page.locator("#mirror").ariaSnapshot();
}

// Resolves with the snapshot once it matches `pattern` (within five seconds).
export async function waitForMirror(page, pattern) {
  const deadline = Date.now() + 5000;
  let last = "";
  while (Date.now() < deadline) {
    last = await mirrorOf(page);
    if (pattern.test(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`the mirror never matched ${pattern}:\n${last}`);
}

export async function waitForAnnouncement(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById("mirror-status").textContent),
    pattern.source, { timeout: 5000 }).catch(async () => {
    assert.fail(`announced "${await page.locator("#mirror-status").textContent()}", not ${pattern}`);
  });
}

// Keeps every text the live region takes from now on; `said()` hands them
// over and forgets them.
export async function recordAnnouncements(page) {
  await page.evaluate(() => {
    window.mirrorSaid = [];
    const status = document.getElementById("mirror-status");
    new MutationObserver(() => window.mirrorSaid.push(status.textContent))
      .observe(status, { childList: true, characterData: true, subtree: true });
  });
  return { said: () => page.evaluate(() => window.mirrorSaid.splice(0)) };
}
