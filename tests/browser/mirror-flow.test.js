// The text mirror along a user's whole path, read after each step through
// Chromium's accessibility tree (ARIA snapshots) and the live region: New >
// Due, typing (said once the typing pauses), the date's fields, ticking
// Remind Me, Save, a monthly series, New > Due > Cancel and the arrows from
// the row it selects, moving through the rows (each read
// whole), Paid, Delete > Whole Series from its choice screen (its question
// read), and Home (its time, date and reminders).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchBrowser, shots, startPhone, stopPhone, vantrel } from "./support.js";
import { recordAnnouncements, waitForAnnouncement, waitForMirror } from "./mirror-support.js";

let device, phone, browser, page, announcements;
// Longer than the pause after which the mirror says what was typed.
const pause = 1000;

before(async () => {
  assert.ok(vantrel, "VANTREL_BIN names the vantrel executable");
  device = mkdtempSync(path.join(tmpdir(), "vantrel-mirror-"));
  phone = await startPhone(device, ["--port", "0"]);
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1366, height: 900 } });
  // The page's timers run when the test says: "once the typing pauses" is
  // then a step of the test, not a race with the machine's load.
  await page.clock.install();
  await page.goto(phone.url);
  await page.waitForSelector("#screen[data-sequence]", { timeout: 10000 });
  announcements = await recordAnnouncements(page);
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  await stopPhone(phone);
  if (device) rmSync(device, { recursive: true, force: true });
});

const step = async (key, mirrorPattern, saidPattern) => {
  if (key) await page.keyboard.press(key);
  const tree = mirrorPattern ? await waitForMirror(page, mirrorPattern) : null;
  if (saidPattern) await waitForAnnouncement(page, saidPattern);
  return tree;
};

test("New > Due: the editor is read whole, typing is said once it pauses, the date, the check box", async () => {
  await step("F1", /menuitem "1 Due"/, /^Menu\. Highlighted: Due$/);
  await step("1", /textbox "Title"/, /^Vantrel\. Title, edit, blank\. .*Remind Me, check box, not checked\. .*Save \(left soft key\) or Cancel \(right soft key\)\.$/);
  await step("ArrowDown", null, /^Title, edit, blank, abc$/);
  await announcements.said();
  // While the user types, the field follows each key and nothing is said;
  // once the typing pauses, the whole word is.
  await page.keyboard.type("Water");
  await step(null, /textbox "Title": Water\n/);
  assert.deepEqual(await announcements.said(), [], "nothing said while typing");
  await page.clock.runFor(pause);
  await waitForAnnouncement(page, /^Title: Water$/);
  assert.deepEqual(await announcements.said(), ["Title: Water"], "said once, not per character");

  await step("ArrowDown", /group "Due Date"/, /^Due Date, 05\/14\/05 10:00 AM, changing the month$/);
  await step("ArrowRight", null, /^Due Date, 05\/14\/05 10:00 AM, changing the day$/);
  await page.keyboard.type("20");
  await step(null, /05\/20\/05 10:00 AM/);
  await page.clock.runFor(pause);
  await waitForAnnouncement(page, /^Due Date: 05\/20\/05 10:00 AM$/);

  await step("ArrowDown", null, /^Remind Me, check box, not checked$/);
  await step("Enter", /checkbox "Remind Me" \[checked\]/, /^Remind Me, check box, checked$/);
  await step("ArrowDown", null, /^Amount, edit, .*123$/);
  await page.screenshot({ path: path.join(shots, "mirror-editor.png") });
  await step("F1", /option "Water, 5\/20\/2005 10:00 AM, \$0\.00, reminder" \[selected\]/,
    /^Water, 5\/20\/2005 10:00 AM, \$0\.00, reminder, 1 of 1$/);
});

test("a monthly series: its pages are read, and its rows carry the series mark in words", async () => {
  await step("F1", /menuitem "2 Monthly"/);
  await step("2", null, /^Repeats, 14, changing the day$/);
  await step("ArrowDown", null, /^Starting Month, May \/ 2005, changing the month$/);
  await step("ArrowDown", null, /^Ending Month, May \/ 2005, changing the month$/);
  await page.keyboard.type("07");
  await step(null, /July \/ 2005/);
  await page.clock.runFor(pause);
  await waitForAnnouncement(page, /^Ending Month: July \/ 2005$/);
  await step("F1", /textbox "Title"/, /^Vantrel\. Title, edit, blank\./);
  await step("ArrowDown", null, /^Title, edit, blank, abc$/);
  await page.keyboard.type("Gym");
  await step(null, /textbox "Title": Gym\n/);
  await step("F1", /option "Gym, 5\/14\/2005 10:00 AM, \$0\.00, series"/, /^Gym, 5\/14\/2005 10:00 AM, \$0\.00, series, \d of 2$/);
});

