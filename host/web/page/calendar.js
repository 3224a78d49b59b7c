// The calendar on the page: the feed's address (with a way to make a new
// one), the advance notice's setting, and the advance notices that fell
// due, each with Dismiss, also as a browser notification when the page may
// show them. Everything goes through the page's socket, as the downloads do.
"use strict";

(() => {
  const feedAddress = document.getElementById("feed-address");
  const feedRenew = document.getElementById("feed-renew");
  const noticeOn = document.getElementById("notice-on");
  const noticeDays = document.getElementById("notice-days");
  const noticeAt = document.getElementById("notice-at");
  const settingRow = noticeOn.closest("p");
  const status = document.getElementById("calendar-status");
  const list = document.getElementById("advance-notices");
  const decoder = new TextDecoder();
  const lookEvery = 20000;
  let loaded = false;

  function say(text) {
    status.textContent = text;
    status.hidden = text === "";
  }

  // The route's JSON answer (null for none); a refusal throws its text.
  async function ask(method, path) {
    const answer = await PhoneSocket.request(method, path);
    const text = decoder.decode(answer.body);
    if (answer.status < 200 || answer.status > 299) throw new Error(text.trim() || "the phone refused");
    return text === "" ? null : JSON.parse(text);
  }

  const feedHint = document.getElementById("feed-hint");
  const subscribeHint = feedHint.textContent;

  // What the user must know about the address is said in the hint under
  // it, in full: a field's placeholder or tooltip would cut it or hide it.
  function showFeed(feed) {
    feedRenew.disabled = false;
    feedAddress.value = feed.address;
    feedHint.textContent = feed.served ? subscribeHint
      : "Not served in this run: the phone's usual port is busy. " + subscribeHint;
  }

  function showNoFeed(message) {
    feedAddress.value = "";
    feedAddress.placeholder = "none";
    feedRenew.disabled = true;
    feedHint.textContent = message;
  }

  function showSetting(setting) {
    noticeOn.checked = setting.on;
    noticeDays.value = String(setting.days);
    noticeAt.value = setting.at;
  }

  function key(notice) { return notice.oid + " " + notice.at; }

  const announced = new Set();

  function announce(notice) {
    if (announced.has(key(notice))) return;
    announced.add(key(notice));
    if (!("Notification" in window) || Notification.permission !== "granted") return;
    // One tag per notice: the browser shows it once, whatever the tabs.
    new Notification(notice.summary, { body: notice.body, tag: "vantrel-notice-" + key(notice) });
  }

  function showNotices(notices) {
    list.replaceChildren(...notices.map((notice) => {
      const item = document.createElement("li");
      const text = document.createElement("span");
      text.textContent = notice.summary + " (" + notice.body + ")";
      const dismiss = document.createElement("button");
      dismiss.type = "button";
      dismiss.textContent = "Dismiss";
      dismiss.setAttribute("aria-label", "Dismiss: " + notice.summary);
      dismiss.addEventListener("click", async () => {
        try {
          await ask("POST", "/advance-notices/dismiss?oid=" + notice.oid + "&at=" + encodeURIComponent(notice.at));
          await look();
        } catch (error) {
          say("The notice could not be dismissed: " + error.message);
        }
      });
      item.append(text, " ", dismiss);
      announce(notice);
      return item;
    }));
    list.hidden = notices.length === 0;
  }

  async function look() {
    if (!PhoneSocket.isOpen()) return;
    // Each on its own: a phone without a feed still has its notices.
    if (!loaded) {
      loaded = true;
      try {
        showFeed(await ask("GET", "/calendar-feed"));
      } catch (error) {
        showNoFeed(error.message);
      }
      try {
        showSetting(await ask("GET", "/advance-notice"));
      } catch (error) {
        say(error.message);
      }
    }
    try {
      showNotices((await ask("GET", "/advance-notices")).notices);
    } catch (error) {
      say(error.message);
    }
  }

  // Only the answer to the latest change is shown: an earlier one coming
  // late must not undo what the user did since.
  let changes = 0;
  async function changeSetting() {
    const query = noticeOn.checked
      ? "?days=" + encodeURIComponent(noticeDays.value) + "&at=" + encodeURIComponent(noticeAt.value || "09:00")
      : "?off";
    const change = ++changes;
    settingRow.dataset.saving = "true";
    try {
      const setting = await ask("POST", "/advance-notice" + query);
      if (change === changes) {
        showSetting(setting);
        say("");
      }
    } catch (error) {
      if (change === changes) say("The advance notice was not changed: " + error.message);
    } finally {
      if (change === changes) delete settingRow.dataset.saving;
    }
  }

  feedRenew.addEventListener("click", async () => {
    try {
      showFeed(await ask("POST", "/calendar-feed/renew"));
      say("The feed has a new address; the old one no longer works.");
    } catch (error) {
      say("No new address: " + error.message);
    }
  });
  for (const control of [noticeOn, noticeDays, noticeAt]) control.addEventListener("change", changeSetting);
  feedAddress.addEventListener("focus", () => feedAddress.select());

  // The socket opens after the page proves its key; look until it has,
  // then every so often for notices that fell due.
  const first = setInterval(() => {
    if (!PhoneSocket.isOpen()) return;
    clearInterval(first);
    look();
  }, 250);
  setInterval(look, lookEvery);
  document.addEventListener("phonetoken", () => { loaded = false; look(); });
})();
