// A reminder that falls due shows outside the phone too: the tab's title
// and icon change until it is answered, and, once the user allows it on
// this page, a browser notification whose click brings the page forward.
"use strict";

(() => {
  const baseTitle = document.title;
  const favicon = document.getElementById("favicon");
  const baseIcon = favicon.getAttribute("href");
  const permissionRow = document.getElementById("reminder-permission");
  const allow = document.getElementById("allow-notifications");
  const shown = new Map(); // reminder id -> Notification
  let dueIcon = null;
  let latest = { reminder: null, count: 0 };

  // The program's icon with a red dot, drawn once.
  function makeDueIcon() {
    return new Promise((resolve) => {
      const image = new Image();
      image.onload = () => {
        const canvas = document.createElement("canvas");
        canvas.width = canvas.height = 32;
        const context = canvas.getContext("2d");
        context.imageSmoothingEnabled = false;
        context.drawImage(image, 0, 0, 32, 32);
        context.fillStyle = "#d22";
        context.strokeStyle = "#fff";
        context.lineWidth = 2;
        context.beginPath();
        context.arc(23, 9, 8, 0, 2 * Math.PI);
        context.fill();
        context.stroke();
        resolve(canvas.toDataURL("image/png"));
      };
      image.onerror = () => resolve(baseIcon);
      image.src = baseIcon;
    });
  }

  function canNotify() { return "Notification" in window && Notification.permission === "granted"; }

  function offerPermission() {
    permissionRow.hidden = !("Notification" in window) || Notification.permission !== "default";
  }
  allow.addEventListener("click", () => {
    // Reminders already due come as notifications as soon as it is allowed.
    const allowed = () => { offerPermission(); show(latest.reminder, latest.count); };
    Notification.requestPermission().then(allowed, offerPermission);
    document.getElementById("phone").focus({ preventScroll: true });
  });

  // The reminder's first line names the bill ("Phone bill - $45.90"); the
  // rest is its date and time, or for a missed one when it was due.
  function texts(reminder) {
    const [first, ...rest] = String(reminder.text || "").split("\n");
    const summary = first || reminder.title;
    const when = rest.join(" ").trim();
    return { summary, body: reminder.missed || when };
  }

  // Only the reminder in front travels with the frame, with the count of
  // those owed: the page shows one at a time, as the phone does.
  async function show(reminder, count) {
    latest = { reminder, count };
    document.documentElement.dataset.reminders = String(reminder ? count : 0);
    if (reminder) {
      const { summary } = texts(reminder);
      const missed = reminder.missed ? "Missed reminder" : "Reminder";
      document.title = (count > 1 ? `(${count}) ` : "") + `${missed}: ${summary} \u2013 ${baseTitle}`;
      dueIcon = dueIcon || await makeDueIcon();
      favicon.setAttribute("href", dueIcon);
    } else {
      document.title = baseTitle;
      favicon.setAttribute("href", baseIcon);
    }
    const id = reminder ? String(reminder.id) : null;
    for (const [shownId, notification] of shown) {
      if (shownId !== id) { notification.close(); shown.delete(shownId); }
    }
    if (!reminder || !canNotify() || shown.has(id)) return;
    const { summary, body } = texts(reminder);
    const notification = new Notification(summary, {
      body, tag: "vantrel-reminder-" + id, requireInteraction: true, icon: baseIcon,
    });
    notification.onclick = () => {
      window.focus();
      document.getElementById("phone").focus({ preventScroll: true });
      notification.close();
    };
    shown.set(id, notification);
  }

  document.addEventListener("phoneframe", (event) => show(event.detail.reminder || null, event.detail.reminderCount || 0));
  offerPermission();
})();