test("after New > Due > Cancel the first row is selected and Down goes on to the second", async () => {
  // A third due, on the 25th, after Gym (the 14th) and Water (the 20th).
  await step("F1", /menuitem "1 Due"/);
  await step("1", /textbox "Title"/);
  await step("ArrowDown", null, /^Title, edit, blank, abc$/);
  await page.keyboard.type("Tax");
  await step(null, /textbox "Title": Tax\n/);
  await step("ArrowDown", null, /changing the month$/);
  await step("ArrowRight", null, /changing the day$/);
  await page.keyboard.type("25");
  await step(null, /05\/25\/05 10:00 AM/);
  await step("F1", /option "Gym, [^"]*" \[selected\]/);
  await step("ArrowDown", null, /^Water, .*, 2 of 3$/);
  await step("ArrowDown", /option "Tax, [^"]*" \[selected\]/, /^Tax, .*, 3 of 3$/);

  await step("F1", /menuitem "1 Due"/);
  await step("1", /textbox "Title"/);
  // The highlight and the list's focus are on the same row, so the arrows
  // move on from the one the user sees, not from Tax.
  await step("F2", /option "Gym, [^"]*" \[selected\]/, /^Gym, .*, 1 of 3$/);
  await step("ArrowDown", /option "Water, [^"]*" \[selected\]/, /^Water, .*, 2 of 3$/);

  // Tax goes again, so the rows are the series' and Water.
  await step("ArrowDown", null, /^Tax, .*, 3 of 3$/);
  await step("F2", /menu "Menu"/);
  await step("5", /Are you sure want to delete the selected due\?/);
  await step("F1", /option "Gym, [^"]*" \[selected\]/);
  assert.doesNotMatch(await waitForMirror(page, /listbox/), /Tax/);
});

test("moving through the rows reads each whole; Paid is said on the row", async () => {
  // The series' May member comes first (the 14th), then Water (the 20th).
  await page.keyboard.press("ArrowUp");
  await step(null, /option "Gym, [^"]*" \[selected\]/, /^Gym, 5\/14\/2005 10:00 AM, \$0\.00, series, 1 of 2$/);
  await step("ArrowDown", /option "Water, [^"]*" \[selected\]/, /^Water, 5\/20\/2005 10:00 AM, \$0\.00, reminder, 2 of 2$/);
  await step("ArrowUp", null, /^Gym, .*, 1 of 2$/);
  await step("F2", /menu "Menu"/, /^Menu\. Highlighted: Status$/);
  await step("ArrowRight", /menu "Status menu"/, /^Menu\. Highlighted: Paid$/);
  await step("Enter", /option "Gym \[Paid\], 5\/14\/2005 10:00 AM, \$0\.00, series" \[selected\]/,
    /^Gym \[Paid\], 5\/14\/2005 10:00 AM, \$0\.00, series, 1 of 2$/);
});

test("Delete on a series member: the choice screen is read with its question, Whole Series deletes it", async () => {
  await step("F2", /menu "Menu"/);
  const choice = await step("5", /This is a Recurring Due\./,
    /^Vantrel\. This is a Recurring Due\. Select "Delete->Whole Series" to delete the entire series\. Select "Delete->Current Record" .*Delete \(left soft key\) or Cancel \(right soft key\)\.$/);
  assert.match(choice, /Soft keys: Delete on the left, Cancel on the right/);
  await page.screenshot({ path: path.join(shots, "mirror-series-delete.png") });
  await step("F1", /menuitem "1 Whole Series"/, /^Menu\. Highlighted: Whole Series$/);
  await step("Enter", /option "Water, [^"]*" \[selected\]/, /^Water, 5\/20\/2005 10:00 AM, \$0\.00, reminder, 1 of 1$/);
  assert.doesNotMatch(await waitForMirror(page, /listbox/), /Gym/);
});

test("Home reads its time, date and next reminders; Action goes back", async () => {
  const home = await step("Home", /Reminders/, /^Home\. 10:0\d AM\. Saturday, May 14, 2005\. Reminders\. Water.*Vantrel \(left soft key\)\.$/);
  assert.match(home, /paragraph: "?10:0\d AM"?/);
  assert.match(home, /paragraph: Saturday, May 14, 2005/);
  assert.match(home, /paragraph: Water/);
  await page.screenshot({ path: path.join(shots, "mirror-home.png") });
  // Back in the program, its screen is read with the selected row.
  await step("Enter", /listbox/, /^Vantrel\. Water, .*, 1 of 1\. .*New \(left soft key\) or Options \(right soft key\)\.$/);
});

test("the detail view is read with its rows, not only their count", async () => {
  await step("F2", /menu "Menu"/);
  await step("3", null, /^Vantrel\. List, 8 rows: Title, Water; Amount, \$0\.00; .*Status, Unpaid.*\. Options \(left soft key\) or Back \(right soft key\)\.$/);
  await step("F2", /listbox/, /Water/);
});
