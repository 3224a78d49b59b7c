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
  let latest = [];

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
    const allowed = () => { offerPermission(); show(latest); };
    Notification.requestPermission().then(allowed, offerPermission);
    document.getElementById("phone").focus({ preventScroll: true });
  });

  async function show(reminders) {
    const due = reminders || [];
    latest = due;
    document.documentElement.dataset.reminders = String(due.length);
    if (due.length) {
      const first = due[due.length - 1];
      document.title = (due.length > 1 ? `(${due.length}) ` : "") + `Reminder: ${first.title} \u2013 ${baseTitle}`;
      dueIcon = dueIcon || await makeDueIcon();
      favicon.setAttribute("href", dueIcon);
    } else {
      document.title = baseTitle;
      favicon.setAttribute("href", baseIcon);
    }
    const ids = new Set(due.map((reminder) => String(reminder.id)));
    for (const [id, notification] of shown) {
      if (!ids.has(id)) { notification.close(); shown.delete(id); }
    }
    if (!canNotify()) return;
    for (const reminder of due) {
      const id = String(reminder.id);
      if (shown.has(id)) continue;
      const notification = new Notification(reminder.title, {
        body: reminder.text, tag: "vantrel-reminder-" + id, requireInteraction: true, icon: baseIcon,
      });
      notification.onclick = () => {
        window.focus();
        document.getElementById("phone").focus({ preventScroll: true });
        notification.close();
      };
      shown.set(id, notification);
    }
  }

  document.addEventListener("phoneframe", (event) => show(event.detail.reminders));
  offerPermission();
})();
